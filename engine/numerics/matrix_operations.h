#pragma once
// Element-wise operations, views and reductions on the colour library's
// shared-buffer matrices, as the engine's numerics and multi-ink model use
// them.  The matrices' own rules apply: assignment shares a buffer,
// CopyFrom copies, a shared buffer cannot be reshaped (2001).  The
// template serves every element type the engine uses (int, bool and int
// vectors as elements, whose copies share their buffers).
#include <cstdint>

#include "colorlib/numeric/shared_matrix.h"
#include "framework/core/status.h"

template <typename T>
void Fill(qsaMatrixG<T>& matrix, T value) {
  const int64_t count = static_cast<int64_t>(matrix.Rows()) * matrix.Cols();
  T* data = matrix.Data();
  for (int64_t i = 0; i < count; ++i) data[i] = value;
}

// 20003 unless the row counts are equal and other has at least as many
// columns; copies the first rows x cols elements of other's buffer.
QsaStatus CopyValues(qsaMatrixG<double>& matrix, const qsaMatrixCtG<double>& other);
// Copies rows x cols elements in storage order; same shape expected.
void CopyElements(qsaMatrixG<double>& matrix, const qsaMatrixCtG<double>& other);

// Views rows x cols doubles owned by the caller (never freed); rows x cols
// <= 0 leaves an empty matrix.  21002 when the view cannot be made.
QsaStatus Attach(qsaMatrixCtG<double>& matrix, double* array, int rows, int cols);
QsaStatus AttachArray(qsaMatrixCtG<double>& matrix, double* array, int n);  // 1 x n

// Elements at or below lo become lo, else those at or above hi become hi.
void Clamp(qsaMatrixG<double>& matrix, double lo, double hi);
void ClampMin(qsaMatrixG<double>& matrix, double x);
void MinWith(qsaMatrixG<double>& matrix, const qsaMatrixCtG<double>& other);  // same shape
bool Equals(const qsaMatrixCtG<double>& a, const qsaMatrixCtG<double>& b);
// Index of the first element of largest magnitude; 0 when empty.
int IndexOfMaxAbs(const qsaMatrixCtG<double>& matrix);
// A view of n elements from index (n = -1: to the end; n <= 0 otherwise:
// empty); writing through the view changes the matrix.
qsaVectorG<double> Segment(qsaMatrixG<double>& matrix, int index, int n);

// On the first cols elements (the whole of a vector).
void AddScalar(qsaMatrixG<double>& matrix, double x);
void SubtractScalar(qsaMatrixG<double>& matrix, double x);
void ScaleBy(qsaMatrixG<double>& matrix, double x);
void DivideBy(qsaMatrixG<double>& matrix, double x);
void MultiplyElements(qsaMatrixG<double>& matrix, const qsaMatrixCtG<double>& other);
void DivideElements(qsaMatrixG<double>& matrix, const qsaMatrixCtG<double>& other);
void AddScaled(qsaMatrixG<double>& matrix, const qsaMatrixCtG<double>& other, double x);

// 1 x count values from a to b; 20003 for count <= 1, else the reshaping
// status.
QsaStatus Linspace(qsaMatrixG<double>& matrix, double a, double b, int count);

// a's elements followed by b's; empty when it cannot be allocated.
qsaVectorG<double> QsaConcatVectors(const qsaMatrixCtG<double>& a, const qsaMatrixCtG<double>& b);
qsaVectorCtG<int> QsaConcatIntVectors(const qsaMatrixCtG<int>& a, const qsaMatrixCtG<int>& b);
// target = log10(max(v, floor)) element by element, in source's shape.
QsaStatus QsaLog10WithFloor(const qsaMatrixCtG<double>& source, qsaMatrixG<double>& target, double floor);
// The same over the first cols elements of a one-row source.
QsaStatus QsaLog10WithFloorVector(const qsaMatrixCtG<double>& source, qsaVectorG<double>& target,
                                  double floor);
// Mean of the listed rows; empty when the list is empty.
qsaVectorG<double> QsaMeanOfSelectedRows(const qsaMatrixCtG<double>& matrix, const qsaMatrixCtG<int>& indices);
// Mean of all rows; empty for a matrix without columns.
qsaVectorG<double> QsaMeanOfRows(const qsaMatrixCtG<double>& matrix);
