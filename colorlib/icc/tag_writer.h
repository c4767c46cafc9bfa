#pragma once
// Fills the fields of a freshly made tag in order; after the first failing
// write the later ones are skipped and its status is kept.
#include <cstdint>

#include "colorlib/icc/profile.h"

// The largest tag: its size is a 32-bit field of the tag table.
constexpr uint64_t kQsaMaxTagSize = 0xFFFFFFFFu;

// QsaICCNewTag for a size that writers add up in 64 bits: a tag larger
// than kQsaMaxTagSize is refused (20003) before the old tag is replaced.
inline QsaStatus QsaICCNewCheckedTag(QsaProfileRec* profile, uint32_t signature, uint32_t type,
                                     uint64_t size) {
  if (size > kQsaMaxTagSize) return kQsaBadArgument;
  return QsaICCNewTag(profile, signature, type, uint32_t(size));
}

class QsaICCTagWriter {
 public:
  QsaICCTagWriter(QsaProfileRec* profile, uint32_t signature)
      : profile_(profile), signature_(signature) {}
  QsaICCTagWriter& Bytes(uint32_t offset, uint32_t length, const void* data) {
    if (!status_ && length)
      status_ = QsaICCWriteTagBytes(profile_, signature_, offset, length, data);
    return *this;
  }
  QsaICCTagWriter& U32(uint32_t offset, uint32_t v) { return Bytes(offset, 4, &v); }
  QsaICCTagWriter& U16(uint32_t offset, uint16_t v) { return Bytes(offset, 2, &v); }
  QsaICCTagWriter& U8(uint32_t offset, uint8_t v) { return Bytes(offset, 1, &v); }
  QsaStatus status() const { return status_; }

 private:
  QsaProfileRec* profile_;
  uint32_t signature_;
  QsaStatus status_ = kQsaOk;
};
