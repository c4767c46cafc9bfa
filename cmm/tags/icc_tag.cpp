/*
 * Moves a tag between a profile and its object form, and picks the class for a type signature.
 * Reading checks size and type, copies the data behind the type header and calls the subclass's
 * Unpack; writing calls Pack first and then stores header and data. ICCTagRead joins the factory
 * and the reading step.
 */
#include "cmm/tags/icc_tag.h"

#include <cstring>
#include <new>

#include "cmm/tags/icc_curve_tags.h"
#include "cmm/tags/icc_lut_tag.h"

QsaStatus ICCTag::SetRawData(const uint8_t* source, int32_t length) {
  // Dropped before the copy, so source must not point into this object's own raw data.
  raw_.clear();
  if (!source || length <= 0) return kQsaOk;
  try {
    raw_.assign(source, source + length);
  } catch (const std::bad_alloc&) {
    return kQsaOutOfMemory;
  }
  return kQsaOk;
}

QsaStatus ICCTag::ReadFromProfile(QsaProfileRec* profile, uint32_t signature) {
  const uint32_t size = QsaICCGetTagSize(profile, signature);
  const auto* data = static_cast<const uint8_t*>(QsaICCGetTagData(profile, signature));
  if (!data) return kQsaTagMissing;
  // The test for 8 comes first: it keeps size - 8 from wrapping and the type load below inside the
  // tag.
  if (size < 8 || size - 8 > uint32_t(INT32_MAX)) return kQsaRangeOutsideTag;
  if (QsaLoadHost32(data) != typeSignature_) return kQsaTagTypeMismatch;
  QsaStatus status = SetRawData(data + 8, int32_t(size - 8));
  return status ? status : Unpack();
}

QsaStatus ICCTag::WriteToProfile(QsaProfileRec* profile, uint32_t signature) {
  // Packing comes before any change to the profile, so fields that cannot be packed leave the
  // profile's tag as it was.
  QsaStatus status = Pack();
  if (status) return status;
  const uint32_t size = uint32_t(raw_.size()) + 8;
  if ((status = QsaICCAllocTag(profile, signature, size))) return status;
  uint8_t header[8] = {};
  QsaStoreHost32(header, typeSignature_);
  if ((status = QsaICCWriteTagBytes(profile, signature, 0, 8, header))) return status;
  if (raw_.empty()) return kQsaOk;
  return QsaICCWriteTagBytes(profile, signature, 8, uint32_t(raw_.size()), raw_.data());
}

std::unique_ptr<ICCTag> ICCTagCreate(uint32_t typeSignature) {
  switch (typeSignature) {
    case QsaFourCC("curv"):
      return std::unique_ptr<ICCTag>(new (std::nothrow) ICCCurveTag);
    case QsaFourCC("para"):
      return std::unique_ptr<ICCTag>(new (std::nothrow) ICCParametricCurveTag);
    case QsaFourCC("mAB "):
      return std::unique_ptr<ICCTag>(new (std::nothrow) ICCLutAtoBTag);
    case QsaFourCC("mBA "):
      return std::unique_ptr<ICCTag>(new (std::nothrow) ICCLutBtoATag);
    default:
      return nullptr;
  }
}

std::unique_ptr<ICCTag> ICCTagRead(QsaProfileRec* profile, uint32_t signature) {
  uint32_t type = 0;
  if (QsaICCGetTagType(profile, signature, &type)) return nullptr;
  std::unique_ptr<ICCTag> tag = ICCTagCreate(type);
  // A tag that fails to read is freed, so callers never receive a half-unpacked object.
  if (tag && tag->ReadFromProfile(profile, signature)) tag.reset();
  return tag;
}
