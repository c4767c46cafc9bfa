/*
 * Makes paired RGB and XYZ sets whose true curves and matrix are known, so that fits can be judged
 * against them. RGB triples pass through the power law and the matrix, receive their noise, and
 * land at the same index in both sets.
 */
#pragma once
// A synthetic display for the model tests: sRGB primaries adapted to D50,
// gamma 2.2 per channel, XYZ on the 0..100 scale, optional relative noise
// from a fixed seed.
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "colorlib/measure/meas_data.h"
#include "colorlib/numeric/numeric_kernel.h"

using SetPtr = QsaMeasDataPtr;

// The rows are X, Y and Z, the columns red, green and blue. The Y row sums to 100, so full drive
// is the white.
inline constexpr double kSrgbD50[9] = {43.60747, 38.50649, 14.30804,  //
                                       22.25045, 71.68786, 6.06169,   //
                                       1.39322,  9.71045,  71.41733};

inline void DisplayXYZ(const double* rgb, double gamma, double* xyz) {
  double linear[3];
  // Negative drive is clamped because a fractional power of a negative base is NaN; values above
  // 255 pass through.
  for (int c = 0; c < 3; ++c) linear[c] = std::pow(std::max(0.0, rgb[c]) / 255, gamma);
  QsaMatrixTimesVector(3, kSrgbD50, linear, xyz);
}

// A normal deviate from twelve uniforms: the same on every platform.
inline double Deviate(std::mt19937& random) {
  double sum = 0;
  // Each draw lies in [0, 1), so the sum has mean 6 and variance 1.
  for (int i = 0; i < 12; ++i) sum += random() / 4294967296.0;
  return sum - 6;
}

struct DisplaySets {
  SetPtr device;
  SetPtr cie;
};

inline DisplaySets MakeDisplaySets(const std::vector<std::vector<double>>& rgbs, double noise, unsigned seed,
                                   double gamma = 2.2) {
  const int n = static_cast<int>(rgbs.size());
  DisplaySets sets{SetPtr(QsaMeasDataNew(kQsaSigRGB, n, 3)), SetPtr(QsaMeasDataNew(kQsaSigXYZ, n, 3))};
  std::mt19937 random(seed);
  for (int i = 0; i < n; ++i) {
    const auto& rgb = rgbs[i];
    double device[10] = {rgb[0], rgb[1], rgb[2]}, xyz[10] = {};
    DisplayXYZ(device, gamma, xyz);
    // The noise is relative, so black stays exactly 0.
    for (int c = 0; c < 3; ++c) xyz[c] *= 1 + noise * Deviate(random);
    QsaMeasDataSetPatch(sets.device.get(), i, device);
    QsaMeasDataSetPatch(sets.cie.get(), i, xyz);
  }
  return sets;
}

// The levels^3 grid over 0..255, red slowest.
inline std::vector<std::vector<double>> GridRGB(int levels) {
  // Needs at least two levels, since a single one would divide by zero.
  std::vector<std::vector<double>> rgbs;
  for (int r = 0; r < levels; ++r)
    for (int g = 0; g < levels; ++g)
      for (int b = 0; b < levels; ++b)
        rgbs.push_back({255.0 * r / (levels - 1), 255.0 * g / (levels - 1), 255.0 * b / (levels - 1)});
  return rgbs;
}

inline std::vector<std::vector<double>> RandomRGB(int count, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::vector<double>> rgbs;
  for (int i = 0; i < count; ++i) rgbs.push_back({random() % 25501 / 100.0, random() % 25501 / 100.0, random() % 25501 / 100.0});
  return rgbs;
}
