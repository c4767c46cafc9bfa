#pragma once
// A chart printed on the simulated offset press and scanned by a scanner of
// physics of its own: a white LED lamp (blue emitter and phosphor, no
// ultraviolet, so the paper's brightener stays dark), three colour filters
// that are no mix of the eye's colour matching functions, a white
// calibration on the scanner's own white strip, flare and an 8-bit tone
// curve.  The chart's references are what a spectrophotometer reads under
// D50 with its ultraviolet.  Colours beside the chart, printed on the same
// press and scanned the same way, judge the profile made of the chart.
#include <array>
#include <memory>
#include <vector>

#include "imaging/views/tests/synthetic_scan.h"

namespace press_scan {

using Inks = std::array<double, 4>;  // C, M, Y, K (0..100)

constexpr int kStrips = 14, kStrip = 10, kPatches = kStrips * kStrip;

// The chart's patches, strip after strip: the paper, a grey ramp in black
// ink, three-colour greys, the C, M and Y cube at four levels, and seeded
// mixtures of all four inks up to 300 % ink.
std::vector<Inks> ChartInks();
// Seeded mixtures beside the chart, none of them on it.
std::vector<Inks> TestInks(int count);

// The scanner's 8-bit code values (as real numbers, before rounding) of the
// printed colour.
void ScannedRgb(const Inks& inks, double rgb[3]);
// XYZ (D50, perfect diffuser Y = 100) of the printed colour.
void ReferenceXyz(const Inks& inks, double xyz[3]);

// The chart scanned: strips down the scan's columns through the chart's
// perspective, a code value of noise.
std::unique_ptr<THandlePict> ScanOfChart(const SyntheticChart& chart, int width, int height);
// The chart's CIELAB references as the scanner wizard loads them (rows of
// a strip); false when the file cannot be written.
bool WriteReference(const char* path);
// "r g b X Y Z" a line (code values, reference XYZ) of each colour, for
// the independent check; false when the file cannot be written.
bool WriteScans(const std::vector<Inks>& inks, const char* path);

}  // namespace press_scan
