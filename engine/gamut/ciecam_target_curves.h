#pragma once
// The target cusp of the CIECAM02 mapping per hue: its lightness (the
// reference cusp corrected towards the device primaries, or the smoothed
// device cusp), its colourfulness (the smoothed device cusp raised through
// the peaks of the primaries), and the inverse of the mapped hue.
#include "colorlib/measure/meas_data.h"
#include "engine/gamut/ciecam_hue_shift.h"
#include "engine/numerics/smoothing_spline.h"

// Smooths one period of n samples spaced `spacing` apart until the
// spline's slopes stay within slopeLimit and its curvatures within
// curvatureLimit (per unit of input), bisecting the smoothing value over
// at most 25 trials; the curve's inputs run over (n - 1) * spacing (the
// last sample repeats the first).  *lambda
// (optional) receives the smoothing value of the result.
QsaStatus TsmFitSmoothPeriodic(const double* samples, int n, double spacing, double slopeLimit,
                               double curvatureLimit, smoothingSpline1D* out, double* lambda = nullptr);

// Target cusp lightness from the primaries: the reference cusp plus the
// rate-limited lightness differences of the device primaries.
QsaStatus TsmPrimaryLightnessCorrection(const TsmCiecamParameters& p, const TsmHuePrimaries& primaries,
                                        const TsmHueTable& reference, TsmHueTable* target);
// Target cusp lightness without primaries: the smoothed cusp lightness of
// source pulled through the corner patches (converted in place to their
// polar form).
QsaStatus TsmCornerLightnessCorrection(const TsmCiecamParameters& p, const TsmHueTable& source,
                                       QsaMeasData* cornerSet, TsmHueTable* target);
// Target cusp colourfulness; deviceCurve and upperCurve receive the
// smoothed device cusp and that raised through the peaking primaries.
QsaStatus TsmBuildColourfulnessCurves(const TsmHueTable& device, const TsmHuePrimaries& primaries,
                                      TsmHueTable* target, smoothingSpline1D* deviceCurve,
                                      splineLookupTable1D* upperCurve);
// The hue whose mapped hue (target's hue column) is y, as a curve of y.
QsaStatus TsmBuildInverseHueCurve(const TsmHueTable& target, splineLookupTable1D* inverse);
