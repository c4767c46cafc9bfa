#pragma once
// A display seen through a spectral instrument, for the positioning
// tests: a dark floor plus three primaries with cross-talk, each driven
// with (value / 255) ^ exponent.
#include <cmath>
#include <vector>

#include "wizard/core/vx_positioning_model.h"

struct SimulatedDisplay {
  double exponent = 2.2;
  std::vector<double> Spectrum(double r, double g, double b) const {
    const double drive[3] = {r, g, b};
    const int peaks[3] = {30, 15, 5};
    std::vector<double> s(kPositioningBands, 0.4);
    for (int c = 0; c < 3; ++c) {
      const double level = std::pow(drive[c] / 255, exponent);
      for (int band = 0; band < kPositioningBands; ++band)
        s[band] += level * 80 * std::exp(-std::pow((band - peaks[c]) / 4.0, 2));
    }
    return s;
  }
};
