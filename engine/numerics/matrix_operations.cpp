/*
 * Does arithmetic, copying, clamping, joining and averaging directly on the matrices' row-major
 * buffers. Functions walk either all rows x cols elements or just the first cols, which is the
 * whole of a vector but only the first row of anything taller. Functions that build a vector
 * signal failure by an empty result. Apart from CopyValues and Equals, operand shapes are not
 * compared, so callers must supply enough elements.
 */
#include "engine/numerics/matrix_operations.h"

#include <algorithm>
#include <cmath>

namespace {

template <typename T>
int64_t Count(const qsaMatrixCtG<T>& m) {
  return static_cast<int64_t>(m.Rows()) * m.Cols();
}

// Passes op each element with its index. In a 3 x 4 matrix only elements 0 to 3 change; the other
// 8 keep their values.
template <typename Op>
void OnFirstColumns(qsaMatrixG<double>& matrix, Op op) {
  double* data = matrix.Data();
  for (int i = 0; i < matrix.Cols(); ++i) op(data[i], i);
}

template <typename T>
qsaMatrixG<T> Concat(const qsaMatrixCtG<T>& a, const qsaMatrixCtG<T>& b) {
  const int na = static_cast<int>(Count(a)), nb = static_cast<int>(Count(b));
  qsaMatrixG<T> out(1, na + nb);
  // A failed allocation shows up as a wrong column count and is caught before anything is written.
  if (out.Cols() != na + nb) return qsaMatrixG<T>();
  std::copy(a.Data(), a.Data() + na, out.Data());
  std::copy(b.Data(), b.Data() + nb, out.Data() + na);
  return out;
}

}  // namespace

QsaStatus CopyValues(qsaMatrixG<double>& matrix, const qsaMatrixCtG<double>& other) {
  // Elements are taken consecutively: filling 2 x 2 from 2 x 3 reads elements 0 to 3, which is
  // other's first row and one element of its second.
  if (matrix.Rows() != other.Rows() || other.Cols() < matrix.Cols()) return kQsaBadArgument;
  std::copy(other.Data(), other.Data() + Count(matrix), matrix.Data());
  return kQsaOk;
}

void CopyElements(qsaMatrixG<double>& matrix, const qsaMatrixCtG<double>& other) {
  std::copy(other.Data(), other.Data() + Count(matrix), matrix.Data());
}

QsaStatus Attach(qsaMatrixCtG<double>& matrix, double* array, int rows, int cols) {
  const qsaMatrixCtG<double> view(array, rows, cols);
  // A constructor cannot return a status, so it is read here, before the assignment; on failure
  // matrix keeps what it held.
  if (qsaMatrixLastStatus != kQsaOk) return static_cast<QsaStatus>(qsaMatrixLastStatus);
  matrix.qsaMatrixCtG<double>::operator=(view);
  return kQsaOk;
}

QsaStatus AttachArray(qsaMatrixCtG<double>& matrix, double* array, int n) { return Attach(matrix, array, 1, n); }

void Clamp(qsaMatrixG<double>& matrix, double lo, double hi) {
  double* data = matrix.Data();
  for (int64_t i = 0; i < Count(matrix); ++i) {
    if (data[i] <= lo) {
      data[i] = lo;
    } else if (data[i] >= hi) {
      data[i] = hi;
    }
  }
}

void ClampMin(qsaMatrixG<double>& matrix, double x) {
  double* data = matrix.Data();
  for (int64_t i = 0; i < Count(matrix); ++i) data[i] = std::max(data[i], x);
}

void MinWith(qsaMatrixG<double>& matrix, const qsaMatrixCtG<double>& other) {
  double* data = matrix.Data();
  for (int64_t i = 0; i < Count(matrix); ++i) data[i] = std::min(data[i], other.Data()[i]);
}

bool Equals(const qsaMatrixCtG<double>& a, const qsaMatrixCtG<double>& b) {
  // The same buffer in the same shape is equal without a look at the values, so a matrix holding
  // NaN equals itself but not its copy.
  if (a.Data() == b.Data() && a.Rows() == b.Rows() && a.Cols() == b.Cols()) return true;
  if (a.Rows() != b.Rows() || a.Cols() != b.Cols()) return false;
  return std::equal(a.Data(), a.Data() + Count(a), b.Data());
}

int IndexOfMaxAbs(const qsaMatrixCtG<double>& matrix) {
  int best = 0;
  double largest = -1.0;
  for (int64_t i = 0; i < Count(matrix); ++i) {
    // The strict comparison keeps the first of equal magnitudes, so -3, 3 gives index 0; NaN is
    // never chosen.
    if (std::fabs(matrix.Data()[i]) > largest) {
      largest = std::fabs(matrix.Data()[i]);
      best = static_cast<int>(i);
    }
  }
  return best;
}

// The view does not own its elements, so matrix's buffer must outlive it. With 10 elements and
// index 7, n = -1 views 3, while n = 4 gives an empty view.
qsaVectorG<double> Segment(qsaMatrixG<double>& matrix, int index, int n) {
  qsaVectorG<double> view;
  const int64_t available = Count(matrix) - index;
  if (n == -1) n = static_cast<int>(available);
  if (n <= 0 || index < 0 || n > available) return view;
  Attach(view, matrix.Data() + index, 1, n);
  return view;
}

void AddScalar(qsaMatrixG<double>& matrix, double x) {
  OnFirstColumns(matrix, [x](double& v, int) { v += x; });
}
void SubtractScalar(qsaMatrixG<double>& matrix, double x) {
  OnFirstColumns(matrix, [x](double& v, int) { v -= x; });
}
void ScaleBy(qsaMatrixG<double>& matrix, double x) {
  OnFirstColumns(matrix, [x](double& v, int) { v *= x; });
}
// Multiplies by the reciprocal, so x = 0 turns elements into infinities, or into NaN where they
// were 0.
void DivideBy(qsaMatrixG<double>& matrix, double x) { ScaleBy(matrix, 1.0 / x); }
void MultiplyElements(qsaMatrixG<double>& matrix, const qsaMatrixCtG<double>& other) {
  OnFirstColumns(matrix, [&other](double& v, int i) { v *= other.Data()[i]; });
}
void DivideElements(qsaMatrixG<double>& matrix, const qsaMatrixCtG<double>& other) {
  OnFirstColumns(matrix, [&other](double& v, int i) { v /= other.Data()[i]; });
}
void AddScaled(qsaMatrixG<double>& matrix, const qsaMatrixCtG<double>& other, double x) {
  OnFirstColumns(matrix, [&other, x](double& v, int i) { v += x * other.Data()[i]; });
}

QsaStatus Linspace(qsaMatrixG<double>& matrix, double a, double b, int count) {
  if (count <= 1) return kQsaBadArgument;
  const QsaStatus status = matrix.Resize(1, count);
  if (status != kQsaOk) return status;
  // The cast keeps the division from truncating to 0. From 0 to 10 with count 5, the fraction
  // grows by 0.25 and gives 0, 2.5, 5, 7.5, 10.
  for (int i = 0; i < count; ++i) matrix.Data()[i] = a + (b - a) * (static_cast<double>(i) / (count - 1));
  return kQsaOk;
}

qsaVectorG<double> QsaConcatVectors(const qsaMatrixCtG<double>& a, const qsaMatrixCtG<double>& b) {
  qsaVectorG<double> out;
  out.qsaMatrixCtG<double>::operator=(Concat(a, b));
  return out;
}

qsaVectorCtG<int> QsaConcatIntVectors(const qsaMatrixCtG<int>& a, const qsaMatrixCtG<int>& b) {
  qsaVectorCtG<int> out;
  out.qsaMatrixCtG<int>::operator=(Concat(a, b));
  return out;
}

QsaStatus QsaLog10WithFloor(const qsaMatrixCtG<double>& source, qsaMatrixG<double>& target, double floor) {
  const QsaStatus status = target.Resize(source.Rows(), source.Cols());
  if (status != kQsaOk) return status;
  // A positive floor keeps zero and negative values out of the logarithm: with floor 0.001, an
  // element of 0 becomes -3.
  for (int64_t i = 0; i < Count(source); ++i) target.Data()[i] = std::log10(std::max(source.Data()[i], floor));
  return kQsaOk;
}

QsaStatus QsaLog10WithFloorVector(const qsaMatrixCtG<double>& source, qsaVectorG<double>& target,
                                  double floor) {
  const QsaStatus status = target.Resize(source.Cols());
  if (status != kQsaOk) return status;
  for (int i = 0; i < source.Cols(); ++i) target[i] = std::log10(std::max(source.Data()[i], floor));
  return kQsaOk;
}

// A row listed twice counts twice: indices 0, 0, 3 give row 0 a weight of 2/3. Each index must lie
// in 0 to Rows() - 1.
qsaVectorG<double> QsaMeanOfSelectedRows(const qsaMatrixCtG<double>& matrix, const qsaMatrixCtG<int>& indices) {
  const int64_t listed = static_cast<int64_t>(indices.Rows()) * indices.Cols();
  if (listed == 0 || matrix.Cols() == 0) return qsaVectorG<double>();
  // The sums below start from the new vector's own values, so this relies on it being created
  // zeroed.
  qsaVectorG<double> mean(matrix.Cols());
  if (mean.Size() != matrix.Cols()) return qsaVectorG<double>();
  for (int64_t r = 0; r < listed; ++r) {
    const double* row = matrix.Data() + static_cast<int64_t>(indices.Data()[r]) * matrix.Cols();
    for (int j = 0; j < matrix.Cols(); ++j) mean[j] += row[j];
  }
  for (int j = 0; j < matrix.Cols(); ++j) mean[j] /= static_cast<double>(listed);
  return mean;
}

qsaVectorG<double> QsaMeanOfRows(const qsaMatrixCtG<double>& matrix) {
  if (matrix.Cols() == 0 || matrix.Rows() == 0) return qsaVectorG<double>();
  qsaVectorG<double> mean(matrix.Cols());
  if (mean.Size() != matrix.Cols()) return qsaVectorG<double>();
  for (int r = 0; r < matrix.Rows(); ++r) {
    for (int j = 0; j < matrix.Cols(); ++j) mean[j] += matrix(r, j);
  }
  for (int j = 0; j < matrix.Cols(); ++j) mean[j] /= matrix.Rows();
  return mean;
}
