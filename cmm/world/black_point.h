#pragma once
// The black point of a scanner or printer profile (XYZ, 0..100 scale) and
// the scalings that map black onto it and back.
#include <cstdint>

#include "colorlib/icc/profile.h"

QsaStatus QsaICCProfileBlackPoint(QsaProfileRec* profile, double B[3]);
QsaStatus QsaICCPrinterBlackPoint(QsaProfileRec* profile, double B[3]);
QsaStatus QsaICCInputBlackPoint(QsaProfileRec* profile, double B[3]);

// p -> B + (W - B) / W * p per XYZ component (W the D50 white).
QsaStatus QsaICCScaleToBlackPoint(uint32_t space, const double* in, double out[3], const double B[3]);
// The exact inverse: p -> (p - B) * W / (W - B).
QsaStatus QsaICCScaleFromBlackPoint(uint32_t space, const double* in, double out[3], const double B[3]);
// The same on ten 16-bit words (QsaColorToWords encoding).
QsaStatus QsaICCScaleToBlackPoint16(uint32_t space, const uint16_t* in, uint16_t* out, const double B[3]);
QsaStatus QsaICCScaleFromBlackPoint16(uint32_t space, const uint16_t* in, uint16_t* out, const double B[3]);
