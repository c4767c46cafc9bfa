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

// Where the header's parts lie: the font's point size and face name (0
// without DS_SETFONT) and the first item, each 0 when the header runs past
// the end.
struct Header {
  bool extended = false;
  uint32_t style = 0;
  uint16_t itemCount = 0;
  size_t pointAt = 0, faceAt = 0, itemsAt = 0;
};

// false for a template too short for its fixed header.
bool ReadHeader(const uint8_t* data, size_t size, Header* header) {
  if (size < 18) return false;
  header->extended = Word(data, 2) == 0xFFFF;
  if (header->extended && size < 26) return false;
  header->style = Long(data, header->extended ? 12 : 0);
  header->itemCount = Word(data, header->extended ? 16 : 8);
  const size_t fieldsEnd = SkipFields(data, size, header->extended ? 26 : 18, 3);
  if (!(header->style & kSetFontStyle)) {
    header->itemsAt = fieldsEnd;
    return true;
  }
  header->pointAt = fieldsEnd;
  header->faceAt = fieldsEnd && fieldsEnd + (header->extended ? 6 : 2) <= size
                       ? fieldsEnd + (header->extended ? 6 : 2) : 0;
  header->itemsAt = header->faceAt ? SkipField(data, size, header->faceAt) : 0;
  return true;
}

std::string NarrowText(const uint8_t* data, size_t at) {
  std::string text;
  for (; Word(data, at) != 0; at += 2) text += char(Word(data, at) & 0xFF);
  return text;
}

// One item at `at` (4-byte aligned); the offset after it, 0 when it runs
// past the end.
size_t ReadItem(const uint8_t* data, size_t size, size_t at, bool extended, QsaTemplateItem* item) {
  const size_t fixed = extended ? 24 : 18;
  if (at + fixed > size) return 0;
  const size_t place = at + (extended ? 12 : 8);
  item->x = int16_t(Word(data, place));
  item->y = int16_t(Word(data, place + 2));
  item->width = int16_t(Word(data, place + 4));
  item->height = int16_t(Word(data, place + 6));
  item->id = extended ? Long(data, place + 8) : Word(data, place + 8);
  const size_t extraAt = SkipFields(data, size, at + fixed, 2);  // class and title
  if (!extraAt || extraAt + 2 > size) return 0;
  const size_t end = extraAt + 2 + Word(data, extraAt);
  return end <= size ? end : 0;
}
}  // namespace

QsaStatus QsaReplaceTemplateFont(const uint8_t* data, size_t size, const char* faceName, int16_t pointSize,
                                 std::vector<uint8_t>* out) {
  Header header;
  if (!data || !faceName || !out || !ReadHeader(data, size, &header)) return kQsaBadArgument;
  if (!(header.style & kSetFontStyle)) return kQsaNotImplemented;
  if (!header.itemsAt || Word(data, header.faceAt) == 0xFFFF) return kQsaBadArgument;
  size_t itemsAt = AlignUp4(header.itemsAt);
  if (itemsAt > size) itemsAt = size;

  out->assign(data, data + header.faceAt);
  if (header.extended || pointSize >= 1) {
    (*out)[header.pointAt] = uint8_t(pointSize & 0xFF);
    (*out)[header.pointAt + 1] = uint8_t((pointSize >> 8) & 0xFF);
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

QsaStatus QsaReadTemplateLayout(const uint8_t* data, size_t size, QsaTemplateLayout* out) {
  Header header;
  if (!out) return kQsaBadArgument;
  *out = QsaTemplateLayout{};
  if (!data || !ReadHeader(data, size, &header) || !header.itemsAt) return kQsaBadArgument;
  if (header.faceAt && Word(data, header.faceAt) == 0xFFFF) return kQsaBadArgument;  // a face is no ordinal
  const size_t place = header.extended ? 18 : 10;
  out->width = int16_t(Word(data, place + 4));
  out->height = int16_t(Word(data, place + 6));
  if (header.style & kSetFontStyle) {
    out->points = int16_t(Word(data, header.pointAt));
    if (header.extended) {
      out->weight = Word(data, header.pointAt + 2);
      out->italic = data[header.pointAt + 4];
      out->charset = data[header.pointAt + 5];
    }
    out->face = NarrowText(data, header.faceAt);
  }
  size_t at = header.itemsAt;
  for (uint16_t n = 0; n < header.itemCount; ++n) {
    QsaTemplateItem item;
    at = ReadItem(data, size, AlignUp4(at), header.extended, &item);
    if (!at) return kQsaBadArgument;
    out->items.push_back(item);
  }
  return kQsaOk;
}
