#pragma once
// Code values judged against lcms2's exact evaluation in floating point
// (cmsFLAGS_NOOPTIMIZE on double pixels): the share of values equal to the
// exact value rounded, the mean absolute error and the mean signed error
// (bias), and the largest absolute error, in codes of the pixels' depth.
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "colorlib/spaces/color_space_codes.h"

struct QsaExactness {
  double exact = 0, absolute = 0, signedSum = 0, values = 0, largest = 0;
  void Add(int value, double truth) {
    exact += value == std::lround(truth);
    absolute += std::fabs(value - truth);
    signedSum += value - truth;
    largest = std::max(largest, std::fabs(value - truth));
    ++values;
  }
  double Share() const { return exact / values; }
  double MeanError() const { return absolute / values; }
  double Bias() const { return signedSum / values; }
};

// The double pixel format of the exact evaluation for a space.
inline cmsUInt32Number QsaLcmsExactFormat(uint32_t space) {
  return space == kQsaSigCMYK ? TYPE_CMYK_DBL : space == kQsaSigLab ? TYPE_Lab_DBL : TYPE_RGB_DBL;
}

// The exact evaluation's value of channel c holding the 8-bit value v
// (as lcms2's 8-bit and 16-bit formats read it: CMYK in percent, Lab a and
// b around 128).
inline double QsaLcmsExactInput(uint32_t space, int c, uint32_t v) {
  if (space == kQsaSigLab) return c == 0 ? v * 100.0 / 255 : double(v) - 128;
  return v * (space == kQsaSigCMYK ? 100.0 : 1.0) / 255;
}

// An exact output value of channel c in codes of top (255 or 65535),
// within them (Lab: L over 0..100, a and b over -128..127).
inline double QsaLcmsExactCodes(uint32_t space, int c, double value, double top) {
  double codes = value * top / (space == kQsaSigCMYK ? 100.0 : 1.0);
  if (space == kQsaSigLab) codes = c == 0 ? value * top / 100 : (value + 128) * top / 255;
  return codes < 0 ? 0 : codes > top ? top : codes;
}
