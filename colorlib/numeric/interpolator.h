#pragma once
// One-dimensional interpolators over a table of points.  A caller sizes
// the table, sets every point in ascending abscissa order, prepares the
// interpolator once and then evaluates it as often as needed; a spline
// must be prepared again after its points change.
#include <cstdint>
#include <memory>

#include "framework/core/status.h"

class Interpolator {
 public:
  virtual ~Interpolator() = default;
  // Makes room for count points, all zero.  On failure (kQsaOutOfMemory)
  // the interpolator keeps its previous table.
  virtual QsaStatus SetSize(int32_t count) = 0;
  virtual double* GetX() = 0;
  // kQsaBadArgument for an index outside 0..count-1.
  virtual QsaStatus SetPoint(int32_t index, double x, double y) = 0;
  // Writes only the outputs that are given.
  virtual QsaStatus GetPoint(int32_t index, double* x, double* y) const = 0;
  virtual QsaStatus Prepare() = 0;
  virtual QsaStatus Evaluate(double x, double* y) const = 0;
};

// The table of points shared by every kind.
class BasicInterpolator : public Interpolator {
 public:
  QsaStatus SetSize(int32_t count) override;
  double* GetX() override { return x_.get(); }
  QsaStatus SetPoint(int32_t index, double x, double y) override;
  QsaStatus GetPoint(int32_t index, double* x, double* y) const override;
  QsaStatus Prepare() override { return kQsaOk; }

  int32_t Count() const { return count_; }

 protected:
  const double* X() const { return x_.get(); }
  const double* Y() const { return y_.get(); }

 private:
  std::unique_ptr<double[]> x_;
  std::unique_ptr<double[]> y_;
  int32_t count_ = 0;
};

// Piecewise linear, held at the end values.
class LinearInterpolator : public BasicInterpolator {
 public:
  QsaStatus Evaluate(double x, double* y) const override;
};

// Not-a-knot cubic spline through at least 2 and at most 33 points.
class SplineInterpolator : public BasicInterpolator {
 public:
  QsaStatus SetSize(int32_t count) override;
  // kQsaBadSize for fewer than two points, too many or non-increasing
  // abscissae.
  QsaStatus Prepare() override;
  // kQsaBadSize when the table has fewer than two points.
  QsaStatus Evaluate(double x, double* y) const override;

 private:
  std::unique_ptr<double[]> a_, b_, c_, d_;
};
