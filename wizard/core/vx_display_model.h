#pragma once
// Building and reading the display model of the monitor calibration: tone
// curves from gammas or from a measured grey ramp, the matrices from the
// measured primaries, and the conversions between device values (0..255),
// linear light and XYZ.  A grey ramp from a measured display, primaries
// from its full red, green and blue.
#include <cstdint>

#include "framework/core/status.h"
#include "framework/platform/display_model.h"

// Piecewise-linear lookup in the table (xs, ys) of n points: 0 below 0,
// the line through the origin below xs[0], v^power x xs[n-1] above
// xs[n-1]; inside, the bracketing interval (or the whole table when the
// points give none).
double QsaLookupToneCurve(int32_t n, const double* xs, const double* ys, double power, double v);

// level[i] = i / 100 and each curve level^gamma.
void BuildToneCurves(DisplayModel* model, double gammaRed, double gammaGreen, double gammaBlue);
// rgbToXyz has the primaries' XYZ / 100 as columns, xyzToRgb its inverse;
// 20104 when the primaries give no inverse.
QsaStatus SetPrimaries(DisplayModel* model, const double red[3], const double green[3], const double blue[3]);
// Tone curves fitted to 3 to 64 grey steps (XYZ, black first, white last)
// through local exponents and their residuals; needs the primaries set.
void FitToneCurves(DisplayModel* model, int32_t n, const double (*greys)[3]);
// True when the n grey steps (XYZ, black first, white last) show the
// display clipping its lightest levels: the step below the white within 2 %
// of the white's luminance (the black taken off), where a panel's own
// response is a tenth or more short of it.
bool GreysClip(int32_t n, const double (*greys)[3]);
// ln(curve[50]) / ln(0.5) per channel; each output optional.
void GetGammas(const DisplayModel& model, double* red, double* green, double* blue);

// Linear light 0..1 of device values 0..255.
void LinearFromDevice(const DisplayModel& model, const double device[3], double linear[3]);
// Device values 0..255 of linear light 0..1.
void DeviceFromLinear(const DisplayModel& model, const double linear[3], double device[3]);
// The same for linear light on the 0..255 scale.
void DeviceFromScaledLinear(const DisplayModel& model, const double scaled[3], double device[3]);
void DeviceFromXYZ(const DisplayModel& model, const double xyz[3], double device[3]);
// The colour's linear light scaled so that its largest channel is fraction.
void DeviceFromXYZScaled(const DisplayModel& model, const double xyz[3], double fraction, double device[3]);
// XYZ (white Y about 100) of device values; nothing for a null output.
void XYZFromDevice(const DisplayModel& model, const double device[3], double* xyz);

// Three primaries as rows, for the monitor adjustment pages.
struct MonitorPrimaries {
  double rows[3][3];

  void SetPrimary(int32_t row, const double xyz[3]);
  // (M^T)^-1 x XYZ with M the rows; (-1, -1, -1) when M has no inverse.
  void LinearRGBFromXYZ(const double xyz[3], double rgb[3]) const;
};
