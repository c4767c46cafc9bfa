/*
 * Keeps a table of points and evaluates it by straight lines or by a cubic spline. The linear kind
 * reads the table afresh on each call, while the spline kind has Prepare turn the points into four
 * coefficient arrays. Its Evaluate combines those stored coefficients with the current abscissae,
 * so the two disagree if points change in between.
 */
#include "colorlib/numeric/interpolator.h"

#include <new>

#include "colorlib/numeric/numeric_kernel.h"

namespace {

// count zero-filled doubles, or null when count is 0 or memory is short.
std::unique_ptr<double[]> ZeroArray(int32_t count) {
  if (count <= 0) return nullptr;
  return std::unique_ptr<double[]>(new (std::nothrow) double[count]());
}

}  // namespace

QsaStatus BasicInterpolator::SetSize(int32_t count) {
  if (count < 0) return kQsaBadArgument;
  auto x = ZeroArray(count);
  auto y = ZeroArray(count);
  // A count of 0 legitimately yields null arrays, so null means failure only for a positive count.
  if (count > 0 && (!x || !y)) return kQsaOutOfMemory;
  x_ = std::move(x);
  y_ = std::move(y);
  count_ = count;
  return kQsaOk;
}

QsaStatus BasicInterpolator::SetPoint(int32_t index, double x, double y) {
  if (index < 0 || index >= count_ || !x_ || !y_) return kQsaBadArgument;
  x_[index] = x;
  y_[index] = y;
  return kQsaOk;
}

QsaStatus BasicInterpolator::GetPoint(int32_t index, double* x, double* y) const {
  if (index < 0 || index >= count_ || !x_ || !y_) return kQsaBadArgument;
  if (x) *x = x_[index];
  if (y) *y = y_[index];
  return kQsaOk;
}

QsaStatus LinearInterpolator::Evaluate(double x, double* y) const {
  if (y) *y = QsaTableInterpolateLinear(Count(), X(), Y(), x);
  return kQsaOk;
}

QsaStatus SplineInterpolator::SetSize(int32_t count) {
  if (count < 0) return kQsaBadArgument;
  auto a = ZeroArray(count), b = ZeroArray(count), c = ZeroArray(count), d = ZeroArray(count);
  if (count > 0 && (!a || !b || !c || !d)) return kQsaOutOfMemory;
  // The base table is resized last among the steps that can fail. An early return therefore leaves
  // both points and coefficients as they were, and only pointer moves follow.
  const QsaStatus status = BasicInterpolator::SetSize(count);
  if (status != kQsaOk) return status;
  a_ = std::move(a);
  b_ = std::move(b);
  c_ = std::move(c);
  d_ = std::move(d);
  return kQsaOk;
}

QsaStatus SplineInterpolator::Prepare() {
  // The spline routines count intervals, not points: 5 points make 4 intervals.
  if (Count() < 2) return kQsaBadSize;
  // The end conditions are ignored by the not-a-knot mode.
  return QsaSplineSetup(Count() - 1, X(), Y(), 1.0, 1.0, kQsaSplineNotAKnot, a_.get(), b_.get(), c_.get(), d_.get());
}

QsaStatus SplineInterpolator::Evaluate(double x, double* y) const {
  if (Count() < 2) return kQsaBadSize;
  double value = 0.0;
  const QsaStatus status = QsaSplineEvaluate(Count() - 1, X(), a_.get(), b_.get(), c_.get(), d_.get(), x, &value);
  if (y) *y = value;
  return status;
}
