#pragma once
// Charts printed on the simulated offset press (outside/press) and seen by
// devices of physics of their own: a light, three channels' spectral
// sensitivities that are no mix of the eye's colour matching functions, a
// balance of the channels on a white, flare, the device's own mixing of
// its channels and its tone curve.  The scanner here scans with a white LED
// lamp (blue emitter and phosphor, no ultraviolet, so the paper's
// brightener stays dark), its white calibration strip, flare and an 8-bit
// gamma curve; the camera of press_photograph.h photographs the camera
// chart.  References are what a spectrophotometer reads under D50 with its
// ultraviolet.  Colours beside a chart, printed on the same press and seen
// the same way, judge the profile made of the chart.
#include <array>
#include <memory>
#include <vector>

#include "imaging/views/tests/synthetic_scan.h"
#include "outside/press/press_model.h"

namespace press_scan {

using Inks = std::array<double, 4>;  // C, M, Y, K (0..100)

constexpr int kStrips = 14, kStrip = 10, kPatches = kStrips * kStrip;

// A bell curve over the wavelength (nm), 1 at its centre: the shape of
// the devices' lamps and filters.
double Gauss(double nm, double centre, double sigma);

// A device that sees printed sheets.
struct Sensor {
  double (*light)(double nm);                  // the light's spectral power
  double (*sensitivity)(int channel, double nm);
  double uvShare;                              // the light's ultraviolet against the measuring light's
  PressSpectrum (*white)(double uvShare);      // what the channels are balanced on
  double whiteLevel;                           // what that white reads in every channel (full scale 1)
  double flare;                                // share of the full scale that stray light adds everywhere
  double mix[9];                               // the device's mixing of its balanced channels (rows add up to 1)
  double (*encode)(double linear);             // its tone curve, 0..1 onto 0..1
  double fullScale;                            // the code value of full scale
};

// The scanner of the scanner road.
extern const Sensor kScanner;
// The unprinted paper.
PressSpectrum Paper(double uvShare);

// The chart's patches, strip after strip: the paper, a grey ramp in black
// ink, three-colour greys, the C, M and Y cube at four levels, and seeded
// mixtures of all four inks up to 300 % ink.
std::vector<Inks> ChartInks();
// Seeded mixtures beside the chart, none of them on it.
std::vector<Inks> TestInks(int count);

// The device's code values (as real numbers, before rounding) of the
// printed colour, lit by `exposure` times the light it is balanced under.
void SensedRgb(const Sensor& sensor, const Inks& inks, double exposure, double rgb[3]);
// The scanner's code values of the printed colour.
void ScannedRgb(const Inks& inks, double rgb[3]);
// XYZ (D50, perfect diffuser Y = 100) of the printed colour.
void ReferenceXyz(const Inks& inks, double xyz[3]);

// The chart scanned: strips down the scan's columns through the chart's
// perspective, a code value of noise.
std::unique_ptr<THandlePict> ScanOfChart(const SyntheticChart& chart, int width, int height);
// The chart's CIELAB references as the scanner wizard loads them (rows of
// a strip); false when the file cannot be written.
bool WriteReference(const char* path);

// "r g b X Y Z" lines for the independent checks: code values (0..255)
// and D50 XYZ (Y = 100).
using ScanLine = std::array<double, 6>;
// The line of a printed colour seen by the device: its code values and
// its reference.
ScanLine SensedLine(const Sensor& sensor, const Inks& inks, double exposure);
// False when the file cannot be written.
bool WriteScanLines(const std::vector<ScanLine>& lines, const char* path);
// The scanner's lines of the colours.
bool WriteScans(const std::vector<Inks>& inks, const char* path);

}  // namespace press_scan
