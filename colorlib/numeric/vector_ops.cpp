// Vector arithmetic on plain arrays of doubles.  Loops run four elements
// per step; long sums are pairwise to keep their rounding error small.
#include <algorithm>
#include <cmath>

#include "colorlib/numeric/numeric_kernel.h"

namespace {

// Runs of up to 32 elements are summed straight through; 33 elements split into 16 and 17.
constexpr int32_t kPairwiseThreshold = 32;

// Sequential sum of term(i) in element order, four elements per step.
template <typename Term>
double SequentialSum(int32_t n, Term term) {
  double sum = 0.0;
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    // Adding the terms one at a time, not as a group of four, gives the same rounding as a plain
    // loop.
    sum += term(i);
    sum += term(i + 1);
    sum += term(i + 2);
    sum += term(i + 3);
  }
  for (; i < n; ++i) sum += term(i);
  return sum;
}

// Above the threshold the first n/2 and the remaining elements are summed
// separately, the second part first, and the two parts added.
template <typename Term>
double PairwiseSum(int32_t first, int32_t n, Term term) {
  if (n <= kPairwiseThreshold) {
    return SequentialSum(n, [&](int32_t i) { return term(first + i); });
  }
  // For n = 70 both halves have 35 elements and split again into 17 and 18, so the recursion depth
  // grows only with the logarithm of n.
  const int32_t half = n / 2;
  const double second = PairwiseSum(first + half, n - half, term);
  return PairwiseSum(first, half, term) + second;
}

}  // namespace

double QsaVectorSum(int32_t n, const double* v) {
  if (n <= 0) return 0.0;
  return PairwiseSum(0, n, [v](int32_t i) { return v[i]; });
}

double QsaVectorDot(int32_t n, const double* a, const double* b) {
  if (n <= 0) return 0.0;
  return PairwiseSum(0, n, [a, b](int32_t i) { return a[i] * b[i]; });
}

double QsaVectorNormSq(int32_t n, const double* v) { return QsaVectorDot(n, v, v); }

double QsaVectorNorm(int32_t n, const double* v) { return std::sqrt(QsaVectorNormSq(n, v)); }

double QsaVectorDistanceSq(int32_t n, const double* a, const double* b) {
  if (n <= 0) return 0.0;
  // Unlike the dot product this sum is sequential at any length, so for long vectors it can differ
  // in the last bits from a pairwise sum.
  return SequentialSum(n, [a, b](int32_t i) {
    const double d = a[i] - b[i];
    return d * d;
  });
}

double QsaVectorDistance(int32_t n, const double* a, const double* b) {
  return std::sqrt(QsaVectorDistanceSq(n, a, b));
}

void QsaVectorFill(int32_t n, double* out, double value) {
  if (n > 0) std::fill(out, out + n, value);
}

void QsaVectorCopy(int32_t n, const double* src, double* dst) {
  if (n > 0) std::copy(src, src + n, dst);
}

void QsaVectorSwap(int32_t n, double* a, double* b) {
  if (n > 0) std::swap_ranges(a, a + n, b);
}

void QsaVectorClamp(int32_t n, const double* src, double lo, double hi, double* dst) {
  for (int32_t i = 0; i < n; ++i) dst[i] = QsaClamp(src[i], lo, hi);
}

void QsaVectorAdd(int32_t n, const double* a, const double* b, double* out) {
  // Each element is read before its slot is written, so out may be the same array as a or b; with
  // partly overlapping arrays, values already changed could be read.
  for (int32_t i = 0; i < n; ++i) out[i] = a[i] + b[i];
}

void QsaVectorSub(int32_t n, const double* a, const double* b, double* out) {
  for (int32_t i = 0; i < n; ++i) out[i] = a[i] - b[i];
}

void QsaVectorMul(int32_t n, const double* a, const double* b, double* out) {
  for (int32_t i = 0; i < n; ++i) out[i] = a[i] * b[i];
}

void QsaVectorDiv(int32_t n, const double* a, const double* b, double* out) {
  // A zero divisor gives kQsaInfinite whatever the numerator, even for 0 / 0 or a negative one.
  for (int32_t i = 0; i < n; ++i) out[i] = b[i] == 0.0 ? kQsaInfinite : a[i] / b[i];
}

void QsaVectorScale(int32_t n, const double* src, double s, double* dst) {
  for (int32_t i = 0; i < n; ++i) dst[i] = s * src[i];
}

void QsaVectorLinComb(int32_t n, double alpha, const double* a, double beta, const double* b, double* out) {
  for (int32_t i = 0; i < n; ++i) out[i] = alpha * a[i] + beta * b[i];
}

// The norm is complete before the first write, so normalising in place works. (0, 0, 2) becomes
// (0, 0, 1); elements so small that their squares underflow to 0, such as 1e-200, give norm 0 and
// are passed on unscaled.
void QsaVectorNormalize(int32_t n, const double* src, double* dst) {
  const double norm = QsaVectorNorm(n, src);
  if (norm == 0.0) {
    // std::copy does not allow the destination to start inside the source range, and in place
    // there is nothing to do.
    if (src != dst) QsaVectorCopy(n, src, dst);
    return;
  }
  for (int32_t i = 0; i < n; ++i) dst[i] = src[i] / norm;
}
