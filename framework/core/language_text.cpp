/*
 * Rewrites a loaded text in its own buffer, first the line-end escapes and then single letters by
 * language.
 */
#include "framework/core/language_text.h"

#include <cstring>

namespace {

struct ByteFix {
  const char* language;
  unsigned char from;
  unsigned char to;
};
// Macintosh Roman letters of the older string files and their Latin-1 codes.
constexpr ByteFix kByteFixes[] = {
    {"German", 128, 196}, {"German", 133, 214}, {"German", 134, 220}, {"German", 138, 228},
    {"German", 154, 246}, {"German", 159, 252}, {"German", 167, 223}, {"French", 136, 224},
    {"French", 142, 233}, {"Spanish", 151, 243},
};

}  // namespace

void QsaConvertLanguageText(char* text, const char* language) {
  for (char* p = text; *p; ++p) {
    if (p[0] == '\\' && p[1] == 'n') {
      // Two characters replace two, so the text keeps its length and needs no new buffer.
      p[0] = ' ';
      p[1] = '\n';
    }
  }
  for (const ByteFix& fix : kByteFixes) {
    if (!std::strstr(language, fix.language)) continue;
    // The cast matters where char is signed: code 128 would otherwise compare as -128.
    for (char* p = text; *p; ++p)
      if (static_cast<unsigned char>(*p) == fix.from) *p = static_cast<char>(fix.to);
  }
}
