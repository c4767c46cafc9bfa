#pragma once
// The curve tag types: 'curv' (a table of 16-bit entries; no entries is the
// identity curve) and 'para' (a function type and its s15Fixed16 words).
#include <cstdint>
#include <vector>

#include "cmm/tags/icc_tag.h"

class ICCCurveTag : public ICCTag {
 public:
  ICCCurveTag() : ICCTag(QsaFourCC("curv")) {}

  QsaStatus Unpack() override;
  // A curve of no entries packs as the identity curve (count 0).
  QsaStatus Pack() override;
  QsaStatus Clear() override;
  int32_t ElementSize(const uint8_t* data, int32_t available) const override;

  int32_t GetCount() const { return int32_t(entries_.size()); }
  uint16_t GetEntry(int32_t index) const;  // 0 outside the curve
  QsaStatus SetEntry(int32_t index, uint16_t value);  // 20003 outside
  // Discards the entries and holds n zero entries (21002, 20003 below 0).
  QsaStatus Resize(int32_t n);

 private:
  std::vector<uint16_t> entries_;
};

class ICCParametricCurveTag : public ICCTag {
 public:
  ICCParametricCurveTag();

  QsaStatus Unpack() override;
  QsaStatus Pack() override;
  QsaStatus Clear() override { return kQsaOk; }
  int32_t ElementSize(const uint8_t* data, int32_t available) const override;

  int32_t GetFunctionType() const { return functionType_; }
  // The raw s15Fixed16 word; 0 when index is not below the parameter count.
  uint32_t GetParameter(int32_t index) const;
  // Parameters of a function type: 0 -> 1, 1 -> 3, 2 -> 4, 3 -> 5, 4 -> 7,
  // any other type -> 0.
  static int32_t ParameterCount(int32_t functionType);

 private:
  int32_t functionType_ = 0;
  uint32_t parameters_[7] = {};
};
