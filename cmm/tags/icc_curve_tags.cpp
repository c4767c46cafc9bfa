/*
 * Converts curve and parametric curve tags between their raw bytes and editable members. Unpack
 * checks each range before reading it and fills the members, which the accessors then work on. An
 * edit reaches the raw bytes only through Pack, which builds a new buffer and hands it to
 * ReplaceRawData. Failed allocations come back as a status, not as an exception.
 */
#include "cmm/tags/icc_curve_tags.h"

#include <new>

#include "cmm/world/icc_curves.h"
#include "colorlib/numeric/numeric_kernel.h"

QsaStatus ICCCurveTag::Unpack() {
  if (!RawHolds(0, 4)) return kQsaRangeOutsideTag;
  const uint32_t count = QsaLoadHost32(RawData());
  // The product is taken in 64 bits; in 32 bits a count of 0x80000000 would wrap to 0 and pass.
  if (!RawHolds(4, 2ull * count)) return kQsaRangeOutsideTag;
  QsaStatus status = Resize(int32_t(count));
  if (status) return status;
  for (uint32_t i = 0; i < count; ++i) entries_[i] = QsaLoadHost16(RawData() + 4 + 2 * i);
  return kQsaOk;
}

QsaStatus ICCCurveTag::Pack() {
  std::vector<uint8_t> data;
  try {
    data.resize(4 + 2 * entries_.size());
  } catch (const std::bad_alloc&) {
    return kQsaOutOfMemory;
  }
  QsaStoreHost32(data.data(), uint32_t(entries_.size()));
  for (size_t i = 0; i < entries_.size(); ++i) QsaStoreHost16(&data[4 + 2 * i], entries_[i]);
  ReplaceRawData(std::move(data));
  return kQsaOk;
}

QsaStatus ICCCurveTag::Clear() {
  entries_.clear();
  return kQsaOk;
}

// Returns the bytes the curve takes, or -1 if they are not all there: a count of 3 needs 10.
int32_t ICCCurveTag::ElementSize(const uint8_t* data, int32_t available) const {
  if (!data || available < 4) return -1;
  const uint64_t size = 4 + 2ull * QsaLoadHost32(data);
  return size <= uint64_t(available) ? int32_t(size) : -1;
}

// An index out of range reads as 0, just like a stored zero.
uint16_t ICCCurveTag::GetEntry(int32_t index) const {
  return index >= 0 && index < GetCount() ? entries_[size_t(index)] : 0;
}

QsaStatus ICCCurveTag::SetEntry(int32_t index, uint16_t value) {
  if (index < 0 || index >= GetCount()) return kQsaBadArgument;
  entries_[size_t(index)] = value;
  return kQsaOk;
}

// Old entries are dropped, not carried over, and the curve is left empty if the allocation fails.
QsaStatus ICCCurveTag::Resize(int32_t n) {
  if (n < 0) return kQsaBadArgument;
  entries_.clear();
  try {
    entries_.assign(size_t(n), 0);
  } catch (const std::bad_alloc&) {
    return kQsaOutOfMemory;
  }
  return kQsaOk;
}

ICCParametricCurveTag::ICCParametricCurveTag() : ICCTag(QsaFourCC("para")) {
  // As the exponent of function type 0, 1.0 gives the identity curve.
  parameters_[0] = QsaDoubleToFixed16(1.0);
}

int32_t ICCParametricCurveTag::ParameterCount(int32_t functionType) {
  return QsaICCParametricParameterCount(functionType);
}

QsaStatus ICCParametricCurveTag::Unpack() {
  if (!RawHolds(0, 4)) return kQsaRangeOutsideTag;
  const int32_t type = QsaLoadHost16(RawData());
  const int32_t count = ParameterCount(type);
  if (!RawHolds(4, 4ull * uint32_t(count))) return kQsaRangeOutsideTag;
  functionType_ = type;
  // Slots past the type's count are zeroed, so nothing from an earlier Unpack lingers.
  for (int32_t i = 0; i < 7; ++i) parameters_[i] = i < count ? QsaLoadHost32(RawData() + 4 + 4 * i) : 0;
  return kQsaOk;
}

QsaStatus ICCParametricCurveTag::Pack() {
  const int32_t count = ParameterCount(functionType_);
  std::vector<uint8_t> data;
  try {
    // Zero filling also sets the two bytes between the type and the first parameter at offset 4.
    data.assign(size_t(4 + 4 * count), 0);
  } catch (const std::bad_alloc&) {
    return kQsaOutOfMemory;
  }
  QsaStoreHost16(data.data(), uint16_t(functionType_));
  for (int32_t i = 0; i < count; ++i) QsaStoreHost32(&data[size_t(4 + 4 * i)], parameters_[i]);
  ReplaceRawData(std::move(data));
  return kQsaOk;
}

int32_t ICCParametricCurveTag::ElementSize(const uint8_t* data, int32_t available) const {
  if (!data || available < 2) return -1;
  const int32_t size = 4 + 4 * ParameterCount(QsaLoadHost16(data));
  return size <= available ? size : -1;
}

// The bound is the current type's count, not the seven slots.
uint32_t ICCParametricCurveTag::GetParameter(int32_t index) const {
  return index >= 0 && index < ParameterCount(functionType_) ? parameters_[index] : 0;
}
