#pragma once
// Fills the fields of a freshly made tag in order; after the first failing
// write the later ones are skipped and its status is kept.
#include <cstdint>

#include "colorlib/icc/profile.h"

// The largest tag: its size is a 32-bit field of the tag table.  Writers
// add up a tag's size in 64 bits and refuse a larger one (20003) before
// the old tag is replaced.
constexpr uint64_t kQsaMaxTagSize = 0xFFFFFFFFu;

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
