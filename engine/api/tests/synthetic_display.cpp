/*
 * Simulates the measurement of a display and of a projector and writes the results as CGATS text
 * files. Both patch lists step through the same five levels per channel, blue fastest, which gives
 * 125 patches. Device values from 0 to 255 become linear light through a tone curve and then XYZ
 * through the sRGB matrix; the projector adds crosstalk, a white segment and a black level. The
 * writer takes either list and keeps device values and measurements in separate files that share
 * their sample numbers.
 */
#include "engine/api/tests/synthetic_display.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Linear sRGB to XYZ (D65 white, Y = 1).
constexpr double kSrgbToXyz[9] = {0.4124, 0.3576, 0.1805, 0.2126, 0.7152, 0.0722, 0.0193, 0.1192, 0.9505};
constexpr double kLevels[5] = {0, 64, 128, 191, 255};
// The Y of full white: the middle row of the matrix adds up to 1, so white comes to 200 before
// whiteScale.
constexpr double kLuminance = 200;

}  // namespace

double SyntheticDisplayTone(DisplayTone tone, double level) {
  if (tone == DisplayTone::kGamma22) return std::pow(level, 2.2);
  return level <= 0.04045 ? level / 12.92 : std::pow((level + 0.055) / 1.055, 2.4);
}

std::vector<SyntheticPatch> SyntheticDisplayPatches(double whiteScale, DisplayTone tone) {
  std::vector<SyntheticPatch> patches;
  for (double r : kLevels)
    for (double g : kLevels)
      for (double b : kLevels) {
        // The empty braces set xyz to zero, which the sums below rely on.
        SyntheticPatch p{{r, g, b}, {}};
        for (int row = 0; row < 3; ++row)
          for (int c = 0; c < 3; ++c) p.xyz[row] += kLuminance * kSrgbToXyz[row * 3 + c] * SyntheticDisplayTone(tone, p.rgb[c] / 255);
        // Only Y is scaled, and in every patch, so the colours shift as well as the brightness:
        // with 0.98 white falls from 200 to 196 while X and Z stay.
        p.xyz[1] *= whiteScale;
        patches.push_back(p);
      }
  return patches;
}

void SyntheticProjectorXYZ(const double rgb[3], double xyz[3]) {
  // Each row adds up to 1, so equal inputs give equal drives: crosstalk changes colours but leaves
  // greys and white alone.
  constexpr double kLeak[9] = {0.93, 0.05, 0.02, 0.04, 0.92, 0.04, 0.02, 0.06, 0.92};
  constexpr double kCurves[3][2] = {{0.06, 2.1}, {0.03, 2.4}, {0.09, 1.9}};
  constexpr double kSegment[3] = {26, 28, 30}, kBlack[3] = {0.25, 0.26, 0.35};
  double linear[3];
  for (int c = 0; c < 3; ++c) {
    const double drive = (kLeak[3 * c] * rgb[0] + kLeak[3 * c + 1] * rgb[1] + kLeak[3 * c + 2] * rgb[2]) / 255;
    // The offset lifts the darks and is divided out at the top: drive 1 gives exactly 1, while
    // drive 0 leaves 0.06 / 1.06 in red before the power. The clamp keeps a negative base, which
    // would give NaN, away from pow.
    linear[c] = std::pow(std::max(0.0, (drive + kCurves[c][0]) / (1 + kCurves[c][0])), kCurves[c][1]);
  }
  // The segment follows the weakest channel, so it lights greys far more than pure colours, and
  // white is brighter than its primaries together. White has Y = 0.26 + 28 + 100 = 128.26.
  const double segment = std::pow(std::min({linear[0], linear[1], linear[2]}), 1.2);
  for (int row = 0; row < 3; ++row) {
    xyz[row] = kBlack[row] + kSegment[row] * segment;
    for (int c = 0; c < 3; ++c) xyz[row] += 100 * kSrgbToXyz[row * 3 + c] * linear[c];
  }
}

std::vector<SyntheticPatch> SyntheticProjectorPatches() {
  std::vector<SyntheticPatch> patches;
  for (double r : kLevels)
    for (double g : kLevels)
      for (double b : kLevels) {
        SyntheticPatch p{{r, g, b}, {}};
        SyntheticProjectorXYZ(p.rgb, p.xyz);
        patches.push_back(p);
      }
  return patches;
}

void WriteSyntheticDisplayFiles(const std::vector<SyntheticPatch>& patches, const std::string& devicePath,
                                const std::string& measurementPath, int count) {
  // A negative count writes all measurements. A smaller one cuts only the measurement file: with
  // 100 of 125 patches the device file still lists 125, which makes a mismatched pair.
  const int n = count >= 0 ? count : static_cast<int>(patches.size());
  FILE* device = std::fopen(devicePath.c_str(), "w");
  FILE* measured = std::fopen(measurementPath.c_str(), "w");
  std::fprintf(device, "CGATS.17\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R RGB_G RGB_B\nEND_DATA_FORMAT\n"
                       "NUMBER_OF_SETS %d\nBEGIN_DATA\n", static_cast<int>(patches.size()));
  std::fprintf(measured, "CGATS.17\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID XYZ_X XYZ_Y XYZ_Z\n"
                         "END_DATA_FORMAT\nNUMBER_OF_SETS %d\nBEGIN_DATA\n", n);
  for (size_t i = 0; i < patches.size(); ++i) {
    const SyntheticPatch& p = patches[i];
    std::fprintf(device, "%zu %.0f %.0f %.0f\n", i + 1, p.rgb[0], p.rgb[1], p.rgb[2]);
    if (static_cast<int>(i) < n) std::fprintf(measured, "%zu %.6f %.6f %.6f\n", i + 1, p.xyz[0], p.xyz[1], p.xyz[2]);
  }
  std::fprintf(device, "END_DATA\n");
  std::fprintf(measured, "END_DATA\n");
  std::fclose(device);
  std::fclose(measured);
}
