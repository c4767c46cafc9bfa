#pragma once
// A one-dimensional curve through sample points, evaluated piecewise
// linearly; and small helpers on row-major double matrices.
#include <cstdint>

enum : int32_t {
  kInterpolatorInside = 0,
  kInterpolatorCreated = 1,
  kInterpolatorEqualNeighbours = 3,
  kInterpolatorPrepared = 4,
  kInterpolatorOutside = 5,
};

class CCurveInterpolator {
 public:
  CCurveInterpolator() = default;
  CCurveInterpolator(const CCurveInterpolator&) = delete;
  CCurveInterpolator& operator=(const CCurveInterpolator&) = delete;
  ~CCurveInterpolator();

  // Negative x become 0 and a run of leading zeros is spread evenly up to
  // the first non-zero x; 1 (no curve) when two neighbouring x are equal.
  int Prepare();
  // The value at x on the first segment holding it (status 0), else on the
  // last segment's line (status 5); -1 without a curve.
  double Evaluate(double x);

  double* x = nullptr;  // count values, the caller's
  double* y = nullptr;  // count values, the caller's
  double lastValue = -1.0;
  int16_t count = 0;
  int32_t mode = 0;  // piecewise linear
  int32_t status = kInterpolatorCreated;

 private:
  void SpreadLeadingZeros();
  void FreeWork();
  double* slopes_ = nullptr;
  double* intercepts_ = nullptr;
};

// Inverts the n x n matrix in place with partial pivoting; n, or 0 (the
// matrix unchanged) when it is singular or holds a non-finite value.
int MatrixInvert(double* a, int n);
void MatrixTranspose(const double* src, int rows, int cols, double* dst);
// out = a x b; -1 (nothing written) when colsA differs from rowsB.
int MatrixMultiply(const double* a, int rowsA, int colsA, const double* b, int rowsB, int colsB, double* out);
// out (rowsP x rowsQ) = P Q^T (Q Q^T)^-1, the M minimising |M Q - P|^2;
// -1 when the columns differ or Q Q^T cannot be inverted.
int MatrixLeastSquaresFit(const double* p, int rowsP, int colsP, const double* q, int rowsQ, int colsQ, double* out);
