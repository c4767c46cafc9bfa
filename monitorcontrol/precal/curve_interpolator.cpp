/*
 * Fits straight segments through the caller's points and solves small matrix problems. Prepare
 * first tidies x in the caller's own array, then stores a slope and a start value per segment;
 * Evaluate needs both and searches the segments in order. The matrix helpers keep no state, and
 * the least-squares fit is built from the other three.
 */
#include "monitorcontrol/precal/curve_interpolator.h"

#include <cmath>
#include <vector>

#include "colorlib/numeric/numeric_kernel.h"

CCurveInterpolator::~CCurveInterpolator() { FreeWork(); }

void CCurveInterpolator::FreeWork() {
  delete[] slopes_;
  delete[] intercepts_;
  slopes_ = intercepts_ = nullptr;
}

void CCurveInterpolator::SpreadLeadingZeros() {
  int last = -1;
  for (int i = 0; i < count; ++i) {
    if (x[i] < 0) x[i] = 0;
  }
  for (int i = 0; i < count && x[i] == 0; ++i) last = i;
  // A single leading zero is already distinct from its neighbour, and an all-zero x has no
  // non-zero value to spread towards, so Prepare then reports equal neighbours.
  if (last <= 0 || last >= count - 1) return;
  const double next = x[last + 1];
  // With x = 0, 0, 0, 30, last is 2 and next is 30, giving 0, 10, 20, 30.
  for (int i = 0; i <= last; ++i) x[i] = i * next / (last + 1);
}

int CCurveInterpolator::Prepare() {
  if (count <= 0) return 0;
  if (!slopes_) slopes_ = new double[count];
  if (!intercepts_) intercepts_ = new double[count];
  SpreadLeadingZeros();
  for (int i = 0; i + 1 < count; ++i) {
    if (x[i + 1] == x[i]) {
      status = kInterpolatorEqualNeighbours;
      FreeWork();
      // A zero count makes later Evaluate calls return -1 instead of reading the freed slopes.
      count = 0;
      return 1;
    }
    slopes_[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]);
    intercepts_[i] = y[i];
  }
  status = kInterpolatorPrepared;
  return 0;
}

double CCurveInterpolator::Evaluate(double at) {
  lastValue = -1.0;
  status = kInterpolatorOutside;
  if (count < 2 || !slopes_) return lastValue;
  for (int i = 0; i + 1 < count; ++i) {
    if (x[i] <= at && at <= x[i + 1]) {
      status = kInterpolatorInside;
      lastValue = (at - x[i]) * slopes_[i] + intercepts_[i];
      return lastValue;
    }
  }
  // Values below the first x are extended from this last segment too, not from the first.
  const int i = count - 2;
  lastValue = (at - x[i]) * slopes_[i] + intercepts_[i];
  return lastValue;
}

int MatrixInvert(double* a, int n) {
  if (n <= 0 || n >= kQsaMatrixLimit) return 0;
  for (int i = 0; i < n * n; ++i) {
    if (!std::isfinite(a[i])) return 0;
  }
  std::vector<double> inverse(static_cast<size_t>(n) * n);
  if (QsaMatrixInvertPivot(n, a, inverse.data()) != kQsaOk) return 0;
  for (double v : inverse) {
    if (!std::isfinite(v)) return 0;
  }
  // The input is overwritten only after each entry of the inverse has proved finite.
  QsaVectorCopy(n * n, inverse.data(), a);
  return n;
}

void MatrixTranspose(const double* src, int rows, int cols, double* dst) {
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < cols; ++j) dst[j * rows + i] = src[i * cols + j];
  }
}

// out must not overlap a or b, since its entries are written while the inputs are still being
// read.
int MatrixMultiply(const double* a, int rowsA, int colsA, const double* b, int rowsB, int colsB, double* out) {
  if (colsA != rowsB) return -1;
  for (int i = 0; i < rowsA; ++i) {
    for (int k = 0; k < colsB; ++k) {
      double sum = 0;
      for (int j = 0; j < colsA; ++j) sum += a[i * colsA + j] * b[j * colsB + k];
      out[i * colsB + k] = sum;
    }
  }
  return 0;
}

int MatrixLeastSquaresFit(const double* p, int rowsP, int colsP, const double* q, int rowsQ, int colsQ, double* out) {
  if (colsP != colsQ) return -1;
  std::vector<double> qt(static_cast<size_t>(colsQ) * rowsQ), pqt(static_cast<size_t>(rowsP) * rowsQ),
      qqt(static_cast<size_t>(rowsQ) * rowsQ);
  MatrixTranspose(q, rowsQ, colsQ, qt.data());
  MatrixMultiply(p, rowsP, colsP, qt.data(), colsQ, rowsQ, pqt.data());
  MatrixMultiply(q, rowsQ, colsQ, qt.data(), colsQ, rowsQ, qqt.data());
  // Q needs rowsQ linearly independent columns (samples); with fewer, Q Q^T is singular and out
  // stays unwritten.
  if (MatrixInvert(qqt.data(), rowsQ) != rowsQ) return -1;
  return MatrixMultiply(pqt.data(), rowsP, rowsQ, qqt.data(), rowsQ, rowsQ, out);
}
