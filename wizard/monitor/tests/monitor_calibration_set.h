#pragma once
// A plausible set of calibration measurements: sRGB-like primaries and
// greys along gamma 2.2 from a black of 0.5 to a white of 120 cd/m2.
#include <cmath>

#include "wizard/monitor/vx_monitor_wizard_data.h"

inline void FillCalibrationSet(VxCalibrationSet* set) {
  const double primaries[3][3] = {{49.4, 25.5, 2.3}, {43.0, 85.8, 14.3}, {21.6, 8.7, 114.0}};
  const double white[3] = {114.05, 120.0, 130.67};
  for (int p = 0; p < 3; ++p)
    for (int i = 0; i < 3; ++i) (*set)[p].value[i] = primaries[p][i];
  for (int g = 0; g <= 10; ++g) {
    const double t = 0.5 / 120.0 + (1.0 - 0.5 / 120.0) * std::pow(g / 10.0, 2.2);
    for (int i = 0; i < 3; ++i) (*set)[3 + g].value[i] = white[i] * t;
  }
}
