#pragma once
// The numeric kernel of the colour library: free functions on plain arrays
// of doubles.  Vectors are n consecutive doubles (a count of 0 or less does
// nothing); matrices are square n x n arrays in row-major order, element
// (i, j) at index i*n + j.  Everything here is reentrant and keeps no state
// between calls.
#include <algorithm>
#include <cstdint>

#include "framework/core/status.h"

// Magnitudes treated as zero for pivots, interval widths and bisection.
constexpr double kQsaNumericZero = 1.2e-7;
// Smallest invertible 1 x 1 matrix, identity test of the shaping curves,
// floor of a logarithm's argument.
constexpr double kQsaNumericTiny = 1.2e-6;
// The ratio of a circle's circumference to its diameter.
inline constexpr double kQsaPi = 3.14159265358979323846;
// Stands for an infinite result.
constexpr double kQsaInfinite = 3.4e38;
// The 3 x 3 identity matrix.
inline constexpr double kQsaIdentity3x3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
// Matrices and scratch vectors of the kernel hold fewer than this many rows.
constexpr int32_t kQsaMatrixLimit = 10240;
// Largest number of intervals (knots - 1) a spline may have.
constexpr int32_t kQsaSplineMaxIntervals = 32;

// ---- Scalars ----
// x held to lo..hi; NaN gives lo.
inline double QsaClamp(double x, double lo, double hi) { return std::min(hi, std::max(lo, x)); }
// The sign function: -1, 0 or 1 (0 for NaN as well).
inline double QsaSign(double x) { return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0); }
// -1 below zero, 1 at and above it (and for NaN): a factor that keeps a
// zero's image at the positive side.
inline double QsaSignPositiveAtZero(double x) { return x < 0 ? -1.0 : 1.0; }

// ---- Scaling between doubles and 8/16-bit integers ----
// ((x - lo) * 65535) / (hi - lo) + 0.5, held to 0..65535 and truncated.
uint16_t QsaScaleToWord(double x, double lo, double hi);
uint8_t QsaScaleToByte(double x, double lo, double hi);
// lo + w * (1/65535) * (hi - lo); not clamped.
double QsaScaleFromWord(unsigned w, double lo, double hi);
double QsaScaleFromByte(unsigned b, double lo, double hi);

// ---- Vectors ----
// Sum and dot product are pairwise above 32 elements (second half first).
double QsaVectorSum(int32_t n, const double* v);
double QsaVectorDot(int32_t n, const double* a, const double* b);
double QsaVectorNormSq(int32_t n, const double* v);
double QsaVectorNorm(int32_t n, const double* v);
// Plain sequential sum of squared differences, and its square root.
double QsaVectorDistanceSq(int32_t n, const double* a, const double* b);
double QsaVectorDistance(int32_t n, const double* a, const double* b);

// Stores the values into out[0..n-1]; values beyond n are ignored and
// elements beyond the values given are left alone.  Each value is
// converted to double, so integer literals are safe.
template <typename... Values>
void QsaVectorSet(int32_t n, double* out, Values... values) {
  const double given[] = {0.0, static_cast<double>(values)...};
  for (int32_t i = 0; i < n && i < static_cast<int32_t>(sizeof...(values)); ++i) out[i] = given[i + 1];
}

void QsaVectorFill(int32_t n, double* out, double value);
void QsaVectorCopy(int32_t n, const double* src, double* dst);
void QsaVectorSwap(int32_t n, double* a, double* b);
void QsaVectorClamp(int32_t n, const double* src, double lo, double hi, double* dst);
void QsaVectorAdd(int32_t n, const double* a, const double* b, double* out);
void QsaVectorSub(int32_t n, const double* a, const double* b, double* out);
void QsaVectorMul(int32_t n, const double* a, const double* b, double* out);
// out[i] = a[i] / b[i], and kQsaInfinite where b[i] is exactly 0.
void QsaVectorDiv(int32_t n, const double* a, const double* b, double* out);
void QsaVectorScale(int32_t n, const double* src, double s, double* dst);
void QsaVectorLinComb(int32_t n, double alpha, const double* a, double beta, const double* b, double* out);
// dst = src / |src|; a plain copy when the norm is 0.
void QsaVectorNormalize(int32_t n, const double* src, double* dst);

// ---- Square matrices ----
// C = A * B; C must not share storage with A or B.
void QsaMatrixMultiply(int32_t n, const double* a, const double* b, double* c);
// out = M * v; out may be v itself.  n above kQsaMatrixLimit gives
// kQsaBadSize and leaves out untouched.
QsaStatus QsaMatrixTimesVector(int32_t n, const double* m, const double* v, double* out);
void QsaMatrixTranspose(int32_t n, double* m);
void QsaMatrixCopy(int32_t n, const double* src, double* dst);
// out = A^-1: closed forms for n = 1, 2, 3, pivoting Gauss-Jordan above.
// out may be a itself.  kQsaSingularMatrix or kQsaBadSize on failure.
QsaStatus QsaMatrixInvert(int32_t n, const double* a, double* out);
QsaStatus QsaMatrix2Invert(const double* a, double* out);
QsaStatus QsaMatrix3Invert(const double* a, double* out);
// Gauss-Jordan exchange with complete pivoting; 0 < n < kQsaMatrixLimit.
QsaStatus QsaMatrixInvertPivot(int32_t n, const double* a, double* out);
// C = B * A^-1; C is untouched when A cannot be inverted.
QsaStatus QsaMatrixRightDivide(int32_t n, const double* a, const double* b, double* c);

// ---- Table lookup ----
// Index of the interval of x in the ascending table xs[0..n-1]: 0 at or
// below xs[0], n-1 above xs[n-1], else the largest i with xs[i] <= x
// (so x equal to xs[n-1] gives n-2).
int32_t QsaTableFindInterval(int32_t n, const double* xs, double x);
// y0 + (y1 - y0) / (x1 - x0) * (x - x0); x itself for a degenerate interval.
double QsaLerp(double x0, double y0, double x1, double y1, double x);
// Piecewise-linear y(x), held at the ends; x itself without tables.
double QsaTableInterpolateLinear(int32_t n, const double* xs, const double* ys, double x);

// ---- Tridiagonal systems and cubic splines ----
// Solves the n-row system (sub[1..n-1], diag[0..n-1], super[0..n-2]) in
// place of rhs.  Unless factored is non-zero, sub and diag are first
// replaced by their factorisation, which a later call with factored set
// reuses.
QsaStatus QsaTridiagonalSolve(double* sub, int32_t n, int factored, double* diag, const double* super, double* rhs);

// End conditions of QsaSplineSetup.
enum : int32_t {
  kQsaSplineNotAKnot = 0,      // the conditions are ignored
  kQsaSplineFirstDerivative = 1,
  kQsaSplineSecondDerivative = 2,
  kQsaSplineThirdDerivative = 3,
};

// Cubic spline through knots x[0..n], y[0..n] (1 <= n <= 32 intervals,
// strictly increasing x).  On interval i, S(x) = a[i] + b[i] t + c[i] t^2
// + d[i] t^3 with t = x - x[i].  Every coefficient array must hold n + 1
// entries (c[n] is the end value; with n = 1 a[1] holds y[1]).
QsaStatus QsaSplineSetup(int32_t n, const double* x, const double* y, double cond0, double condN, int32_t mode,
                         double* a, double* b, double* c, double* d);
// out = S(xq); points outside the knots extrapolate with the end pieces.
// kQsaBadSize for n < 1.
QsaStatus QsaSplineEvaluate(int32_t n, const double* x, const double* a, const double* b, const double* c,
                            const double* d, double xq, double* out);
// Fits a natural spline through count points (xs, ys) and fills values[0..n-1]
// with max * S(t), held to max: t = i/(n-1) when evenly is non-zero, else
// values[i]/max.  Values whose position lies below xs[0] keep their value.
QsaStatus QsaSplineCurveFill(int32_t count, const double* xs, const double* ys, int32_t n, double* values, double max,
                             int evenly);

// ---- Root finding and sorting ----
using QsaBisectFunction = double (*)(double x, void* user);
// Bisection of an increasing f for f(x) = target on [lo, hi]; the last
// midpoint is written to out.
void QsaBisect(QsaBisectFunction f, double target, double lo, double hi, int32_t maxIter, double* out, void* user);

// A negative result means that position i sorts before position j.
using QsaSortCompare = int16_t (*)(int32_t i, int32_t j, void* data, void* user);
using QsaSortSwap = void (*)(int32_t i, int32_t j, void* data, void* user);
// Sorts the index range [lo, hi] through the callbacks only.
void QsaQuickSort(int32_t lo, int32_t hi, QsaSortCompare compare, QsaSortSwap swap, void* data, void* user);

// ---- ICC fixed-point numbers (host byte order) ----
// s15Fixed16: signed integer part in the high half, fraction in 1/65536.
double QsaFixed16ToDouble(uint32_t value);
// Rounded to the nearest step; saturates outside -32768 .. 32767.99998.
uint32_t QsaDoubleToFixed16(double x);
// u8Fixed8: unsigned integer part in the high byte, fraction in 1/256.
double QsaFixed8ToDouble(uint16_t value);

// ---- Shaping curves, membership ramps, model terms ----
// Logarithmic curve with base b and its inverse; both map 0 to 0 and 1 to 1
// and are the identity for b near 1.
double QsaCurveLog(double x, double b);
double QsaCurveExp(double x, double b);

enum : int32_t {
  kQsaMembershipLinear = 1,
  kQsaMembershipLogistic = 2,  // 0.01 at a, 0.99 at b, not held
  kQsaMembershipSine = 3,
};
// Membership value 0..1 of x in the ramp from a to b; 0 for unknown types.
double QsaMembership(int32_t type, double a, double b, double x);

// A model term: a function of the three-element vector (x0, x1, x2).
using QsaTermFunction = double (*)(const double* x);
constexpr int32_t kQsaTrilinearTermCount = 8;
constexpr int32_t kQsaSaturatingTermCount = 19;
// 1, x0, x1, x2, x0x1, x0x2, x1x2, x0x1x2.
extern const QsaTermFunction QsaTermsTrilinear[kQsaTrilinearTermCount];
// 1, x0, x1, x2, f and g of each channel, of each pair sum and of the
// total, and x0x1x2 (f, g saturate at 1.1 and 3).
extern const QsaTermFunction QsaTermsSaturating[kQsaSaturatingTermCount];
