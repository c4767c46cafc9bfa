// The hand-over text on any bytes: a language is read only from a marked
// text with a TAB, and never ends in a blank, TAB or line feed unless it is
// made of them alone.
#include <cstdint>
#include <cstdlib>

#include "validator/hand_over.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
  const HandOverText parsed = ParseHandOver(text);
  if (parsed.read && (!parsed.marked || !text.contains('\t'))) std::abort();
  if (!parsed.read && !parsed.language.isEmpty()) std::abort();
  const QString& language = parsed.language;
  const bool blanksOnly = language.trimmed().isEmpty();
  if (!language.isEmpty() && !blanksOnly) {
    const QChar last = language.back();
    if (last == ' ' || last == '\t' || last == '\n') std::abort();
  }
  return 0;
}
