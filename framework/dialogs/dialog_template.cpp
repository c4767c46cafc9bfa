#include "framework/dialogs/dialog_template.h"

#include <cstring>

namespace {
constexpr uint32_t kSetFontStyle = 0x40;  // DS_SETFONT

uint16_t Word(const uint8_t* data, size_t at) { return uint16_t(data[at] | (data[at + 1] << 8)); }
uint32_t Long(const uint8_t* data, size_t at) { return Word(data, at) | (uint32_t(Word(data, at + 2)) << 16); }
size_t AlignUp4(size_t at) { return (at + 3) & ~size_t{3}; }

// Skips a menu, class or title field: 0xFFFF and an ordinal, or a string
// of 16-bit characters with its terminator.  0 when it runs past the end.
size_t SkipField(const uint8_t* data, size_t size, size_t at) {
  if (at + 2 > size) return 0;
  if (Word(data, at) == 0xFFFF) return at + 4 <= size ? at + 4 : 0;
  for (; at + 2 <= size; at += 2)
    if (Word(data, at) == 0) return at + 2;
  return 0;
}

size_t SkipFields(const uint8_t* data, size_t size, size_t at, int count) {
  for (int n = 0; n < count && at; ++n) at = SkipField(data, size, at);
  return at;
}
}  // namespace

QsaStatus QsaReplaceTemplateFont(const uint8_t* data, size_t size, const char* faceName, int16_t pointSize,
                                 std::vector<uint8_t>* out) {
  if (!data || !faceName || !out || size < 18) return kQsaBadArgument;
  bool extended = Word(data, 2) == 0xFFFF;
  if (extended && size < 26) return kQsaBadArgument;
  uint32_t style = Long(data, extended ? 12 : 0);
  if (!(style & kSetFontStyle)) return kQsaNotImplemented;
  size_t pointAt = SkipFields(data, size, extended ? 26 : 18, 3);
  size_t faceAt = pointAt ? pointAt + (extended ? 6 : 2) : 0;
  size_t itemsAt = faceAt ? SkipField(data, size, faceAt) : 0;
  if (!itemsAt || Word(data, faceAt) == 0xFFFF) return kQsaBadArgument;
  itemsAt = AlignUp4(itemsAt);
  if (itemsAt > size) itemsAt = size;

  out->assign(data, data + faceAt);
  if (extended || pointSize >= 1) {
    (*out)[pointAt] = uint8_t(pointSize & 0xFF);
    (*out)[pointAt + 1] = uint8_t((pointSize >> 8) & 0xFF);
  }
  for (const char* c = faceName;; ++c) {
    out->push_back(uint8_t(*c));  // each byte widened to one 16-bit character
    out->push_back(0);
    if (*c == 0) break;
  }
  out->resize(AlignUp4(out->size()), 0);
  out->insert(out->end(), data + itemsAt, data + size);
  return kQsaOk;
}
