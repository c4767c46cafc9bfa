#pragma once
// A synthetic display for calculation tests: sRGB primaries, gamma 2.2
// (or sRGB's own tone curve, a short straight line into a power of 2.4)
// and a white of 200 cd/m2, measured on a 5 x 5 x 5 grid of levels.
#include <string>
#include <vector>

struct SyntheticPatch {
  double rgb[3];  // 0..255
  double xyz[3];  // cd/m2
};

enum class DisplayTone { kGamma22, kSrgb };

// A channel's light 0..1 at its level 0..1.
double SyntheticDisplayTone(DisplayTone tone, double level);

// The patches; whiteScale multiplies Y of every patch (X and Z stay), so
// that a white far from neutral can be made.
std::vector<SyntheticPatch> SyntheticDisplayPatches(double whiteScale = 1.0, DisplayTone tone = DisplayTone::kGamma22);
// A projector whose channels do not add up: drive leaking between the
// channels, a gain-offset-gamma curve per channel, a white segment that
// adds light where all three are on, and a black level.  XYZ in cd/m2 of
// RGB 0..255.
void SyntheticProjectorXYZ(const double rgb[3], double xyz[3]);
// The projector measured on the 5 x 5 x 5 grid.
std::vector<SyntheticPatch> SyntheticProjectorPatches();

// Writes the device values and the measurements as two CGATS files in
// folder; count (when >= 0) keeps only the first count measurements.
void WriteSyntheticDisplayFiles(const std::vector<SyntheticPatch>& patches, const std::string& devicePath,
                                const std::string& measurementPath, int count = -1);
