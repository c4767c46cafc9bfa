#pragma once
// A curve over hue sampled every tenth of a degree (3601 samples from 0 to
// 360): the lightness J and colourfulness M of a gamut's cusp, say.
#include <vector>

#include "colorlib/spaces/color_space_codes.h"

inline constexpr int kTsmHueSamples = 3601;

struct TsmHueTable {
  double step = 0.1;
  int count = kTsmHueSamples;
  int samplesPerDegree = 10;
  std::vector<double> hue, J, M;  // 3602 entries; entry 3601 repeats entry 1
  icColorSpaceSignature code = kQsaSigJMh;
  double meanM = 0;
};

void TsmHueTableInit(TsmHueTable* table);
// Linear lookups at hue h (brought into 0 to 360 once).
double TsmHueTableJ(const TsmHueTable& table, double h);
double TsmHueTableM(const TsmHueTable& table, double h);
double TsmHueTableHue(const TsmHueTable& table, double h);
// Fills the curves from scattered points (J, M, hue); the curve wraps
// round at 360 through the first given point.
QsaStatus TsmHueTableFill(TsmHueTable* table, const double* J, const double* M, const double* hues, int count,
                          icColorSpaceSignature code);
// Fills the curves from six primaries (J, M, h each) with hue widths: each
// primary stands at h - width, h and h + width.
QsaStatus TsmHueTableFillFromPrimaries(TsmHueTable* table, const double (*primaries)[3], const double* widths);
