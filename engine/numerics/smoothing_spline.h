#pragma once
// Spline tables that smooth their samples instead of interpolating them:
// the coefficients come from a recursive second-order filter pair (causal
// and anticausal, with a complex-conjugate pole pair) derived from one
// smoothing value lambda.  Larger lambda smooths more; lambda <= 0
// interpolates.
#include "engine/numerics/spline_lookup_table.h"

// The filter of one smoothing value.
struct QsaSmoothingFilter {
  double a;        // 2 rho cos(omega)
  double b;        // rho^2
  double d;        // (1 - a + b)^2, the gain
  double rho;
  double omega;
  int horizon;     // terms after which rho^K is about 1e-15

  // Impulse-response weight rho^j sin((j + 1) omega) / sin(omega).
  double Weight(int j) const;
};

// The filter of lambda (lambda at or above 1/24; the setters substitute
// 1/23 below that and blend).
QsaSmoothingFilter QsaMakeSmoothingFilter(double lambda);

class smoothingSpline1D : public splineLookupTable1D {
 public:
  smoothingSpline1D() = default;

  // Open smoothing table; exactly SetFromSamples for lambda <= 0 or fewer
  // than three samples.
  virtual QsaStatus SetSmoothed(const double* samples, int count, double lambda);
  // Periodic smoothing table.  horizon (optional): a non-zero value is used
  // as the number of start terms K, else K is computed; the K used is
  // written back.
  virtual QsaStatus SetSmoothedPeriodic(const double* samples, int count, double lambda, int* horizon);
};

// A smoothed copy of the samples (the knot values of an open smoothing
// table), as many values as given.
qsaVectorG<double> QsaSmoothSamples(const qsaVectorG<double>& samples, double lambda);
