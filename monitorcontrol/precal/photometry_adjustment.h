#pragma once
// The adjustments the calibration worker strings together: the white point
// by the gains, the black point by brightness (and biases), and the white
// luminance by contrast.  Every step traces into the open trace file.
#include <cstdint>

#include "monitorcontrol/precal/calibration_process.h"

int BrightnessStepForRatio(double ratio);
int BiasStepForRatio(double factor);
// 1 - t < ratio < 1 + t for all three.
bool IsWithinTolerance(const double* ratios, double tolerance);

bool vxscmCalibrationWhitePointCalculate(CCalibrationProcess* p, const YxyMeasurement& target, bool relative);
// False when the gains did not change (or could not be computed).
bool vxscmCalibrationWhitePointMeasureAndAdjust(CCalibrationProcess* p);
// The white point by the colour-curve control for a monitor without gains:
// ten probe points, then the value interpolated at the target temperature.
// False when the control did not change or the probe failed.
bool ProbeColorCurve(CCalibrationProcess* p);
constexpr char kColorCurveProbeLog[] = "ColorCurveProbe.txt";
bool vxscmCalibrationSetBlackPointByContrastRatio(CCalibrationProcess* p, double ratio, double tolerance);
bool vxscmCalibrationSetSpecificBlackPoint(CCalibrationProcess* p, double luminance, double tolerance);
bool vxscmCalibrationBlackPointCalculate(CCalibrationProcess* p, YxyMeasurement* black, double tolerance);
bool vxscmCalibrationApproveBlackPoint(CCalibrationProcess* p, const YxyMeasurement& black, double tolerance);
bool vxscmCalibrationBlackPointMeasureAndAdjust(CCalibrationProcess* p);
bool vxscmScaleRGBBiases(CCalibrationProcess* p, const double* factors);
bool vxscmCalibrationSetSpecificWhitePoint(CCalibrationProcess* p, double luminance);
bool vxscmCalibrationTrimLuminanceCompute(CCalibrationProcess* p, double luminance);
bool TrimLuminanceApply(CCalibrationProcess* p);
// The saturation test of monitors whose definition asks for it.
bool IsSaturated(CCalibrationProcess* p);
// Shows and measures white and a 248 grey: true when the grey lies within
// 5 % of the white, that is, the contrast drives the top levels into the
// panel's limit and they show as one.
bool TopGreysMerge(CCalibrationProcess* p);
// When the top greys merge, lowers the contrast to the highest value that
// keeps them distinct (FindMaxLumContrast) and keeps the contrast they
// merged at in contrastClippedAt (when the contrast could be lowered) and
// the white it leaves in lastWhite;
// false when nothing had to change.
bool KeepTopGreysDistinct(CCalibrationProcess* p);
bool FindMaxLumContrast(CCalibrationProcess* p, int16_t low, int16_t high, int16_t depth);

// Steps the contrast down from high to low (-1: the control's maximum and
// a tenth of it; the step 5 % of high unless depth is non-zero) measuring
// white and a 248 grey, and sets the contrast where the compression of the
// grey stops changing.  False without three probe points or on a failed
// measurement or a stop.
bool vxscmCalibrationSetOptimumContrast(CCalibrationProcess* p, int16_t low, int16_t high, int16_t depth, int16_t step);

// A control value from a computed one: false for a value that is not
// finite or lies outside 0..32767.
bool ToControlValue(double value, int16_t* out);
