#pragma once
// The needles of the adjustment pages: how far the display's own contrast,
// brightness, white point and backlight are from where they should be, as
// values of -1..1 for the indicator, and the brightness page's guess of
// the control's position, which moves by a halving step at each reading.
#include <cstdint>

#include "framework/core/status.h"

struct DisplayModel;

// Contrast: c = 1 - (white L* - black L*) x 0.5 (at least 0), e = darkest
// black L* - black L* - 0.5 (at least 0), needle c - 0.1 e in -1..1.
double VxContrastNeedle(double whiteL, double darkestBlackL, double blackL);

// The brightness control's position guess (0..100) and its step.
struct VxBrightnessGuess {
  float position = 0.0f;
  float step = 50.0f;
};
// Needle of the dimmed black's XYZ distance d to the darkest black so far:
// x = 4d - 1, 1.2 x below 0, else 0.3 x, in -1..1.  A needle below 0 moves
// the position up by the step (at most 100), else down (at least 0); then
// a step above 2 is halved.
double VxBrightnessNeedle(double distance);
void VxAdvanceBrightnessGuess(double needle, VxBrightnessGuess* guess);

// The white point page's indicator kind: RGB gains 2 (LCD), 6 or 7 (with
// a luminance target); presets 3, 8 or 9 likewise.
int32_t VxWhitePointIndicatorKind(bool presets, bool lcd, bool luminanceTarget);

// LCD backlight needle: (reachable luminance - target) x 0.05.
double VxLuminanceNeedle(double luminance, double target);

// The white point page's reading of a white.
struct VxWhitePointReading {
  double deviation[3] = {};   // red, green, blue needles
  int32_t measuredKelvin = 0;
  double reachableLuminance = 0.0;  // at the target white
};
// m is the measured white (absolute XYZ), target the target white.  The
// deviations compare both as linear RGB of the model, x 0.1: scaled to
// Y = 100 both, or, with a luminance target on a display that is not an
// LCD, m absolute against the target scaled to the target luminance.
QsaStatus VxReadWhitePoint(const DisplayModel& model, const double m[3], const double target[3],
                           bool absolute, double targetLuminance, VxWhitePointReading* out);
