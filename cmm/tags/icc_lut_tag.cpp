/*
 * Turns the raw data of an 'mAB ' or 'mBA ' tag into curve objects, matrix words and a table, and
 * builds raw data again from them. Unpack sets the channel counts before the curve sets, whose
 * sizes depend on them. Pack makes two passes: PackedSize packs the nested curves and sums the
 * bytes, then the parts are copied into one block of that size. The has flags decide which parts
 * exist for the curve getters and for packing, whatever is stored behind them.
 */
#include "cmm/tags/icc_lut_tag.h"

#include <cstring>
#include <new>

namespace {

// Leaves room for the 8-byte type header, so raw length plus header still fits an int32_t.
constexpr uint64_t kMaxTagBytes = uint64_t(INT32_MAX) - 8;

uint64_t Padded(uint64_t n) { return (n + 3) & ~uint64_t(3); }

// Table bytes of a grid; stops counting past the largest tag.
uint64_t TableBytes(int32_t precision, const int32_t* grid, int32_t inputs, int32_t outputs) {
  // n is tested before each multiplication, so a factor below 2^31 cannot overflow 64 bits. Three
  // inputs of 2 points with 3 outputs of 2 bytes give 6, 12, 24, 48.
  uint64_t n = uint64_t(outputs) * uint64_t(precision);
  for (int32_t i = 0; i < inputs && n <= kMaxTagBytes; ++i) n *= uint64_t(grid[i]);
  return n <= kMaxTagBytes ? n : kMaxTagBytes + 1;
}

}  // namespace

// The B and M sets stand on the output side of an 'mAB ' tag and on the input side of an 'mBA '
// tag; the A set stands opposite.
int32_t ICCLutTag::MCurveCount() const { return AtoB() ? outputChannels_ : inputChannels_; }
int32_t ICCLutTag::ACurveCount() const { return AtoB() ? inputChannels_ : outputChannels_; }

ICCTag* ICCLutTag::Element(const CurveSet& set, int32_t present, int32_t count, int32_t index) {
  if (!present || index < 0 || index >= count || index >= kICCLutMaxChannels) return nullptr;
  return set[index].get();
}

QsaStatus ICCLutTag::SetACurve(int32_t index, std::unique_ptr<ICCTag> curve) {
  // The bound is the array size, not the channel count. The has flag is left alone, so GetACurve
  // returns the curve only while hasACurves_ is set.
  if (index < 0 || index >= kICCLutMaxChannels) return kQsaBadArgument;
  aCurves_[index] = std::move(curve);
  return kQsaOk;
}

QsaStatus ICCLutTag::SetMCurve(int32_t index, std::unique_ptr<ICCTag> curve) {
  if (index < 0 || index >= kICCLutMaxChannels) return kQsaBadArgument;
  mCurves_[index] = std::move(curve);
  return kQsaOk;
}

void ICCLutTag::GetCLUTInfo(int32_t* precision, int32_t* gridCounts) const {
  if (precision) *precision = clutPrecision_;
  if (gridCounts) std::memcpy(gridCounts, gridPoints_, sizeof(int32_t) * size_t(inputChannels_));
}

uint64_t ICCLutTag::CLUTBytes() const {
  return TableBytes(clutPrecision_, gridPoints_, inputChannels_, outputChannels_);
}

void ICCLutTag::SetCLUT(int32_t precision, const int32_t* gridCounts) {
  clutPrecision_ = precision;
  std::memset(gridPoints_, 0, sizeof gridPoints_);
  // A negative count would become a huge factor once cast to uint64_t; as 0 it gives an empty
  // table.
  for (int32_t i = 0; i < inputChannels_; ++i) gridPoints_[i] = gridCounts[i] < 0 ? 0 : gridCounts[i];
  clut_.clear();
  const uint64_t bytes = CLUTBytes();
  // The table stays empty while CLUTBytes() does not, and that difference is how UnpackCLUT and
  // PackedSize notice the failure.
  if (bytes > kMaxTagBytes) return;
  try {
    clut_.assign(size_t(bytes), 0);
  } catch (const std::bad_alloc&) {
    clut_.clear();
  }
}

void ICCLutTag::SetCLUTData(const uint8_t* source) {
  if (source && !clut_.empty()) std::memcpy(clut_.data(), source, clut_.size());
}

// Processing runs A -> CLUT -> M -> matrix -> B in an 'mAB ' tag and the
// other way in an 'mBA ' tag: the set nearest to one end is the first one
// present before a table or a matrix stands in between.
ICCLutTag::Set ICCLutTag::SideSet(bool inputSide) const {
  // True for the input of 'mAB ' and the output of 'mBA ', the ends where the A set stands. With
  // only M and B in an 'mAB ' tag, the input side gives M and the output side B.
  if (inputSide == AtoB()) {
    if (hasACurves_) return Set::kA;
    if (hasCLUT_) return Set::kNone;
    if (hasMCurves_) return Set::kM;
    // kB may name an absent set here; GetBCurve then returns null.
    return hasMatrix_ ? Set::kNone : Set::kB;
  }
  if (hasBCurves_) return Set::kB;
  if (hasMatrix_) return Set::kNone;
  if (hasMCurves_) return Set::kM;
  return hasCLUT_ ? Set::kNone : Set::kA;
}

ICCTag* ICCLutTag::SideCurve(bool inputSide, int32_t index) const {
  switch (SideSet(inputSide)) {
    case Set::kA: return GetACurve(index);
    case Set::kM: return GetMCurve(index);
    case Set::kB: return GetBCurve(index);
    default: return nullptr;
  }
}

QsaStatus ICCLutTag::SetSideCurve(bool inputSide, int32_t index, std::unique_ptr<ICCTag> curve) {
  switch (SideSet(inputSide)) {
    case Set::kA: return SetACurve(index, std::move(curve));
    case Set::kM: return SetMCurve(index, std::move(curve));
    case Set::kB:
      if (index < 0 || index >= kICCLutMaxChannels) return kQsaBadArgument;
      bCurves_[index] = std::move(curve);
      return kQsaOk;
    default: return kQsaBadArgument;
  }
}

ICCTag* ICCLutTag::GetInputSideCurve(int32_t index) const { return SideCurve(true, index); }
ICCTag* ICCLutTag::GetOutputSideCurve(int32_t index) const { return SideCurve(false, index); }
QsaStatus ICCLutTag::SetInputSideCurve(int32_t index, std::unique_ptr<ICCTag> curve) {
  return SetSideCurve(true, index, std::move(curve));
}
QsaStatus ICCLutTag::SetOutputSideCurve(int32_t index, std::unique_ptr<ICCTag> curve) {
  return SetSideCurve(false, index, std::move(curve));
}

QsaStatus ICCLutTag::Clear() {
  for (CurveSet* set : {&bCurves_, &mCurves_, &aCurves_})
    for (auto& element : *set) element.reset();
  clut_.clear();
  // Channel counts, matrix words, grid and precision keep their old values; only the flags mark
  // the parts as gone.
  hasBCurves_ = hasMCurves_ = hasACurves_ = hasMatrix_ = hasCLUT_ = 0;
  return kQsaOk;
}

// The elements of one set from its tag offset on; the first element that
// cannot be sized, copied or unpacked inside the tag ends the set.
void ICCLutTag::UnpackCurves(uint32_t offset, int32_t count, CurveSet& set) {
  // Offsets count from the start of the tag, but raw data begin after its 8-byte header. An offset
  // below 8 wraps to a huge position, which the loop condition refuses before any read.
  uint64_t position = uint64_t(offset) - 8;
  for (int32_t i = 0; i < count && offset >= 8 && RawHolds(position, 8); ++i) {
    std::unique_ptr<ICCTag> element = ICCTagCreate(QsaLoadHost32(RawData() + position));
    if (!element) return;
    const uint8_t* data = RawData() + position + 8;
    const int32_t size = element->ElementSize(data, RawLength() - int32_t(position + 8));
    // A nested lookup tag reports size -1, so it ends the set as well.
    if (size < 0 || element->SetRawData(data, size) || element->Unpack()) return;
    set[i] = std::move(element);
    // Lengths are rounded up to 4: with 6 data bytes, 8 + 6 = 14 and the next element follows
    // after 16.
    position += Padded(8ull + uint64_t(size));
  }
}

QsaStatus ICCLutTag::UnpackCLUT(const QsaLutABLayout& layout) {
  const int32_t precision = layout.precision;
  if (precision != 1 && precision != 2) return kQsaRangeOutsideTag;
  const uint64_t position = uint64_t(layout.clutEntries) - 8;
  // Checked before SetCLUT allocates, so the grid counts cannot demand more memory than the raw
  // data already take.
  if (!RawHolds(position, TableBytes(precision, layout.gridPoints, inputChannels_, outputChannels_)))
    return kQsaRangeOutsideTag;
  SetCLUT(precision, layout.gridPoints);
  // The size is known to be acceptable by now, so a mismatch means the allocation failed.
  if (clut_.size() != CLUTBytes()) return kQsaOutOfMemory;
  SetCLUTData(RawData() + position);
  return kQsaOk;
}

QsaStatus ICCLutTag::Unpack() {
  Clear();
  QsaLutABLayout layout;
  QsaStatus status = QsaLutABReadLayout(RawData(), uint64_t(RawLength()), &layout);
  if (status) return status;
  // Each curve set has 16 slots and UnpackCurves trusts its count, so larger counts must stop
  // here.
  if (layout.inputChannels > kICCLutMaxChannels || layout.outputChannels > kICCLutMaxChannels)
    return kQsaRangeOutsideTag;
  inputChannels_ = layout.inputChannels;
  outputChannels_ = layout.outputChannels;
  if ((hasBCurves_ = layout.bCurves != 0)) UnpackCurves(layout.bCurves, MCurveCount(), bCurves_);
  if ((hasMCurves_ = layout.mCurves != 0)) UnpackCurves(layout.mCurves, MCurveCount(), mCurves_);
  if ((hasACurves_ = layout.aCurves != 0)) UnpackCurves(layout.aCurves, ACurveCount(), aCurves_);
  if ((hasMatrix_ = layout.hasMatrix)) std::memcpy(matrix_, layout.matrix, sizeof matrix_);
  if ((hasCLUT_ = layout.hasCLUT)) return UnpackCLUT(layout);
  return kQsaOk;
}

// Packs every element of the present sets and sums the packed size.
QsaStatus ICCLutTag::PackedSize(uint64_t* size) {
  *size = 24;
  const struct { const CurveSet* set; int32_t present, count; } sets[3] = {
      {&bCurves_, hasBCurves_, MCurveCount()}, {&aCurves_, hasACurves_, ACurveCount()},
      {&mCurves_, hasMCurves_, MCurveCount()}};
  for (const auto& s : sets) {
    for (int32_t i = 0; s.present && i < s.count; ++i) {
      ICCTag* element = (*s.set)[i].get();
      // Null where UnpackCurves ended a set early or a null curve was stored.
      if (!element) return kQsaMissingData;
      // Pack reads each element's raw data afterwards, so they must be brought up to date here.
      QsaStatus status = element->Pack();
      if (status) return status;
      *size += Padded(8ull + uint64_t(element->RawLength()));
    }
  }
  if (hasMatrix_) *size += 48;
  if (hasCLUT_) {
    if (clut_.size() != CLUTBytes() || (clutPrecision_ != 1 && clutPrecision_ != 2)) return kQsaMissingData;
    *size += Padded(20ull + clut_.size());
  }
  // For 3 -> 3 channels with B 48, A 60, M 36, matrix 48 and a 48-byte table, the sum is 24 + 48 +
  // 60 + 36 + 48 + 68 = 284.
  return *size <= kMaxTagBytes ? kQsaOk : kQsaBadSize;
}

QsaStatus ICCLutTag::Pack() {
  uint64_t size = 0;
  QsaStatus status = PackedSize(&size);
  if (status) return status;
  std::vector<uint8_t> out;
  try {
    // Zero fill supplies the padding, the reserved bytes and the 0 offsets that mark absent parts.
    out.assign(size_t(size), 0);
  } catch (const std::bad_alloc&) {
    return kQsaOutOfMemory;
  }
  out[0] = uint8_t(inputChannels_);
  out[1] = uint8_t(outputChannels_);
  size_t position = 24;
  auto writeSet = [&](const CurveSet& set, int32_t present, int32_t count, size_t headerField) {
    if (!present) return;
    // The first set starts at raw position 24, which is stored as tag offset 32.
    QsaStoreHost32(&out[headerField], uint32_t(position + 8));
    for (int32_t i = 0; i < count; ++i) {
      const ICCTag& element = *set[i];
      QsaStoreHost32(&out[position], element.TypeSignature());
      if (element.RawLength() > 0) std::memcpy(&out[position + 8], element.RawData(), size_t(element.RawLength()));
      position += size_t(Padded(8ull + uint64_t(element.RawLength())));
    }
  };
  writeSet(bCurves_, hasBCurves_, MCurveCount(), 4);
  writeSet(aCurves_, hasACurves_, ACurveCount(), 20);
  writeSet(mCurves_, hasMCurves_, MCurveCount(), 12);
  if (hasMatrix_) {
    QsaStoreHost32(&out[8], uint32_t(position + 8));
    for (int i = 0; i < 12; ++i) QsaStoreHost32(&out[position + 4 * size_t(i)], matrix_[i]);
    position += 48;
  }
  if (hasCLUT_) {
    QsaStoreHost32(&out[16], uint32_t(position + 8));
    for (int i = 0; i < kICCLutMaxChannels; ++i) out[position + size_t(i)] = uint8_t(gridPoints_[i]);
    out[position + 16] = uint8_t(clutPrecision_);
    if (!clut_.empty()) std::memcpy(&out[position + 20], clut_.data(), clut_.size());
  }
  // The block is built aside, so a Pack that fails leaves this tag's previous raw data in place.
  ReplaceRawData(std::move(out));
  return kQsaOk;
}
