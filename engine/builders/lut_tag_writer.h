#pragma once
// Writing a colour table as a LUT tag in the form the profile's version
// asks for: 'mft2' below version 4, 'mAB ' / 'mBA ' from version 4 on.
#include <cstdint>

#include "colorlib/adapt/channel_curves.h"
#include "colorlib/icc/profile.h"

struct TsmLutTable {
  icColorSpaceSignature input;
  const QsaChannelCurveRec* inputCurves;  // or null
  icColorSpaceSignature output;
  const QsaChannelCurveRec* outputCurves;  // or null
  const int32_t* matrix;                   // 3 x 3 s15.16, or null
  uint32_t grid;
  uint32_t resolution;
  const uint16_t* table;  // grid^inputs x outputs entries
};

// 20703 without profile.
QsaStatus TsmWriteLutTag(QsaProfileRec* profile, uint32_t signature, const TsmLutTable& lut);
// The version 4 form whatever the version.
QsaStatus TsmWriteLutTagV4(QsaProfileRec* profile, uint32_t signature, const TsmLutTable& lut);

// 'clro': the order values narrowed to bytes.  20703 without profile.
QsaStatus TsmWriteColorantOrderTag(QsaProfileRec* profile, uint32_t count, const uint16_t* order);
// 'clrt': per colorant its name (at most 31 bytes, zero-padded to 32) and the first three
// of its ten 16-bit PCS values.  Unless forced, nothing is written for a
// profile below version 4 whose PCS is not 'XYZ '.  20003 without values.
QsaStatus QsaWriteColorantTableTag(const uint16_t* pcsValues, QsaProfileRec* profile, const char* const* names,
                                   uint32_t count, bool force);
