#pragma once
// The version 4 lookup tags 'mAB ' and 'mBA ': three curve sets (B, M, A),
// a matrix and a colour lookup table, each optional.
#include <cstdint>
#include <memory>
#include <vector>

#include "cmm/tags/icc_tag.h"
#include "cmm/world/lut_ab_layout.h"

constexpr int kICCLutMaxChannels = 16;

class ICCLutTag : public ICCTag {
 public:
  using ICCTag::ICCTag;

  // Channel counts above 16, parts lying outside the tag, a table whose
  // precision is not 1 or 2 or whose entries pass the tag give 5015.  A
  // curve element that cannot be read ends its set (a null in its place).
  QsaStatus Unpack() override;
  // B curves first at tag offset 32, then A, M, matrix, table.
  QsaStatus Pack() override;
  QsaStatus Clear() override;
  int32_t ElementSize(const uint8_t*, int32_t) const override { return -1; }

  int32_t GetInputChannels() const { return inputChannels_; }
  int32_t GetOutputChannels() const { return outputChannels_; }
  int32_t HasBCurves() const { return hasBCurves_; }
  int32_t HasMCurves() const { return hasMCurves_; }
  int32_t HasACurves() const { return hasACurves_; }
  int32_t HasMatrix() const { return hasMatrix_; }
  int32_t HasCLUT() const { return hasCLUT_; }
  void SetHasCLUT(int32_t has) { hasCLUT_ = has; }
  void SetHasACurves(int32_t has) { hasACurves_ = has; }
  // Curves in the B and M sets, and in the A set.
  int32_t MCurveCount() const;
  int32_t ACurveCount() const;

  // The element, or null when the set is absent or index not below its count.
  ICCTag* GetBCurve(int32_t index) const { return Element(bCurves_, hasBCurves_, MCurveCount(), index); }
  ICCTag* GetMCurve(int32_t index) const { return Element(mCurves_, hasMCurves_, MCurveCount(), index); }
  ICCTag* GetACurve(int32_t index) const { return Element(aCurves_, hasACurves_, ACurveCount(), index); }
  // Store an element (the old one is freed); 20003 for an index outside 0..15.
  QsaStatus SetACurve(int32_t index, std::unique_ptr<ICCTag> curve);
  QsaStatus SetMCurve(int32_t index, std::unique_ptr<ICCTag> curve);

  uint32_t GetMatrixElement(int32_t index) const { return index >= 0 && index < 12 ? matrix_[index] : 0; }

  // Either output may be null; gridCounts receives inputChannels counts.
  void GetCLUTInfo(int32_t* precision, int32_t* gridCounts) const;
  // Stores the precision and inputChannels grid counts and holds a new
  // zeroed table of their size (none when it cannot be had).
  void SetCLUT(int32_t precision, const int32_t* gridCounts);
  // Copies a whole table of the current size.
  void SetCLUTData(const uint8_t* source);
  const uint8_t* CLUTData() const { return clut_.empty() ? nullptr : clut_.data(); }
  uint8_t* MutableCLUTData() { return clut_.empty() ? nullptr : clut_.data(); }
  // Bytes of the table: product of the grid counts x outputs x precision.
  uint64_t CLUTBytes() const;

  // The curve set nearest to the input or output end of the chain (see
  // SideSet); null outside it or when no set stands at that end.
  ICCTag* GetInputSideCurve(int32_t index) const;
  ICCTag* GetOutputSideCurve(int32_t index) const;
  QsaStatus SetInputSideCurve(int32_t index, std::unique_ptr<ICCTag> curve);
  QsaStatus SetOutputSideCurve(int32_t index, std::unique_ptr<ICCTag> curve);

 private:
  using CurveSet = std::unique_ptr<ICCTag>[kICCLutMaxChannels];
  enum class Set { kNone, kA, kM, kB };
  static ICCTag* Element(const CurveSet& set, int32_t present, int32_t count, int32_t index);
  bool AtoB() const { return TypeSignature() == QsaFourCC("mAB "); }
  Set SideSet(bool inputSide) const;
  ICCTag* SideCurve(bool inputSide, int32_t index) const;
  QsaStatus SetSideCurve(bool inputSide, int32_t index, std::unique_ptr<ICCTag> curve);
  void UnpackCurves(uint32_t offset, int32_t count, CurveSet& set);
  QsaStatus UnpackCLUT(const QsaLutABLayout& layout);
  QsaStatus PackedSize(uint64_t* size);

  int32_t inputChannels_ = 0, outputChannels_ = 0;
  int32_t hasBCurves_ = 0, hasMCurves_ = 0, hasACurves_ = 0, hasMatrix_ = 0, hasCLUT_ = 0;
  CurveSet bCurves_, mCurves_, aCurves_;
  uint32_t matrix_[12] = {};
  int32_t clutPrecision_ = 0;
  int32_t gridPoints_[kICCLutMaxChannels] = {};
  std::vector<uint8_t> clut_;
};

class ICCLutAtoBTag : public ICCLutTag {
 public:
  ICCLutAtoBTag() : ICCLutTag(QsaFourCC("mAB ")) {}
};

class ICCLutBtoATag : public ICCLutTag {
 public:
  ICCLutBtoATag() : ICCLutTag(QsaFourCC("mBA ")) {}
};
