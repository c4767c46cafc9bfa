/*
 * Fits three tone curves to paired device and colour patches, at positions given by the caller or
 * laid down by QsaFitChannelCurves. That entry point prepares the record, hands its arrays to one
 * of three methods and may resample the result. The smooth path takes gammas and a matrix from a
 * model fit, builds a weighted table per channel, fits it locally at each position, then either
 * extrapolates the tails or completes and finishes the curves. The scatter path interpolates its
 * sorted tables and cleans the result. Tables must be in ascending x before a local fit or lookup.
 */
#include "engine/models/channel_curve_fitting.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/tristimulus.h"
#include "engine/models/grey_axis_curves.h"
#include "engine/models/polynomial_model.h"
#include "engine/models/tone_curve_estimation.h"
#include "engine/numerics/curve_utilities.h"
#include "engine/numerics/least_squares.h"
#include "engine/numerics/work_memory.h"

namespace {

constexpr int kSmoothPoints = 51;
constexpr int kPlainPoints = 11;
constexpr int kResamplePoints = 51;
// Sizes the stack arrays of the spline code. CompleteBySpline needs at most 2 * 15 + 2 = 32 knots
// and QsaSmoothCurveBySplines stops at 32, so raising either limit means raising this one.
constexpr int kMaxSplineKnots = 33;
// Slope of the straight dark segment of the sRGB curve, about 0.0774.
constexpr double kSrgbStep = 1 / 12.92;

// Sorts the table by x, moving y and w (optional) along.
void SortTable(int count, double* x, double* y, double* w) {
  QsaWorkArray<int> order(count);
  QsaWorkArray<double> copy(3 * count);
  if (!order || !copy) return;
  std::iota(order.get(), order.get() + count, 0);
  // Sorting indexes lets one order move all the arrays alike. Being stable, it keeps an appended
  // end point behind measured patches with the same x.
  std::stable_sort(order.get(), order.get() + count, [x](int a, int b) { return x[a] < x[b]; });
  double* arrays[3] = {x, y, w};
  for (int a = 0; a < 3; ++a) {
    if (!arrays[a]) continue;
    for (int i = 0; i < count; ++i) copy[i] = arrays[a][order[i]];
    QsaVectorCopy(count, copy.get(), arrays[a]);
  }
}

// An interpolating natural spline through count knots, evaluated at m
// positions into out.
QsaStatus SplineThrough(int count, const double* x, const double* y, int m, const double* at, double* out) {
  if (count < 2 || count > kMaxSplineKnots) return kQsaBadSize;
  double a[kMaxSplineKnots], b[kMaxSplineKnots], c[kMaxSplineKnots], d[kMaxSplineKnots];
  // The two zeros are the second derivatives at the ends, which makes the spline natural. Setup
  // and evaluation both take count - 1, not the number of knots.
  QsaStatus status = QsaSplineSetup(count - 1, x, y, 0, 0, kQsaSplineSecondDerivative, a, b, c, d);
  for (int j = 0; status == kQsaOk && j < m; ++j) status = QsaSplineEvaluate(count - 1, x, a, b, c, d, at[j], &out[j]);
  return status;
}

// Per channel: the (device, linear, weight) table of the smooth method.
struct SmoothTables {
  int size = 0;
  QsaWorkArray<double> x, y, w;
  // Two rows are added for the end points. Channels lie one after another: 100 patches give blocks
  // of 102 rows, and channel 2 starts at 204. size must stay declared before the arrays, whose
  // lengths are computed from it.
  explicit SmoothTables(int count) : size(count + 2), x(3 * size), y(3 * size), w(3 * size) {}
  bool Valid() const { return x && y && w; }
  double* X(int c) { return x.get() + c * size; }
  double* Y(int c) { return y.get() + c * size; }
  double* W(int c) { return w.get() + c * size; }
};

QsaStatus FillSmoothTables(QsaMeasData* deviceSet, QsaMeasData* cieSet, const double* inverse, bool srgbLike,
                           SmoothTables& t) {
  const int count = t.size - 2;
  for (int i = 0; i < count; ++i) {
    double device[kQsaColorValues], cie[kQsaColorValues], xyz[3], linear[3], lab[3];
    QsaStatus status = QsaMeasDataGetPatch(deviceSet, i, device);
    if (status == kQsaOk) status = QsaMeasDataGetPatch(cieSet, i, cie);
    if (status == kQsaOk) status = QsaColorConvertTristimulus(QsaMeasDataGetColorSpace(cieSet), cie, kQsaSigXYZ, xyz);
    if (status != kQsaOk) return status;
    QsaVectorDiv(3, xyz, QsaD50White, xyz);
    QsaMatrixTimesVector(3, inverse, xyz, linear);
    QsaColorConvertTristimulusImpl(kQsaSigXYZ, linear, kQsaSigLab, lab);
    // The linear triple was converted as if it were XYZ, and the weight falls with its squared a,
    // b distance from zero: 1 at distance 0, 1/101 at 1 and 1/10001 at 10. Patches near that axis
    // therefore dominate the local fits.
    const double weight = 1 / (100 * (lab[1] * lab[1] + lab[2] * lab[2]) + 1);
    for (int c = 0; c < 3; ++c) {
      t.X(c)[i] = std::max(0.0, device[c] / 255);
      t.Y(c)[i] = linear[c];
      t.W(c)[i] = weight;
    }
  }
  for (int c = 0; c < 3; ++c) {
    // The end points join every channel before sorting. Black pulls ten times harder for an
    // sRGB-like device; white hardly pulls there and not at all otherwise, though its row still
    // takes part in the linear fallback.
    t.X(c)[count] = 0, t.Y(c)[count] = 0, t.W(c)[count] = srgbLike ? 1.0 : 0.1;
    t.X(c)[count + 1] = 1, t.Y(c)[count + 1] = 1, t.W(c)[count + 1] = srgbLike ? 0.0001 : 0;
    SortTable(t.size, t.X(c), t.Y(c), t.W(c));
  }
  return kQsaOk;
}

// 1 + the last j (j < limit) whose position passes the test, 1 when none.
template <typename Test>
int LastPositionAfter(int limit, const double* positions, Test test) {
  // For positions 0, 0.1, 0.2 and so on and a smallest device value of 0.15, the last pass is j =
  // 1 and the result 2, the first position inside the data. The floor of 1 keeps entry 0 out of
  // the reliable range.
  int last = 0;
  for (int j = 0; j < limit; ++j)
    if (test(positions[j])) last = j + 1;
  return last == 0 ? 1 : last;
}

// Replaces the entries outside lo..hi by a spline through samples of the
// reliable part and the two ends.
QsaStatus CompleteBySpline(int n, const double* positions, int lo, int hi, double* curve) {
  // The last entry is thereby always taken from the spline and never kept from the local fit.
  hi = std::min(hi, n - 2);
  double xs[kMaxSplineKnots], ys[kMaxSplineKnots];
  int k = 0;
  // Samples are taken inwards from both ends without meeting: lo = 3 and hi = 9 give 3 pairs,
  // entries 9, 8, 7 and 3, 4, 5. With no pair left, only (0, 0) and (1, 1) remain and the spline
  // is a straight line.
  const int pairs = std::min((hi - lo + 1) / 2, 15);
  for (int p = 0; p < pairs; ++p) {
    xs[k] = positions[hi - p], ys[k++] = curve[hi - p];
    xs[k] = positions[lo + p], ys[k++] = curve[lo + p];
  }
  xs[k] = 0, ys[k++] = 0;
  xs[k] = 1, ys[k++] = 1;
  // The knots were gathered alternately from the two ends, and the spline needs them ascending.
  SortTable(k, xs, ys, nullptr);
  for (int j = 0; j < n; ++j) {
    if (j >= lo && j <= hi) continue;
    const QsaStatus status = SplineThrough(k, xs, ys, 1, &positions[j], &curve[j]);
    if (status != kQsaOk) return status;
  }
  return kQsaOk;
}

void BlendDarkEnd(int n, const double* positions, const double* gammas, double* curves[3]) {
  const double g = (2 * gammas[1] + gammas[0] + gammas[2]) / 4;
  for (int j = 0; j < n; ++j) {
    const double b = positions[j];
    // The exponent grows with the position: for g = 2.2 it is 1.76 at 0, 2.2 at 0.5 and 2.64 at 1.
    const double power = std::pow(b, g * (std::fabs(g - 1) * (b - 0.5) / 3 + 1));
    // The share of the power curve is 1 where green is 0, about 0.15 at 0.1 and about a millionth
    // at 1. It is computed before the inner loop, which overwrites green.
    const double blend = 1 / std::pow(curves[1][j] + 1, 20);
    for (int c = 0; c < 3; ++c) curves[c][j] = blend * power + (1 - blend) * curves[c][j];
  }
}

void BendUpperHalf(int n, const double* positions, double gamma, double* curve) {
  // With n = 51 the bend starts at entry 25 with t = 0 and reaches t = 1 at entry 50. n must be at
  // least 3, or the divisor below is zero. A gamma above 2.2 counts half its excess, so 2.6 gives
  // 2.4.
  const int half = n / 2;
  const double exponent = (std::min(gamma, 2.2) + gamma) / 2;
  for (int j = half; j < n; ++j) {
    const double t = static_cast<double>(j - half) / (n - half - 1);
    curve[j] = t * std::pow(positions[j], exponent) + (1 - t) * curve[j];
  }
}

// Steps 6 to 9 of the smooth method on curves completed without failure.
QsaStatus FinishSmoothCurves(int n, const double* positions, const double* gammas, const QsaCurveFitOptions& o,
                             double* curves[3]) {
  for (int c = 0; c < 3; ++c) {
    QsaStatus status = QsaMonotoneCurveWithStep(n, o.srgbLike ? kSrgbStep : 0, curves[c]);
    if (status == kQsaOk && o.srgbLike) status = QsaSmoothCurveBySplines(n, curves[c]);
    if (status != kQsaOk) return status;
  }
  // The blend and the bend come after the monotone and smoothing steps, so their result is not
  // smoothed again; averaging the channels follows both.
  if (o.darkBlend) BlendDarkEnd(n, positions, gammas, curves);
  for (int c = 0; c < 3; ++c) BendUpperHalf(n, positions, gammas[c], curves[c]);
  for (int j = 0; o.commonCurve && j < n; ++j) {
    const double common = (2 * curves[1][j] + curves[0][j] + curves[2][j]) / 4;
    for (int c = 0; c < 3; ++c) curves[c][j] = common;
  }
  // Pins the end exactly, even if the last position given is not 1.
  for (int c = 0; c < 3; ++c) curves[c][n - 1] = 1;
  return kQsaOk;
}

void ExtrapolateTails(int n, const int* hi, double* curves[3]) {
  for (int c = 0; c < 3; ++c) QsaExtrapolateCurveTail(curves[c], n, hi[c]);
  // Taken after all three tails are drawn, so extrapolated channels end at one common value. Ends
  // of 0.97, 1.02 and 0.99 make it 1.02, which the cap brings to 1; a channel whose data reach the
  // end keeps its own value, capped alike.
  const double top = std::max({curves[0][n - 1], curves[1][n - 1], curves[2][n - 1]});
  for (int c = 0; c < 3; ++c) {
    if (hi[c] < n - 1) curves[c][n - 1] = top;
    curves[c][n - 1] = std::min(curves[c][n - 1], 1.0);
  }
}

QsaStatus SmoothCurvesFromTables(SmoothTables& t, int n, const double* positions, const double* gammas,
                                 const QsaCurveFitOptions& o, double* curves[3]) {
  int lo[3], hi[3];
  for (int c = 0; c < 3; ++c) {
    for (int j = 0; j < n; ++j)
      curves[c][j] = QsaLocalPowerFit(t.size, t.X(c), t.Y(c), positions[j], gammas[c], t.W(c), o.srgbLike);
    // For device values within 0..1 the added end points occupy the outer rows, so these are the
    // extremes of the measured patches.
    const double smallest = t.X(c)[1], largest = t.X(c)[t.size - 2];
    lo[c] = LastPositionAfter(n, positions, [smallest](double p) { return p < smallest; });
    // hi is one position past the last covered one: with steps of 0.1 and a largest value of 0.55
    // it is 6, at 0.6. Stopping at n - 1 keeps it a valid index.
    hi[c] = LastPositionAfter(n - 1, positions, [largest](double p) { return p <= largest; });
  }
  // This way out skips completion and finishing, so the dark blend, common curve and monotone
  // steps have no effect with it.
  if (o.tailExtrapolation) {
    ExtrapolateTails(n, hi, curves);
    return kQsaOk;
  }
  for (int c = 0; c < 3; ++c) {
    const QsaStatus status = CompleteBySpline(n, positions, lo[c], hi[c], curves[c]);
    if (status != kQsaOk) return status;
  }
  return FinishSmoothCurves(n, positions, gammas, o, curves);
}

QsaStatus CheckSets(const QsaMeasData* deviceSet, const QsaMeasData* cieSet) {
  if (!deviceSet || !cieSet) return kQsaBadArgument;
  // Patches are paired by index, which needs equal counts.
  return QsaMeasDataGetCount(deviceSet) == QsaMeasDataGetCount(cieSet) ? kQsaOk : kQsaPatchCountsDiffer;
}

}  // namespace

QsaStatus QsaFitSmoothChannelCurves(QsaMeasData* deviceSet, QsaMeasData* cieSet, int n, const double* positions,
                                    double* red, double* green, double* blue, const QsaCurveFitOptions& options,
                                    const double* matrix) {
  QsaStatus status = CheckSets(deviceSet, cieSet);
  if (status != kQsaOk) return status;
  SmoothTables tables(QsaMeasDataGetCount(deviceSet));
  if (!tables.Valid()) return kQsaOutOfMemory;
  double fitted[9], inverse[9], gammas[kQsaColorValues] = {1, 1, 1};
  double* curves[3] = {red, green, blue};
  // Runs even when a matrix is supplied, because the gammas serve as exponents of the local fits.
  status = QsaIterateModelFit(deviceSet, cieSet, fitted, gammas, false, options.smooth, 0.001);
  // A supplied matrix must lead from linear device values to XYZ divided by the D50 white, since
  // the inverse is applied to values scaled that way.
  if (status == kQsaOk) status = QsaMatrix3Invert(matrix ? matrix : fitted, inverse);
  if (status == kQsaOk) status = FillSmoothTables(deviceSet, cieSet, inverse, options.srgbLike, tables);
  if (status == kQsaOk) status = SmoothCurvesFromTables(tables, n, positions, gammas, options, curves);
  // Reached after a failed step too, so all three curves must be non-null and n at least 1.
  for (double* curve : curves) curve[0] = 0;
  return status;
}

QsaStatus QsaFitScatterChannelCurves(QsaMeasData* deviceSet, QsaMeasData* cieSet, int n, const double* positions,
                                     double* red, double* green, double* blue) {
  QsaStatus status = CheckSets(deviceSet, cieSet);
  if (status != kQsaOk) return status;
  const int count = QsaMeasDataGetCount(deviceSet);
  SmoothTables t(count);
  if (!t.Valid()) return kQsaOutOfMemory;
  double inverse[9];
  status = QsaPrimariesMatrixFromData(deviceSet, cieSet, nullptr, inverse);
  for (int i = 0; status == kQsaOk && i < count; ++i) {
    double device[kQsaColorValues], cie[kQsaColorValues], xyz[3], linear[3];
    status = QsaMeasDataGetPatch(deviceSet, i, device);
    if (status == kQsaOk) status = QsaMeasDataGetPatch(cieSet, i, cie);
    if (status == kQsaOk) status = QsaColorConvertTristimulus(QsaMeasDataGetColorSpace(cieSet), cie, kQsaSigXYZ, xyz);
    if (status != kQsaOk) break;
    QsaMatrixTimesVector(3, inverse, xyz, linear);
    // Device and linear values are both brought from a 255 scale to 0..1, matching the end points
    // added below.
    for (int c = 0; c < 3; ++c) t.X(c)[i] = device[c] / 255, t.Y(c)[i] = linear[c] / 255;
  }
  double* curves[3] = {red, green, blue};
  for (int c = 0; status == kQsaOk && c < 3; ++c) {
    if (!curves[c]) continue;
    t.X(c)[count] = t.Y(c)[count] = 0;
    t.X(c)[count + 1] = t.Y(c)[count + 1] = 1;
    SortTable(t.size, t.X(c), t.Y(c), nullptr);
    for (int j = 0; j < n; ++j) curves[c][j] = QsaTableInterpolateLinear(t.size, t.X(c), t.Y(c), positions[j]);
    status = QsaCleanFittedCurve(n, curves[c], true);
  }
  return status;
}

QsaStatus QsaCleanFittedCurve(int n, double* curve, bool normalise) {
  QsaStatus status = QsaLimitCurveToMonotonic(n, curve, 0.1);
  if (status == kQsaOk) status = QsaMakeCurveMonotonic(n, curve);
  if (status == kQsaOk) status = QsaSmoothCurve(n, curve, 0.3);
  // Stretching comes last so that no other step moves the ends afterwards.
  if (status == kQsaOk && normalise) status = QsaNormalizeCurve(n, curve);
  return status;
}

QsaStatus QsaFitChannelCurves(QsaChannelCurveRec* curves, QsaMeasData* deviceSet, QsaMeasData* cieSet,
                              double spacingExponent, const QsaCurveFitOptions& options, const double* matrix) {
  if (!curves || !deviceSet || !cieSet) return kQsaBadArgument;
  const int n = options.smooth != 0 || (options.greyAxis && !options.resample) ? kSmoothPoints : kPlainPoints;
  // The record is converted before fitting and the methods write straight into its y arrays, so a
  // failed fit still leaves it changed.
  QsaChannelCurveSet(curves, kQsaCurvePoints, 3, nullptr);
  QsaChannelCurvePoints& p = curves->points;
  for (int c = 0; c < 3; ++c) {
    p.pointCount[c] = static_cast<int16_t>(n);
    // All three ramps are identical, which is why the methods need only the positions of channel
    // 0.
    QsaPowerRamp(n, p.x[c], spacingExponent);
  }
  QsaStatus status;
  if (options.greyAxis)
    status = QsaFitGreyAxisCurves(deviceSet, cieSet, n, p.x[0], p.y[0], p.y[1], p.y[2], options.withModel,
                                  options.extrapolate);
  else if (options.smooth != 0)
    status = QsaFitSmoothChannelCurves(deviceSet, cieSet, n, p.x[0], p.y[0], p.y[1], p.y[2], options, matrix);
  else
    status = QsaFitScatterChannelCurves(deviceSet, cieSet, n, p.x[0], p.y[0], p.y[1], p.y[2]);
  if (status != kQsaOk) return status;
  // Any exponent other than exactly 1 skips the resampling and still reports success.
  return options.resample && spacingExponent == 1.0 ? QsaResampleChannelCurves(curves) : QsaStatus{kQsaOk};
}

QsaStatus QsaResampleChannelCurves(QsaChannelCurveRec* curves) {
  if (!curves) return kQsaBadArgument;
  double at[kResamplePoints], values[3][kResamplePoints];
  QsaLinearRamp(kResamplePoints, at);
  const QsaChannelCurvePoints& p = curves->points;
  for (int c = 0; c < 3; ++c) {
    // Each channel needs 2 to 33 points. Results wait in local arrays because the record is both
    // the source and the target.
    const QsaStatus status = SplineThrough(p.pointCount[c], p.x[c], p.y[c], kResamplePoints, at, values[c]);
    if (status != kQsaOk) return status;
  }
  QsaChannelCurveSet(curves, kQsaCurvePoints, 3, nullptr);
  for (int c = 0; c < 3; ++c) {
    curves->points.pointCount[c] = kResamplePoints;
    QsaVectorCopy(kResamplePoints, at, curves->points.x[c]);
    QsaVectorCopy(kResamplePoints, values[c], curves->points.y[c]);
  }
  return kQsaOk;
}

void QsaExtrapolateCurveTail(double* values, int count, int k) {
  if (k < 1 || k >= count - 1) return;
  const int m = std::min(k, 10);
  double s = 0;
  // Averages the slopes of the chords from entry k back to each of the m before it, per index
  // step; m never exceeds k, so no index is negative.
  for (int i = 1; i <= m; ++i) s += (values[k] - values[k - i]) / i;
  s /= m;
  const double a = count - 1, b = k / a;
  // On h = i / a the slope is e + 2dh, which must be a * s at b and 1 at h = 1. For count = 11, k
  // = 8, values[8] = 0.8 and a rise of 0.05 per entry, d = 1.25 and e = -1.5, giving 0.8625 and
  // 0.95.
  const double d = (a * s - 1) / (2 * (b - 1)), e = 1 - 2 * d;
  const double f = values[k] - d * b * b - e * b;
  for (int i = k + 1; i < count; ++i) {
    const double h = i / a;
    values[i] = f + e * h + d * h * h;
  }
}

double QsaLocalPowerFit(int count, const double* x, const double* y, double at, double power, const double* weights,
                        bool wide) {
  const int m = std::min(count, std::max(6, count / 4));
  QsaWorkArray<double> basis(3 * m), target(m), w(m);
  if (!basis || !target || !w) return QsaTableInterpolateLinear(count, x, y, at);
  const int start = static_cast<int>(std::lower_bound(x, x + count, at) - x);
  int below = start - 1, above = start;
  const double spread = wide ? 1 : 10;
  for (int k = 0; k < m; ++k) {
    // Rows are taken in turn from below and above until one side runs out. With 40 rows, m = 10
    // and start = 2, rows 1 and 0 come from below and 2 to 9 from above. As m never exceeds count,
    // the index stays in range.
    const bool takeBelow = below >= 0 && (k % 2 == 0 || above >= count);
    const int i = takeBelow ? below-- : above++;
    basis[k] = std::pow(x[i], power);
    basis[m + k] = 1;
    basis[2 * m + k] = x[i];
    target[k] = y[i];
    // At distance 1 the factor is 1/11, or 1/2 when wide, so wide lets far points count more.
    w[k] = (weights ? weights[i] : 1) / (spread * (at - x[i]) * (at - x[i]) + 1);
  }
  double c[3];
  if (QsaWeightedLeastSquares(3, m, basis.get(), target.get(), w.get(), c, true, true) != kQsaOk)
    return QsaTableInterpolateLinear(count, x, y, at);
  return c[0] * std::pow(at, power) + c[1] + c[2] * at;
}

QsaStatus QsaMonotoneCurveWithStep(int count, double step, double* values) {
  if (count < 1) return kQsaBadArgument;
  QsaWorkArray<double> upper(count), lower(count);
  if (!upper || !lower) return kQsaOutOfMemory;
  for (int i = 0; i < count; ++i) {
    values[i] = std::max(values[i], 0.0);
    upper[i] = i > 0 ? std::max(upper[i - 1], values[i]) : values[i];
  }
  // Both envelopes use the values already clipped at 0. The entries 0, 0.3, 0.2, 0.4 have upper 0,
  // 0.3, 0.3, 0.4 and lower 0, 0.2, 0.2, 0.4, so the mean is 0, 0.25, 0.25, 0.4.
  for (int i = count - 1; i >= 0; --i) lower[i] = i < count - 1 ? std::min(lower[i + 1], values[i]) : values[i];
  for (int i = 0; i < count; ++i) values[i] = (upper[i] + lower[i]) / 2;
  if (step <= 0 || count < 2) return kQsaOk;
  const double rise = step / (count - 1);
  // Works upwards on entries already raised; the cap leaves the last entry unchanged.
  for (int i = 1; i < count; ++i)
    if (values[i] < values[i - 1] + rise) values[i] = std::min(values[i - 1] + rise, values[count - 1]);
  return kQsaOk;
}

QsaStatus QsaSmoothCurveBySplines(int count, double* values) {
  if (count < 2) return kQsaBadArgument;
  // For 51 entries this gives 17 + 2 = 19 knots. The cap of 32 keeps them within the stack arrays.
  const int knots = std::min<int>(std::lround((count - 1) / 3.0) + 2, 32);
  QsaWorkArray<double> at(count), sum(count), one(count);
  if (!at || !sum || !one) return kQsaOutOfMemory;
  QsaLinearRamp(count, at.get());
  for (const double offset : {0.25, 0.5, 0.75}) {
    double xs[kMaxSplineKnots], ys[kMaxSplineKnots];
    xs[0] = 0, ys[0] = 0;
    for (int i = 0; i < knots - 2; ++i) {
      // Each offset picks other entries: with 51 values the first inner knot is entry 1 for 0.25
      // and entry 2 for 0.75, so averaging evens out the choice of knots.
      const long entry = std::lround((offset + i) / (knots - 2) * (count - 1));
      xs[i + 1] = at[entry], ys[i + 1] = values[entry];
    }
    xs[knots - 1] = 1, ys[knots - 1] = 1;
    const QsaStatus status = SplineThrough(knots, xs, ys, count, at.get(), one.get());
    if (status != kQsaOk) return status;
    for (int j = 0; j < count; ++j) sum[j] += one[j] / 3;
  }
  // Copied only now, so every spline reads the original entries and a failure leaves them intact.
  QsaVectorCopy(count, sum.get(), values);
  return kQsaOk;
}
