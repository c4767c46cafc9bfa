/*
 * Stores and reads text in 'text', 'desc' and 'mluc' tags, and carries a property tree inside a
 * 'text' tag. The writers work out the tag's size, create it, and then fill it through a
 * QsaICCTagWriter; for the description the profile version picks the tag type. QsaICCGetTextTag
 * fetches the whole tag into a temporary block and lets TagText find the text by type, so its
 * callers get UTF-8 whichever type is stored. QsaICCCopyTextTag instead hands out the unconverted
 * tag bytes, which the property tree reader then parses. Offsets count from the tag's start, with
 * the type and reserved word in the first 8 bytes.
 */
#include "colorlib/icc/tag_text.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "colorlib/icc/icc_signature.h"
#include "colorlib/icc/tag_writer.h"
#include "framework/core/memory.h"
#include "framework/core/property_text.h"
#include "framework/core/utf8_text.h"

namespace {

constexpr uint32_t kScriptCodeBytes = 67;
// Limits how many UTF-16 units are read from a tag; writing has no such limit.
constexpr uint32_t kMaxMlucUnits = 2047;

// The Unicode part of a version 2 'desc' tag (its characters stay in
// stored, big-endian order), empty when the tag holds none.
std::u16string DescriptionUnicode(const uint8_t* tag, uint32_t size, uint32_t ascii) {
  // The caller guarantees at least 12 bytes. Testing ascii first keeps the second subtraction from
  // wrapping; the 8 bytes are the language code and the unit count.
  if (ascii > size - 12 || size - 12 - ascii < 8) return {};
  const uint8_t* count = tag + 16 + ascii;
  uint64_t units = QsaLoadHost32(count);
  // The stored count may claim more than the tag holds, so the room left also bounds it: size 100
  // with ascii 10 leaves (100 - 20 - 10) / 2 = 35 units.
  units = std::min<uint64_t>({units, (size - 20 - ascii) / 2, kMaxMlucUnits});
  std::u16string text;
  for (uint64_t i = 0; i < units; ++i) {
    const uint8_t* unit = count + 4 + 2 * i;
    const char16_t character = char16_t(unit[0] << 8 | unit[1]);
    if (character == 0) break;
    text.push_back(character);
  }
  return text;
}

// The text held by a whole tag in host order, as UTF-8: a 'desc' tag's
// Unicode part when it holds one, else its ASCII part.  Many profiles
// hold Latin-1 letters (a copyright sign) in their 8-bit texts: those
// read as the letters they are.
std::string TagText(const uint8_t* tag, uint32_t size) {
  // A tag that is too short or of another type yields an empty string, not an error.
  if (size < 8) return {};
  const uint32_t type = QsaLoadHost32(tag);
  if (type == QsaFourCC("text")) {
    const char* text = reinterpret_cast<const char*>(tag + 8);
    // strnlen bounds the text where the terminator is absent.
    return QsaUtf8Text(std::string(text, strnlen(text, size - 8)));
  }
  if (type == QsaFourCC("desc") && size >= 12) {
    const uint32_t ascii = QsaLoadHost32(tag + 8);
    const std::u16string unicode = DescriptionUnicode(tag, size, ascii);
    if (!unicode.empty()) return QsaTextFromUtf16(unicode);
    const uint32_t count = ascii > size - 12 ? size - 12 : ascii;
    const char* text = reinterpret_cast<const char*>(tag + 12);
    return QsaUtf8Text(std::string(text, strnlen(text, count)));
  }
  // Only the first record is read, whatever its language. 28 bytes are the 16-byte header and one
  // 12-byte record, whose text offset counts from the start of the tag.
  if (type == QsaFourCC("mluc") && size >= 28 && QsaLoadHost32(tag + 8) > 0) {
    const uint32_t length = QsaLoadHost32(tag + 20), offset = QsaLoadHost32(tag + 24);
    // Comparing with size - offset avoids a sum of offset and length that could wrap.
    if (offset > size || length > size - offset) return {};
    std::u16string text;
    for (uint32_t i = 0; i < length / 2 && i < kMaxMlucUnits; ++i) {
      // These units are already in host order, unlike those of a 'desc' tag, which are put
      // together from bytes.
      text.push_back(char16_t(QsaLoadHost16(tag + offset + 2 * i)));
    }
    return QsaTextFromUtf16(text);
  }
  return {};
}

// A version 2 'desc' tag: its ASCII and ScriptCode parts hold the ASCII
// text, its Unicode part the units (none, or a text and its terminator)
// as big-endian bytes: those stay in stored order.
QsaStatus SetVersion2Description(QsaProfileRec* p, const std::string& text, const std::u16string& units) {
  std::string unicode;
  for (const char16_t unit : units) unicode += {char(unit >> 8), char(unit & 0xFF)};
  const uint32_t desc = QsaFourCC("desc");
  // The 91 bytes are 12 up to the ASCII text, 1 for its terminator, 8 for the Unicode language and
  // count, 3 for the ScriptCode code and count, and 67 for the ScriptCode field. A four-letter
  // ASCII text makes 95.
  QsaStatus status = QsaICCNewCheckedTag(p, desc, desc, 91 + uint64_t(text.size()) + unicode.size());
  if (status) return status;
  const uint32_t ascii = uint32_t(text.size() + 1);
  const uint32_t scriptAt = 20 + ascii + uint32_t(unicode.size());
  // The ScriptCode field has room for 66 characters and the terminator.
  const uint32_t script = ascii < kScriptCodeBytes ? ascii : kScriptCodeBytes;
  // The ScriptCode text needs its own terminator, because a long text is cut: 100 characters give
  // a count of 67, of which 66 are copied.
  const uint8_t zero = 0;
  return QsaICCTagWriter(p, desc)
      .U32(4, 0)
      .U32(8, ascii)
      .Bytes(12, ascii, text.c_str())
      .U32(12 + ascii, 0)  // Unicode language code
      .U32(16 + ascii, uint32_t(units.size()))
      .Bytes(20 + ascii, uint32_t(unicode.size()), unicode.data())
      .U16(scriptAt, 0)  // ScriptCode code
      .U8(scriptAt + 2, uint8_t(script))
      .Bytes(scriptAt + 3, script - 1, text.c_str())
      .Bytes(scriptAt + 3 + script - 1, 1, &zero)
      .status();
}

}  // namespace

QsaStatus QsaICCSetTextTag(QsaProfileRec* p, uint32_t signature, const char* text) {
  if (!p || !text) return kQsaMissingData;
  const size_t length = std::strlen(text);
  // Nine is the 8-byte prefix plus the terminator, which is stored with the text.
  QsaStatus status = QsaICCNewCheckedTag(p, signature, QsaFourCC("text"), 9 + uint64_t(length));
  if (status) return status;
  return QsaICCTagWriter(p, signature).U32(4, 0).Bytes(8, uint32_t(length + 1), text).status();
}

QsaStatus QsaICCSetMlucText(QsaProfileRec* p, uint32_t signature, const char* text) {
  if (!p || !text) return kQsaMissingData;
  const std::u16string units = QsaUtf16FromText(text);
  const uint32_t mluc = QsaFourCC("mluc");
  QsaStatus status = QsaICCNewCheckedTag(p, signature, mluc, 28 + 2 * uint64_t(units.size()));
  if (status) return status;
  const uint32_t bytes = uint32_t(2 * units.size());
  QsaICCTagWriter writer(p, signature);
  // Writes a single 12-byte record, with the text directly behind it at 28. The length is in bytes
  // and there is no terminator.
  writer.U32(4, 0)
      .U32(8, 1)
      .U32(12, 12)
      .U16(16, 0x656E)  // 'en'
      .U16(18, 0x554B)  // 'UK'
      .U32(20, bytes)
      .U32(24, 28);
  for (uint32_t i = 0; i < uint32_t(units.size()); ++i) writer.U16(28 + 2 * i, units[i]);
  return writer.status();
}

QsaStatus QsaICCSetDescription(QsaProfileRec* p, const char* text) {
  if (!p || !text) return kQsaMissingData;
  if (p->header.version >= 0x04000000) return QsaICCSetMlucText(p, QsaFourCC("desc"), text);
  // Without Unicode units the reader falls back to the ASCII part, which already holds the whole
  // text.
  if (QsaIsAsciiText(text)) return SetVersion2Description(p, text, {});
  // Other characters: '?' stands for each of them in the ASCII and
  // ScriptCode parts, and the Unicode part holds the whole text.
  std::u16string units = QsaUtf16FromText(text);
  // The terminator counts as a unit, so a single accented letter is stored with a count of 2.
  units.push_back(0);
  return SetVersion2Description(p, QsaAsciiText(text), units);
}

QsaStatus QsaICCGetTextTag(QsaProfileRec* p, uint32_t signature, char* buffer,
                           uint32_t capacity) {
  // Emptying the buffer first leaves a valid empty string on each failure below.
  if (buffer && capacity) buffer[0] = 0;
  uint32_t size = 0;
  // The null call asks for the size only; the second call fetches the data.
  QsaStatus status = QsaICCReadTag(p, signature, &size, nullptr);
  if (status) return status;
  auto* tag = static_cast<uint8_t*>(QsaAllocMemory(size ? size : 1));
  if (!tag) return kQsaOutOfMemory;
  status = QsaICCReadTag(p, signature, &size, tag);
  if (!status && buffer && capacity) {
    std::string text = TagText(tag, size);
    const size_t n = QsaTextPrefixLength(text, capacity - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
  }
  QsaFreeMemory(tag);
  return status;
}

QsaStatus QsaICCGetDescription(QsaProfileRec* p, char* buffer) {
  // The buffer must hold 254 bytes, terminator included; longer text is cut.
  return QsaICCGetTextTag(p, QsaFourCC("desc"), buffer, 254);
}

QsaStatus QsaICCSetTextTagFromSettings(const QsaPropertyTree* tree, QsaProfileRec* p,
                                       uint32_t signature) {
  char* text = nullptr;
  QsaStatus status = QsaWritePropertyTreeToMemory(tree, &text);
  if (!status) status = QsaICCSetTextTag(p, signature, text);
  QsaFreeMemory(text);
  return status;
}

// On success the caller owns the block and must release it with QsaFreeMemory. It holds the whole
// tag, so the text starts at byte 8, and length counts that prefix too. On failure text is null; a
// tag of another type gives kQsaCancelled.
QsaStatus QsaICCCopyTextTag(uint32_t signature, char** text, QsaProfileRec* p, uint32_t* length) {
  *text = nullptr;
  uint32_t type = 0;
  QsaStatus status = QsaICCGetTagType(p, signature, &type);
  if (status != kQsaOk) return status;
  if (type != QsaFourCC("text")) return kQsaCancelled;
  uint32_t size = QsaICCGetTagSize(p, signature);
  // The extra byte leaves room for the terminator after a full read.
  auto* block = static_cast<char*>(QsaAllocMemory(size_t(size) + 1));
  if (!block) return kQsaOutOfMemory;
  uint32_t read = size;
  status = QsaICCReadTag(p, signature, &read, block);
  if (status != kQsaOk) {
    QsaFreeMemory(block);
    return status;
  }
  block[read] = '\0';
  *text = block;
  if (length) *length = read;
  return kQsaOk;
}

QsaStatus QsaICCGetSettingsFromTextTag(QsaPropertyTree* tree, QsaProfileRec* p,
                                       uint32_t signature) {
  char* text = nullptr;
  uint32_t size = 0;
  QsaStatus status = QsaICCCopyTextTag(signature, &text, p, &size);
  if (status) return status;
  // A shorter tag would make size - 8 wrap to a huge length. For a tag from QsaICCSetTextTag the
  // length passed on includes the stored terminator: 100 characters make a 109-byte tag and pass
  // 101.
  if (size < 8)
    status = kQsaRangeOutsideTag;
  else
    status = QsaReadPropertyTreeFromMemory(tree, text + 8, size - 8);
  QsaFreeMemory(text);
  return status;
}

char* QsaICCSignatureToString(uint32_t signature, char* buffer) {
  return QsaSignatureToString(signature, buffer);
}
