// Row selection over device and spectra matrices of the spectral printer
// model.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/printer/spectral_printer_model.h"

namespace {

qsaVectorG<int> ToVector(const std::vector<int>& indices) {
  qsaVectorG<int> out(static_cast<int32_t>(indices.size()));
  for (int i = 0; i < out.Size(); ++i) out[i] = indices[i];
  return out;
}

// Calls keep with column and value and drops a row at its first failing column. Indices come out
// ascending, and a matrix without columns keeps every row, since nothing can fail.
template <typename Keep>
qsaVectorG<int> SelectRows(const qsaMatrixCtG<double>& matrix, Keep keep) {
  std::vector<int> rows;
  for (int r = 0; r < matrix.Rows(); ++r) {
    bool all = true;
    for (int c = 0; all && c < matrix.Cols(); ++c) all = keep(c, matrix(r, c));
    if (all) rows.push_back(r);
  }
  return ToVector(rows);
}

// Quicksort of the index range [lo, hi] by value, middle element as pivot.
void SortIndices(const qsaVectorG<double>& values, qsaVectorG<int>& index, int lo, int hi) {
  while (lo < hi) {
    // The pivot is held as a value because the swaps below move index entries. Both scans stop at
    // values equal to it, so neither runs out of the range.
    const double pivot = values[index[(lo + hi) / 2]];
    int i = lo, j = hi;
    while (i <= j) {
      while (values[index[i]] < pivot) ++i;
      while (values[index[j]] > pivot) --j;
      // Equal entries are swapped too: i and j must both move on, or a run of equal values would
      // loop forever.
      if (i <= j) std::swap(index[i++], index[j--]);
    }
    // Recurse into the smaller part, loop over the larger one.
    if (j - lo < hi - i) {
      SortIndices(values, index, lo, j);
      lo = i;
    } else {
      SortIndices(values, index, i, hi);
      hi = j;
    }
  }
}

}  // namespace

qsaVectorG<int> QsaRowsNear(const qsaMatrixCtG<double>& matrix, const double* reference, double tol) {
  return SelectRows(matrix, [reference, tol](int c, double v) { return std::fabs(v - reference[c]) < tol; });
}

// With mask {1, 0, 1} the row {30, 0, 5} is kept, while {30, 2, 5} and {30, 0, 0} are dropped.
qsaVectorG<int> QsaRowsWithInkPattern(const qsaMatrixCtG<double>& matrix, const double* mask) {
  return SelectRows(matrix, [mask](int c, double v) { return (v > 0.0) == (mask[c] != 0.0); });
}

qsaVectorG<double> QsaMeanOfColumns(const qsaMatrixCtG<double>& matrix, const qsaVectorG<int>& rows) {
  qsaVectorG<double> mean;
  if (rows.Size() == 0 || mean.Resize(matrix.Cols()) != kQsaOk) return mean;
  for (int c = 0; c < matrix.Cols(); ++c) {
    double sum = 0.0;
    for (int k = 0; k < rows.Size(); ++k) sum += matrix(rows[k], c);
    mean[c] = sum / rows.Size();
  }
  return mean;
}

// The first index belongs to the smallest value. Equal values may come out in either order, as the
// swaps are not stable.
qsaVectorG<int> QsaSortPermutation(const qsaVectorG<double>& values) {
  qsaVectorG<int> index(values.Size());
  for (int i = 0; i < index.Size(); ++i) index[i] = i;
  if (index.Size() > 1) SortIndices(values, index, 0, index.Size() - 1);
  return index;
}
