#pragma once
// One tag of an in-memory profile as an object: the tag's type-specific
// data (its raw data, the tag without its 8-byte type header, in host byte
// order as the profile keeps it), unpacked into fields and packed back.
// The same objects stand for the curve elements nested in a lookup tag.
#include <cstdint>
#include <memory>
#include <vector>

#include "colorlib/icc/icc_signature.h"
#include "colorlib/icc/profile.h"
#include "framework/core/status.h"

class ICCTag {
 public:
  explicit ICCTag(uint32_t typeSignature) : typeSignature_(typeSignature) {}
  virtual ~ICCTag() = default;
  ICCTag(const ICCTag&) = delete;
  ICCTag& operator=(const ICCTag&) = delete;

  // Raw data -> fields.  Every count and offset is checked against the raw
  // length: data too short for what they announce gives 5015.
  virtual QsaStatus Unpack() = 0;
  // Fields -> new raw data (replacing the old).
  virtual QsaStatus Pack() = 0;
  // Releases the fields, not the raw data.
  virtual QsaStatus Clear() = 0;
  // Byte size of the type-specific data of a nested element of this type
  // whose data (after its 8-byte element header) start at data, of which
  // available bytes lie inside the tag; -1 when it cannot be sized there.
  virtual int32_t ElementSize(const uint8_t* data, int32_t available) const = 0;

  uint32_t TypeSignature() const { return typeSignature_; }
  const uint8_t* RawData() const { return raw_.empty() ? nullptr : raw_.data(); }
  int32_t RawLength() const { return int32_t(raw_.size()); }

  // Copies length bytes as the new raw data; a null source or a length of
  // 0 or less leaves the object without raw data.  21002 without memory.
  QsaStatus SetRawData(const uint8_t* source, int32_t length);
  // 5005 missing tag, 5002 a tag of another type, 5015 a tag shorter than
  // its type header; else the raw data are copied and unpacked.
  QsaStatus ReadFromProfile(QsaProfileRec* profile, uint32_t signature);
  // Packs, resizes (or creates) the tag to raw length + 8 and writes the
  // type header and the raw data; tags sharing the data keep sharing it.
  QsaStatus WriteToProfile(QsaProfileRec* profile, uint32_t signature);

 protected:
  // Takes a block built by Pack as the new raw data.
  void ReplaceRawData(std::vector<uint8_t>&& data) { raw_ = std::move(data); }
  // True when [offset, offset + length) lies inside the raw data.
  bool RawHolds(uint64_t offset, uint64_t length) const {
    return offset <= raw_.size() && length <= raw_.size() - offset;
  }

 private:
  uint32_t typeSignature_;
  std::vector<uint8_t> raw_;
};

// 'curv', 'para', 'mAB ', 'mBA ' -> a new object; any other type -> null.
std::unique_ptr<ICCTag> ICCTagCreate(uint32_t typeSignature);
// The tag read from the profile by its own type; null when missing, of an
// unknown type or unreadable.
std::unique_ptr<ICCTag> ICCTagRead(QsaProfileRec* profile, uint32_t signature);
