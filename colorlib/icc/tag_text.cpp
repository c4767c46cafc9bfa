#include "colorlib/icc/tag_text.h"

#include <cstring>
#include <string>

#include "colorlib/icc/icc_signature.h"
#include "colorlib/icc/tag_writer.h"
#include "framework/core/memory.h"
#include "framework/core/property_text.h"

namespace {

constexpr uint32_t kScriptCodeBytes = 67;
constexpr uint32_t kMaxMlucUnits = 2047;

// The text held by a whole tag in host order, as 8-bit characters.
std::string TagText(const uint8_t* tag, uint32_t size) {
  if (size < 8) return {};
  const uint32_t type = QsaLoadHost32(tag);
  if (type == QsaFourCC("text")) {
    const char* text = reinterpret_cast<const char*>(tag + 8);
    return std::string(text, strnlen(text, size - 8));
  }
  if (type == QsaFourCC("desc") && size >= 12) {
    uint32_t count = QsaLoadHost32(tag + 8);
    if (count > size - 12) count = size - 12;
    const char* text = reinterpret_cast<const char*>(tag + 12);
    return std::string(text, strnlen(text, count));
  }
  if (type == QsaFourCC("mluc") && size >= 28 && QsaLoadHost32(tag + 8) > 0) {
    const uint32_t length = QsaLoadHost32(tag + 20), offset = QsaLoadHost32(tag + 24);
    if (offset > size || length > size - offset) return {};
    std::string text;
    for (uint32_t i = 0; i < length / 2 && i < kMaxMlucUnits; ++i) {
      text.push_back(char(QsaLoadHost16(tag + offset + 2 * i) & 0xFF));
    }
    return text;
  }
  return {};
}

}  // namespace

QsaStatus QsaICCSetTextTag(QsaProfileRec* p, uint32_t signature, const char* text) {
  if (!p || !text) return kQsaMissingData;
  const size_t length = std::strlen(text);
  QsaStatus status = QsaICCNewCheckedTag(p, signature, QsaFourCC("text"), 9 + uint64_t(length));
  if (status) return status;
  return QsaICCTagWriter(p, signature).U32(4, 0).Bytes(8, uint32_t(length + 1), text).status();
}

QsaStatus QsaICCSetMlucText(QsaProfileRec* p, uint32_t signature, const char* text) {
  if (!p || !text) return kQsaMissingData;
  const size_t length = std::strlen(text);
  const uint32_t mluc = QsaFourCC("mluc");
  QsaStatus status = QsaICCNewCheckedTag(p, signature, mluc, 28 + 2 * uint64_t(length));
  if (status) return status;
  const uint32_t bytes = uint32_t(2 * length);
  QsaICCTagWriter writer(p, signature);
  writer.U32(4, 0)
      .U32(8, 1)
      .U32(12, 12)
      .U16(16, 0x656E)  // 'en'
      .U16(18, 0x554B)  // 'UK'
      .U32(20, bytes)
      .U32(24, 28);
  for (uint32_t i = 0; i < uint32_t(length); ++i) writer.U16(28 + 2 * i, uint8_t(text[i]));
  return writer.status();
}

QsaStatus QsaICCSetDescription(QsaProfileRec* p, const char* text) {
  if (!p || !text) return kQsaMissingData;
  if (p->header.version >= 0x04000000) return QsaICCSetMlucText(p, QsaFourCC("desc"), text);
  const size_t length = std::strlen(text);
  const uint32_t desc = QsaFourCC("desc");
  QsaStatus status = QsaICCNewCheckedTag(p, desc, desc, 91 + uint64_t(length));
  if (status) return status;
  const uint32_t ascii = uint32_t(length + 1);
  // The ScriptCode field has room for 66 characters and the terminator.
  const uint32_t script = ascii < kScriptCodeBytes ? ascii : kScriptCodeBytes;
  const uint8_t zero = 0;
  return QsaICCTagWriter(p, desc)
      .U32(4, 0)
      .U32(8, ascii)
      .Bytes(12, ascii, text)
      .U32(12 + ascii, 0)       // Unicode language code
      .U32(16 + ascii, 0)       // Unicode count
      .U16(20 + ascii, 0)       // ScriptCode code
      .U8(22 + ascii, uint8_t(script))
      .Bytes(23 + ascii, script - 1, text)
      .Bytes(23 + ascii + script - 1, 1, &zero)
      .status();
}

QsaStatus QsaICCGetTextTag(QsaProfileRec* p, uint32_t signature, char* buffer,
                           uint32_t capacity) {
  if (buffer && capacity) buffer[0] = 0;
  uint32_t size = 0;
  QsaStatus status = QsaICCReadTag(p, signature, &size, nullptr);
  if (status) return status;
  auto* tag = static_cast<uint8_t*>(QsaAllocMemory(size ? size : 1));
  if (!tag) return kQsaOutOfMemory;
  status = QsaICCReadTag(p, signature, &size, tag);
  if (!status && buffer && capacity) {
    std::string text = TagText(tag, size);
    const size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
  }
  QsaFreeMemory(tag);
  return status;
}

QsaStatus QsaICCGetDescription(QsaProfileRec* p, char* buffer) {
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

QsaStatus QsaICCCopyTextTag(uint32_t signature, char** text, QsaProfileRec* p, uint32_t* length) {
  *text = nullptr;
  uint32_t type = 0;
  QsaStatus status = QsaICCGetTagType(p, signature, &type);
  if (status != kQsaOk) return status;
  if (type != QsaFourCC("text")) return kQsaCancelled;
  uint32_t size = QsaICCGetTagSize(p, signature);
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
