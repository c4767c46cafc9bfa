#pragma once
// A synthetic display for calculation tests: sRGB primaries, gamma 2.2
// and a white of 200 cd/m2, measured on a 5 x 5 x 5 grid of levels.
#include <string>
#include <vector>

struct SyntheticPatch {
  double rgb[3];  // 0..255
  double xyz[3];  // cd/m2
};

// The patches; whiteScale multiplies Y of every patch (X and Z stay), so
// that a white far from neutral can be made.
std::vector<SyntheticPatch> SyntheticDisplayPatches(double whiteScale = 1.0);
// Writes the device values and the measurements as two CGATS files in
// folder; count (when >= 0) keeps only the first count measurements.
void WriteSyntheticDisplayFiles(const std::vector<SyntheticPatch>& patches, const std::string& devicePath,
                                const std::string& measurementPath, int count = -1);
