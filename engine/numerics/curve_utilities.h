#pragma once
// Small operations on one-dimensional curves (an array of doubles with its
// length; a point set is a pair of arrays x, y) that the profile builders
// use while they prepare linearisation and tone curves.
#include <cstdint>

#include "colorlib/numeric/numeric_kernel.h"
#include "framework/core/status.h"

// Builds a piecewise curve through count >= 3 points (x in [0, 1], sorted
// ascending): quadratic end segments, cubic inner ones (kept free of inner
// extrema when monotonic is set), flat segments where two x are closer
// than 0.001.  Writes n >= 2 samples at k / (n - 1), each
// min(maxValue, max(value * maxValue, minValue)).  20003 for too few points
// or samples or a segment that cannot be built; 21002 without work memory.
QsaStatus QsaSampleCurveThroughPoints(int count, const double* xs, const double* ys, double* out, int n,
                                      double maxValue, double minValue, bool monotonic);

// The cubic c0 + c1 x + c2 x^2 + c3 x^3 (absolute x) through (x[0], y[0])
// and (x[1], y[1]) with slopes slope[0] and slope[1]; 20003 when x[0] = x[1].
QsaStatus QsaCubicSegment(const double* x, const double* y, const double* slope, double* coefficients,
                          bool monotonic);
// The quadratic through both points with slope s at xs; the slope is
// reduced while the vertex inside the interval leaves (0, 255).  20003 for a
// degenerate interval.
QsaStatus QsaQuadraticEndSegment(const double* x, const double* y, double xs, double s, double* coefficients);

// One 3-point smoothing pass p[i] = (1 - 2w) p[i] + w (p[i-1] + p[i+1]) over
// the inner values, in increasing order; 20003 for fewer than 3 values.
QsaStatus QsaSmoothCurve(int count, double* curve, double w);
// Keeps neighbours stepFactor x the mean step apart, then one smoothing
// pass; a falling curve is treated as the mirrored rising one.
QsaStatus QsaSpreadAndSmoothCurve(int count, double* curve, double w, double stepFactor);
// Up to 20 smoothing passes towards non-decreasing order (0 also when that
// is not reached).
QsaStatus QsaMakeCurveMonotonic(int count, double* curve);
// Clamps the curve into a band of (last - first) w / 2 around its monotonic
// version.
QsaStatus QsaLimitCurveToMonotonic(int count, double* curve, double w);
// Sorts xs ascending, ys along (ys optional).
QsaStatus QsaSortCurvePoints(int count, double* xs, double* ys);
// First value 0, last 1, the inner ones scaled alike; 20003 (curve
// unchanged) for fewer than two values or equal ends.
QsaStatus QsaNormalizeCurve(int count, double* curve);
// curve[i] = i / (count - 1) and its power; a ramp of one value is 0.
void QsaLinearRamp(int count, double* curve);
void QsaPowerRamp(int count, double* curve, double power);
// Bubble sort of [first, last] through callbacks (a positive compare swaps);
// returns first when last > first, else last.
int QsaBubbleSort(int first, int last, QsaSortCompare compare, QsaSortSwap swap, void* data, void* user);

bool QsaNearlyEqual(double a, double b);  // |a - b| < 1e-6
bool QsaIsFinite(double x);
// u8Fixed8: integer part (low 8 bits) in the high byte, the fraction scaled
// to 0..255 in the low byte; negative and non-finite input give 0.
uint16_t QsaDoubleToFixed8(double x);
