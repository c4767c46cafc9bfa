#pragma once
// Uniform cubic B-spline tables: a handful of samples become a fast,
// smooth function of one or two variables.  A table stores B-spline
// coefficients on equally spaced knots and the scale that maps an input
// value onto the knot index, so evaluation costs one multiplication, one
// truncation and four weighted coefficients.
//
// Open table from count samples: count + 3 coefficients, c[1..count]
// interior, the outer ones point reflections; sample k sits at input
// k / (count - 1).  Periodic table from count samples of one period:
// count + 4 coefficients; sample k sits at input k / count and input 1
// repeats sample 0.
#include "colorlib/numeric/shared_matrix.h"
#include "framework/core/status.h"

class splineLookupTable1D : public qsaVectorG<double> {
 public:
  splineLookupTable1D() = default;
  splineLookupTable1D(const splineLookupTable1D&) = default;  // shares the coefficients
  ~splineLookupTable1D() override = default;

  // Value at x without any check; valid for 0 <= x <= InputRange().
  double Evaluate(double x) const;
  // x below 0 (or NaN) is taken as 0, x at or above the range as the range;
  // 0 for a table without coefficients.
  double EvaluateClamped(double x) const;
  // 20101 when x is not above 0 (nothing changes); else the inputs run from
  // 0 to x.
  QsaStatus SetInputRange(double x);

  // Interpolating tables; the status of reshaping the coefficient vector.
  virtual QsaStatus SetFromSamples(const double* samples, int count);
  virtual QsaStatus SetFromPeriodicSamples(const double* samples, int count);
  QsaStatus SetSamples(const qsaVectorG<double>& samples);
  QsaStatus SetPeriodicSamples(const qsaVectorG<double>& samples);

  // Copy scale and range, then the coefficients deeply.
  using qsaVectorG<double>::CopyFrom;
  QsaStatus CopyFrom(const splineLookupTable1D& other);
  splineLookupTable1D& operator=(const splineLookupTable1D& other);

  // Per knot step of the index, one value per knot (N - 3 values); empty
  // when they cannot be allocated.
  qsaVectorG<double> KnotValues() const;
  qsaVectorG<double> KnotSlopes() const;
  qsaVectorG<double> KnotCurvatures() const;
  // EvaluateClamped of every element, in a new matrix of the same shape.
  qsaMatrixG<double> EvaluateMatrix(const qsaMatrixCtG<double>& matrix) const;

  double Scale() const { return scale_; }
  double InputRange() const { return inputRange_; }

 protected:
  void SetScale(double scale, double inputRange) {
    scale_ = scale;
    inputRange_ = inputRange;
  }

 private:
  double scale_ = 1.0;       // knot intervals per unit of input
  double inputRange_ = 1.0;  // the largest valid input
};

// Two-dimensional table of R x C coefficients; every table of the system is
// square.  The first input moves along a row (through the columns), the
// second through the rows.
class splineLookupTable2D : public qsaMatrixG<double> {
 public:
  splineLookupTable2D() = default;

  // 20101 when either range is not above 0 (nothing changes).
  QsaStatus SetInputRanges(double rangeU, double rangeV);
  // Square interpolating table of count x count samples (row-major, the
  // first input along a row): (count + 3)^2 coefficients, inputs 0..1.
  QsaStatus SetFromSamples(const double* samples, int count);
  double Evaluate(double u, double v) const;  // no checks
  double EvaluateClamped(double u, double v) const;

  double ScaleU() const { return scaleU_; }
  double ScaleV() const { return scaleV_; }

 private:
  double scaleU_ = 1.0;
  double rangeU_ = 1.0;
  double scaleV_ = 1.0;
  double rangeV_ = 1.0;
};

// Open interpolation coefficients of count samples into a vector of at
// least count + 3 elements (20003 when it is shorter).
QsaStatus QsaBSplineCoefficients(const double* samples, qsaVectorG<double>& coeffs, int count);
// Periodic coefficients into at least count + 4 elements.
QsaStatus QsaBSplineCoefficientsPeriodic(const double* samples, qsaVectorG<double>& coeffs, int count);
// Recomputes the reflected outer coefficients; 21004 for fewer than 4.
QsaStatus QsaExtendSplineEnds(qsaVectorG<double>& coeffs);
// Forces the value at the last knot; 21004 for fewer than 4 coefficients.
QsaStatus QsaSetSplineEndValue(qsaVectorG<double>& coeffs, double value);
// Forces the values at the first and the last knot.
QsaStatus QsaSetSplineEndValues(qsaVectorG<double>& coeffs, double first, double last);
