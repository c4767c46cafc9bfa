#pragma once
// Least-squares fit functions of the spectral printer model: the log10
// reflectances of sample rows predicted from a few parameters in 0..1.
// InkRampFit fits an ink's coverage and thickness curves to a ramp of
// single-ink tints; OverprintFit fits the trapping factor of one ink over
// another.
#include <vector>

#include "colorlib/numeric/shared_matrix.h"
#include "engine/numerics/spline_lookup_table.h"
#include "engine/printer/vector_function.h"
#include "framework/core/status.h"

inline constexpr double kQsaLogReflectanceFloor = 0.001;

// Coverage curve of p0..p2 over device 0..range: the B-spline of the eight
// coefficients (-p0, 0, p0, p1, p2, 1, 2 - p2, 2 - p1), 0 at 0 and 1 at range.
QsaStatus QsaBuildCoverageCurve(splineLookupTable1D& curve, const double* p, double range);
// Thickness curve of p3: p3 up to 60 % of range, rising to 1 at range.
QsaStatus QsaBuildThicknessCurve(splineLookupTable1D& curve, double p3, double range);
// log10 of every value, values below the floor taken as the floor.
void QsaLogReflectance(double* values, int count);

class SpectralFitFunction : public Function {
 public:
  SpectralFitFunction(int n, int rows, int bands);

  void Evaluate(const double* x, double* out, int m) override;
  // The predicted log10 reflectances (rows x bands, row-major) of params.
  virtual void PredictSamples(const double* params, double* out) = 0;

  // Ratio of the largest to the smallest singular value of the weighted
  // normal matrix at params (moved into [0.02, 0.98]); -1 when it is
  // singular or cannot be formed.
  double Condition();
  // 0 when the condition (with the thickness parameter frozen when needed)
  // is within threshold, else 20101.
  QsaStatus CheckConditioning(double threshold);
  // Minimises from params into out; the done flag of the minimisation.
  bool Solve(double* out);

  int ParameterCount() const { return n_; }
  int Components() const { return rows_ * bands_; }

  std::vector<double> targets;
  std::vector<double> weights;
  std::vector<char> isFree;
  std::vector<double> lower, upper, steps, params;
  int maxIter = 100;
  double relStep = 0.05;
  double minSum = -1.0, maxSum = -1.0;
  double stepTol = 1e-4, resTol = 1e-4;
  bool useStepTest = true;
  bool stopAtZero = false;
  bool done = false;
  double cost = 0.0;

 protected:
  int n_;
  int rows_;
  int bands_;
};

class InkRampFit : public SpectralFitFunction {
 public:
  InkRampFit(int rows, int bands);
  void PredictSamples(const double* params, double* out) override;
  // The device values of the ramp rows (rows entries).
  void SetDevice(const std::vector<double>& values);

  qsaVectorG<double> q, rg, fluorescence;
  double base = 0.0;
  double x = 0.005;
  double range = 100.0;

 private:
  std::vector<double> device_, coverage_, thickness_;
  splineLookupTable1D coverageCurve_, thicknessCurve_;
  double lastThickness_ = -1.0;
  bool deviceChanged_ = true;
};

class OverprintFit : public SpectralFitFunction {
 public:
  explicit OverprintFit(int bands);
  void PredictSamples(const double* params, double* out) override;

  qsaVectorG<double> qBelow, qAbove, rg, fluorescence;
  double base = 0.0;
  double x = 0.005;

 private:
  qsaVectorG<double> q_;
};
