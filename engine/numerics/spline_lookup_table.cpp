/*
 * Converts equally spaced samples into cubic B-spline coefficients and evaluates them as weighted
 * sums of four neighbours. A setter resizes the table, runs a causal and then an anticausal
 * recursive filter over the samples, and sets a scale of size - 4 per input range, so that the
 * largest input still finds four coefficients. The two-dimensional table applies the open filter
 * along the rows and then along the columns. The clamped evaluators guard the unchecked ones, and
 * the free functions at the end re-establish the point reflection after coefficients were edited.
 */
#include "engine/numerics/spline_lookup_table.h"

#include <cmath>
#include <vector>

#include "framework/core/status.h"

namespace {

// Pole of the cubic B-spline interpolation filter.
const double kPole = std::sqrt(3.0) - 2.0;

// Terms of the truncated start values from 21 samples on.
constexpr int kExactStartLimit = 20;
// The pole is about -0.268, so the first dropped power is near 1e-8 here and near 4e-12 for the
// periodic count. Both counts stay below 21, which keeps the sample indices inside the input.
constexpr int kOpenStartTerms = 13;
constexpr int kPeriodicStartTerms = 19;

struct Weights {
  double w0, w1, w2, w3;
};

// Needs t in 0..1, the position between the two middle coefficients. w2 follows from the rule that
// equally rising coefficients give a straight line, w1 from the sum being 1. At t = 0 the weights
// are 1/6, 2/3, 1/6, 0; at t = 0.5 they are 1/48, 23/48, 23/48, 1/48.
Weights CubicWeights(double t) {
  Weights w;
  w.w3 = t * t * t / 6.0;
  w.w0 = t * (t - 1.0) / 2.0 + 1.0 / 6.0 - w.w3;
  w.w2 = t + w.w0 - 2.0 * w.w3;
  w.w1 = 1.0 - w.w0 - w.w2 - w.w3;
  return w;
}

double Clamp(double x, double range) {
  if (!(x >= 0.0)) return 0.0;  // also NaN
  return x >= range ? range : x;
}

}  // namespace

double splineLookupTable1D::Evaluate(double x) const {
  const double a = x * scale_;
  // Truncation equals floor only because x is not negative. In a table of 8 coefficients over 0..1
  // the scale is 4, so x = 1 gives i = 4 and reads c[4] to c[7], the last one with weight 0.
  const int i = static_cast<int>(a);
  const Weights w = CubicWeights(a - i);
  const double* c = Data() + i;
  return w.w0 * c[0] + w.w1 * c[1] + w.w2 * c[2] + w.w3 * c[3];
}

double splineLookupTable1D::EvaluateClamped(double x) const {
  if (Size() < 4) return 0.0;
  return Evaluate(Clamp(x, inputRange_));
}

QsaStatus splineLookupTable1D::SetInputRange(double x) {
  if (!(x > 0.0)) return kQsaInvalidSplineRange;
  inputRange_ = x;
  // Depends on the current size, and the sample setters reset the range to 1, so a different range
  // has to be set after the samples.
  scale_ = (Size() - 4) / x;
  return kQsaOk;
}

QsaStatus splineLookupTable1D::SetFromSamples(const double* samples, int count) {
  if (count < 1 || !samples) return kQsaBadArgument;
  const QsaStatus status = Resize(count + 3);
  if (status != kQsaOk) return status;
  QsaBSplineCoefficients(samples, *this, count);
  // A single sample gives scale 0: every input then reads the same four equal coefficients.
  SetScale(count - 1, 1.0);
  return kQsaOk;
}

QsaStatus splineLookupTable1D::SetFromPeriodicSamples(const double* samples, int count) {
  if (count < 1 || !samples) return kQsaBadArgument;
  const QsaStatus status = Resize(count + 4);
  if (status != kQsaOk) return status;
  QsaBSplineCoefficientsPeriodic(samples, *this, count);
  SetScale(count, 1.0);
  return kQsaOk;
}

QsaStatus splineLookupTable1D::SetSamples(const qsaVectorG<double>& samples) {
  return SetFromSamples(samples.Data(), samples.Size());
}

QsaStatus splineLookupTable1D::SetPeriodicSamples(const qsaVectorG<double>& samples) {
  return SetFromPeriodicSamples(samples.Data(), samples.Size());
}

QsaStatus splineLookupTable1D::CopyFrom(const splineLookupTable1D& other) {
  scale_ = other.scale_;
  inputRange_ = other.inputRange_;
  return qsaVectorG<double>::CopyFrom(other);
}

splineLookupTable1D& splineLookupTable1D::operator=(const splineLookupTable1D& other) {
  CopyFrom(other);
  return *this;
}

qsaVectorG<double> splineLookupTable1D::KnotValues() const {
  const int knots = Size() - 3;
  qsaVectorG<double> out(knots);
  const double* c = Data();
  // These are the weights at t = 0, where the fourth is zero; for an open table the results are
  // the samples again.
  for (int k = 0; k < out.Size(); ++k) out[k] = (c[k] + 4.0 * c[k + 1] + c[k + 2]) / 6.0;
  return out;
}

qsaVectorG<double> splineLookupTable1D::KnotSlopes() const {
  qsaVectorG<double> out(Size() - 3);
  const double* c = Data();
  // The slope is per knot step; multiply by Scale() for the slope per unit of input, and the
  // curvature below by its square.
  for (int k = 0; k < out.Size(); ++k) out[k] = (c[k + 2] - c[k]) / 2.0;
  return out;
}

qsaVectorG<double> splineLookupTable1D::KnotCurvatures() const {
  qsaVectorG<double> out(Size() - 3);
  const double* c = Data();
  for (int k = 0; k < out.Size(); ++k) out[k] = c[k] - 2.0 * c[k + 1] + c[k + 2];
  return out;
}

qsaMatrixG<double> splineLookupTable1D::EvaluateMatrix(const qsaMatrixCtG<double>& matrix) const {
  qsaMatrixG<double> out(matrix.Rows(), matrix.Cols());
  const int64_t count = static_cast<int64_t>(out.Rows()) * out.Cols();
  for (int64_t i = 0; i < count; ++i) out.Data()[i] = EvaluateClamped(matrix.Data()[i]);
  return out;
}

QsaStatus splineLookupTable2D::SetInputRanges(double rangeU, double rangeV) {
  if (!(rangeU > 0.0) || !(rangeV > 0.0)) return kQsaInvalidSplineRange;
  // Each scale comes from the count along which its input moves: u through
  // the columns, v through the rows (the same for square tables).
  rangeU_ = rangeU;
  scaleU_ = (Cols() - 4) / rangeU;
  rangeV_ = rangeV;
  scaleV_ = (Rows() - 4) / rangeV;
  return kQsaOk;
}

QsaStatus splineLookupTable2D::SetFromSamples(const double* samples, int count) {
  if (count < 1 || !samples) return kQsaBadArgument;
  const int size = count + 3;
  QsaStatus status = Resize(size, size);
  if (status != kQsaOk) return status;
  // Rows of samples first, then the columns of the row coefficients.
  qsaVectorG<double> line(size);
  qsaMatrixG<double> rows(count, size);
  // The constructors return no status, so a failed allocation shows only in the sizes.
  if (line.Size() != size || rows.Rows() != count) return kQsaOutOfMemory;
  for (int r = 0; r < count; ++r) {
    QsaBSplineCoefficients(samples + static_cast<int64_t>(r) * count, line, count);
    for (int c = 0; c < size; ++c) rows(r, c) = line[c];
  }
  std::vector<double> column(count);
  // Each of the count + 3 coefficient columns is filtered like a row of samples: 4 x 4 samples
  // become 4 x 7 and then 7 x 7 coefficients.
  for (int c = 0; c < size; ++c) {
    for (int r = 0; r < count; ++r) column[r] = rows(r, c);
    QsaBSplineCoefficients(column.data(), line, count);
    for (int r = 0; r < size; ++r) (*this)(r, c) = line[r];
  }
  return SetInputRanges(1.0, 1.0);
}

double splineLookupTable2D::Evaluate(double u, double v) const {
  const double au = u * scaleU_;
  const double av = v * scaleV_;
  const int iu = static_cast<int>(std::floor(au));
  const int iv = static_cast<int>(std::floor(av));
  const Weights wu = CubicWeights(au - iu);
  const Weights wv = CubicWeights(av - iv);
  const double rowWeights[4] = {wv.w0, wv.w1, wv.w2, wv.w3};
  double sum = 0.0;
  for (int r = 0; r < 4; ++r) {
    const double* c = Data() + static_cast<int64_t>(iv + r) * Cols() + iu;
    sum += rowWeights[r] * (wu.w0 * c[0] + wu.w1 * c[1] + wu.w2 * c[2] + wu.w3 * c[3]);
  }
  return sum;
}

double splineLookupTable2D::EvaluateClamped(double u, double v) const {
  if (Rows() < 4 || Cols() < 4) return 0.0;
  return Evaluate(Clamp(u, rangeU_), Clamp(v, rangeV_));
}

QsaStatus QsaBSplineCoefficients(const double* s, qsaVectorG<double>& coeffs, int n) {
  if (n < 1 || !s || coeffs.Size() < n + 3) return kQsaBadArgument;
  double* c = coeffs.Data();
  if (n == 1) {
    for (int k = 0; k < 4; ++k) c[k] = s[0];
    return kQsaOk;
  }
  const double z = kPole;
  // Causal sum of the samples extended by point reflection about both ends.
  double sum;
  if (n > kExactStartLimit) {
    // A reflected sample is 2 * s[0] - s[k]. The constant part is a geometric series with a closed
    // sum, so only the s[k] part is cut off.
    sum = s[0] * (1.0 + 2.0 * z / (1.0 - z));
    double zk = 1.0;
    for (int k = 1; k <= kOpenStartTerms; ++k) {
      zk *= z;
      sum -= zk * s[k];
    }
  } else {
    // Few samples leave too few terms for truncation, so the sum is exact: the extended samples
    // repeat every 2n - 2 steps except for a constant drift o, and d is the pole's power over one
    // such period.
    const double cn = std::pow(z, n - 1);
    const double d = cn * cn;
    double h = s[0];
    for (int k = 1; k <= n - 2; ++k) h += (std::pow(z, 2 * n - 2 - k) - std::pow(z, k)) * s[k];
    const double o = 2.0 * (s[0] - s[n - 1]);
    sum = d * o / ((1.0 - d) * (1.0 - z)) +
          (h + cn * (2.0 * s[0] - s[n - 1]) - (2.0 * s[0] + cn * o) * (cn - z) / (1.0 - z)) / (1.0 - d);
  }
  c[1] = 6.0 * sum;
  for (int k = 1; k <= n - 2; ++k) c[k + 1] = 6.0 * s[k] + z * c[k];
  // Under point reflection the outer neighbours cancel at an end knot, so the end coefficient
  // equals the end sample and starts the backward pass.
  c[n] = s[n - 1];
  for (int k = n - 1; k >= 2; --k) c[k] = z * (c[k + 1] - c[k]);
  // The causal start value was needed only to feed the recursion; c[1] now gets its final value,
  // which c[0] depends on.
  c[1] = s[0];
  c[0] = 2.0 * c[1] - c[2];
  c[n + 1] = 2.0 * c[n] - c[n - 1];
  // For n = 2 this reads c[0], so c[0] must be final by now: samples 0 and 1 give -1, 0, 1, 2, 3.
  c[n + 2] = 2.0 * c[n] - c[n - 2];
  return kQsaOk;
}

QsaStatus QsaBSplineCoefficientsPeriodic(const double* s, qsaVectorG<double>& coeffs, int n) {
  if (n < 1 || !s || coeffs.Size() < n + 4) return kQsaBadArgument;
  double* c = coeffs.Data();
  if (n == 1) {
    for (int k = 0; k < 5; ++k) c[k] = s[0];
    return kQsaOk;
  }
  const double z = kPole;
  // The causal values p go to c[1..n]; the anticausal ones replace them.
  double* p = c + 1;
  double start = s[0];
  double zk = 1.0;
  const int causalTerms = n > kExactStartLimit ? kPeriodicStartTerms : n - 1;
  for (int k = 1; k <= causalTerms; ++k) {
    zk *= z;
    start += zk * s[n - k];
  }
  // One full period was summed; dividing by 1 - z^n adds all earlier periods.
  if (n <= kExactStartLimit) start /= 1.0 - std::pow(z, n);
  p[0] = 6.0 * start;
  for (int k = 1; k < n; ++k) p[k] = 6.0 * s[k] + z * p[k - 1];

  // The backward start is the same kind of sum running forward, from p[n - 1] on through p[0],
  // p[1] and so forth.
  double last = z * p[n - 1];
  zk = z;
  const int anticausalTerms = n > kExactStartLimit ? kPeriodicStartTerms : n - 1;
  for (int k = 0; k < anticausalTerms; ++k) {
    zk *= z;
    last += zk * p[k];
  }
  p[n - 1] = n > kExactStartLimit ? -last : last / (std::pow(z, n) - 1.0);
  for (int k = n - 2; k >= 0; --k) p[k] = z * (p[k + 1] - p[k]);
  c[0] = c[n];
  c[n + 1] = c[1];
  c[n + 2] = c[2];
  // For n = 2 this reads the c[n + 1] written just above, so the copies must run in ascending
  // order.
  c[n + 3] = c[3];
  return kQsaOk;
}

QsaStatus QsaExtendSplineEnds(qsaVectorG<double>& coeffs) {
  const int n = coeffs.Size();
  if (n < 4) return kQsaTooFewSplineCoefficients;
  double* c = coeffs.Data();
  if (n == 4) {
    c[0] = c[2] = c[3] = c[1];
    return kQsaOk;
  }
  c[0] = 2.0 * c[1] - c[2];
  c[n - 2] = 2.0 * c[n - 3] - c[n - 4];
  // With five coefficients this reads c[0], which therefore has to be reflected first.
  c[n - 1] = 2.0 * c[n - 3] - c[n - 5];
  return kQsaOk;
}

QsaStatus QsaSetSplineEndValue(qsaVectorG<double>& coeffs, double value) {
  const int n = coeffs.Size();
  if (n < 4) return kQsaTooFewSplineCoefficients;
  double* c = coeffs.Data();
  if (n == 4) {
    c[0] = value;
    c[1] = value;  // the constant table of that value
    return QsaExtendSplineEnds(coeffs);
  }
  // The knot before the last also uses this coefficient, so its value shifts by a sixth of the
  // change.
  c[n - 3] = value;
  c[n - 2] = 2.0 * value - c[n - 4];
  c[n - 1] = 2.0 * value - c[n - 5];
  return kQsaOk;
}

QsaStatus QsaSetSplineEndValues(qsaVectorG<double>& coeffs, double first, double last) {
  if (coeffs.Size() > 3) {
    double* c = coeffs.Data();
    c[1] = first;
    c[0] = 2.0 * first - c[2];
  }
  // A table of four coefficients is constant, so there the last value replaces the first one.
  return QsaSetSplineEndValue(coeffs, last);
}
