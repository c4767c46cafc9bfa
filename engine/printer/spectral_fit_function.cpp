/*
 * Fits the parameters of a layer reflectance model whose predictions are log10 spectra, and tests
 * beforehand how well the parameters can be told apart. InkRampFit and OverprintFit each supply
 * PredictSamples, which Evaluate hands to the inherited solver. CheckConditioning rates that
 * prediction through Condition and leaves its choice of free parameters in isFree; Solve reads it,
 * so the check has to come first if it is to have an effect.
 */
#include "engine/printer/spectral_fit_function.h"

#include <algorithm>
#include <cmath>

#include "engine/numerics/singular_value_decomposition.h"
#include "engine/printer/layer_optics.h"

namespace {

constexpr double kConditionLow = 0.02;
constexpr double kConditionHigh = 0.98;
constexpr int kThicknessParameter = 3;

QsaStatus SetCoefficients(splineLookupTable1D& curve, std::initializer_list<double> values, double range) {
  const QsaStatus status = curve.Resize(static_cast<int32_t>(values.size()));
  if (status != kQsaOk) return status;
  int i = 0;
  for (double v : values) curve[i++] = v;
  return curve.SetInputRange(range);
}

}  // namespace

QsaStatus QsaBuildCoverageCurve(splineLookupTable1D& curve, const double* p, double range) {
  // The coefficients mirror around 0 at the start and around 1 at the end. With p = {0.2, 0.5,
  // 0.8} they are -0.2, 0, 0.2, 0.5, 0.8, 1, 1.2, 1.5.
  return SetCoefficients(curve, {-p[0], 0.0, p[0], p[1], p[2], 1.0, 2.0 - p[2], 2.0 - p[1]}, range);
}

QsaStatus QsaBuildThicknessCurve(splineLookupTable1D& curve, double p3, double range) {
  return SetCoefficients(curve, {p3, p3, p3, p3, p3, p3, 1.0, 2.0 - p3, 2.0 - p3}, range);
}

void QsaLogReflectance(double* values, int count) {
  for (int i = 0; i < count; ++i) values[i] = std::log10(std::max(values[i], kQsaLogReflectanceFloor));
}

SpectralFitFunction::SpectralFitFunction(int n, int rows, int bands)
    : Function(n, rows * bands),
      targets(static_cast<size_t>(rows) * bands),
      isFree(n, 1),
      lower(n, 0.0),
      upper(n, 1.0),
      steps(n, 1e-5),
      params(n, 0.5),
      n_(n),
      rows_(rows),
      bands_(bands) {}

void SpectralFitFunction::Evaluate(const double* x, double* out, int) { PredictSamples(x, out); }

double SpectralFitFunction::Condition() {
  std::vector<double> p(params);
  // Works on a copy, so params stays as it is. Values at or beyond 0 and 1 move inwards, 0 to 0.02
  // and 1 to 0.98, since the predictions clamp there and a derivative could vanish.
  for (double& v : p) v = v <= 0.0 ? kConditionLow : (v >= 1.0 ? kConditionHigh : v);
  double sum = 0.0;
  for (int i = 0; i < n_; ++i) {
    if (isFree[i]) p[i] = std::clamp(p[i], lower[i], upper[i]);
    sum += p[i];
  }
  // A limit of -1 means that the sum is unbounded on that side; as a result, -1 means that no
  // condition number was computed.
  if ((minSum != -1.0 && sum < minSum) || (maxSum != -1.0 && sum > maxSum)) return -1.0;
  const int m = Components();
  if (weights.empty()) weights.assign(m, 1.0);
  std::vector<double> f(m), column(m);
  Evaluate(p.data(), f.data(), m);
  std::vector<int> freeIndex;
  for (int i = 0; i < n_; ++i) {
    if (isFree[i]) freeIndex.push_back(i);
  }
  const int k = static_cast<int>(freeIndex.size());
  if (k == 0) return -1.0;
  std::vector<double> jacobian(static_cast<size_t>(m) * k);
  for (int c = 0; c < k; ++c) {
    NumericColumn(p.data(), n_, f.data(), m, relStep, steps.data(), freeIndex[c], column.data(), false);
    for (int j = 0; j < m; ++j) jacobian[static_cast<size_t>(j) * k + c] = weights[j] * column[j];
  }
  qsaMatrixG<double> normal(k, k);
  if (normal.Rows() != k) return -1.0;
  OptNormalMatrix(jacobian.data(), m, k, normal.Data());
  return QsaConditionNumber(normal);
}

QsaStatus SpectralFitFunction::CheckConditioning(double threshold) {
  std::fill(isFree.begin(), isFree.end(), 1);
  double c = Condition();
  // If the full set is poorly conditioned or could not be rated, the parameter with index 3 is
  // fixed and the rest are rated again. A fit with fewer than four parameters has no such second
  // try.
  if ((c > threshold || c == -1.0) && n_ > kThicknessParameter) {
    isFree[kThicknessParameter] = 0;
    c = Condition();
  }
  return c <= threshold ? kQsaOk : kQsaInvalidSplineRange;
}

bool SpectralFitFunction::Solve(double* out) {
  std::copy(params.begin(), params.end(), out);
  const int m = Components();
  if (weights.empty()) weights.assign(m, 1.0);
  // Room for 16 parameters, so n_ must not exceed that; the fits below use 4 and 1.
  bool freeFlags[16];
  for (int i = 0; i < n_; ++i) freeFlags[i] = isFree[i] != 0;
  Minimize(targets.data(), m, weights.data(), out, n_, freeFlags, lower.data(), upper.data(), minSum, maxSum,
           relStep, steps.data(), &cost, maxIter, stepTol, resTol, useStepTest, &done, stopAtZero, -1, false,
           false, false, false);
  return done;
}

InkRampFit::InkRampFit(int rows, int bands)
    : SpectralFitFunction(4, rows, bands), coverage_(rows), thickness_(rows) {}

void InkRampFit::SetDevice(const std::vector<double>& values) {
  device_ = values;
  deviceChanged_ = true;
}

void InkRampFit::PredictSamples(const double* p, double* out) {
  // Thickness depends on p[3] and the device values, so it is reused while the solver varies just
  // p[0] to p[2].
  if (deviceChanged_ || p[3] != lastThickness_) {
    QsaBuildThicknessCurve(thicknessCurve_, p[3], range);
    for (int i = 0; i < rows_; ++i) {
      thickness_[i] = std::clamp(thicknessCurve_.EvaluateClamped(device_[i]), 0.0, 1.0);
    }
  }
  QsaBuildCoverageCurve(coverageCurve_, p, range);
  // The clamp is needed because the curve's last coefficients, such as 2 - p[2], can exceed 1.
  for (int i = 0; i < rows_; ++i) coverage_[i] = std::clamp(coverageCurve_.EvaluateClamped(device_[i]), 0.0, 1.0);
  for (int i = 0; i < rows_; ++i) {
    double* row = out + static_cast<size_t>(i) * bands_;
    QsaLayerReflectance(row, q, rg, fluorescence, base, thickness_[i], coverage_[i], x);
    QsaLogReflectance(row, bands_);
  }
  lastThickness_ = p[3];
  deviceChanged_ = false;
}

OverprintFit::OverprintFit(int bands) : SpectralFitFunction(1, 1, bands), q_(bands) { params[0] = 0.9; }

void OverprintFit::PredictSamples(const double* p, double* out) {
  // The parameter is the share of the upper ink that counts: with p[0] = 0.9, 1.0 below and 0.5
  // above give 1.45.
  for (int i = 0; i < bands_; ++i) q_[i] = qBelow[i] + p[0] * qAbove[i];
  QsaLayerReflectance(out, q_, rg, fluorescence, base, 1.0, 1.0, x);
  QsaLogReflectance(out, bands_);
}
