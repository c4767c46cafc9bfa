#pragma once
// Three tone curves of an RGB device fitted to a measured chart: the
// grey-axis method (grey_axis_curves.h), the smooth method (local power
// fits of linear against device values, then completion, monotone and
// smoothing steps) or the scatter method (the sorted scatter of device
// against linear values), optionally resampled as a cubic spline.
#include "colorlib/adapt/channel_curves.h"
#include "colorlib/measure/meas_data.h"

// The method and its switches.  greyAxis chooses the grey-axis method
// (withModel, extrapolate), else smooth != 0 the smooth method (and is its
// matrix-fit mode), else the scatter method.
struct QsaCurveFitOptions {
  bool greyAxis = false;
  bool resample = false;
  bool withModel = false;
  bool extrapolate = false;
  int smooth = 0;
  bool tailExtrapolation = false;
  bool commonCurve = false;
  bool srgbLike = false;
  bool darkBlend = false;
};

// Fills curves with kind 1, 3 channels of n points (51 for the smooth
// method and the grey-axis method without resampling, 11 otherwise) at x_j = (j / (n - 1))^spacingExponent; every
// method computes its values at those same positions.  With resample and a
// spacing exponent of 1 the 11 points become 51 spline samples.  matrix
// (optional) replaces the fitted device matrix of the smooth method.
// 20003 for a null record or set, else the method's status.
QsaStatus QsaFitChannelCurves(QsaChannelCurveRec* curves, QsaMeasData* deviceSet, QsaMeasData* cieSet,
                              double spacingExponent, const QsaCurveFitOptions& options, const double* matrix);

// The smooth method at the n positions given (ascending on 0..1).  20003
// null sets, 20719 sets of different sizes, 21002 without work memory.
QsaStatus QsaFitSmoothChannelCurves(QsaMeasData* deviceSet, QsaMeasData* cieSet, int n, const double* positions,
                                    double* red, double* green, double* blue, const QsaCurveFitOptions& options,
                                    const double* matrix);
// The scatter method at the n positions given; null curves are skipped.
QsaStatus QsaFitScatterChannelCurves(QsaMeasData* deviceSet, QsaMeasData* cieSet, int n, const double* positions,
                                     double* red, double* green, double* blue);

// The clean-up of a fitted curve: limited to and made monotonic, smoothed
// and, with normalise, stretched onto 0..1; the first failure's status.
QsaStatus QsaCleanFittedCurve(int n, double* curve, bool normalise);

// Spline resampling at 0, 0.02, .. 1; the record is unchanged on failure.
QsaStatus QsaResampleChannelCurves(QsaChannelCurveRec* curves);

// Replaces values[k + 1 .. count - 1] by the quadratic through values[k]
// with the mean slope of the last (up to ten) entries there and slope 1 at
// the end.  Nothing changes for k < 1 or k >= count - 1.
void QsaExtrapolateCurveTail(double* values, int count, int k);

// A weighted local fit y = c0 x^power + c1 + c2 x of the max(6, count / 4)
// table points nearest to `at` (table sorted by x), answered at `at`; the
// linear lookup when the fit fails.
double QsaLocalPowerFit(int count, const double* x, const double* y, double at, double power, const double* weights,
                        bool wide);

// The mean of the rising upper and lower envelopes; with step > 0 each
// entry rises at least step / (count - 1) above the previous one, capped
// at the last.
QsaStatus QsaMonotoneCurveWithStep(int count, double step, double* values);

// The mean of three interpolating splines through (0, 0), (1, 1) and
// entries at shifted knots.
QsaStatus QsaSmoothCurveBySplines(int count, double* values);
