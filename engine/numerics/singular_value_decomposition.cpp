/*
 * Factors a dense row-major matrix into U, singular values and V, and derives a pseudo-inverse and
 * a condition number from them. Reflections first reduce the matrix to two diagonals and leave
 * their vectors in a; V and then U are built from those vectors, and shifted QR sweeps rotate the
 * superdiagonal away while turning the columns of U and V in step. The order is fixed because
 * later stages overwrite what earlier ones read. A caller that still needs its matrix must pass a
 * copy.
 */
#include "engine/numerics/singular_value_decomposition.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "framework/core/status.h"
#include "engine/numerics/work_memory.h"

namespace {

constexpr int kMaxSweeps = 30;
constexpr double kPseudoInverseThreshold = 1e-5;
// Square of the double precision epsilon.
constexpr double kNegligibleRatio = 4.93e-32;

// Householder reduction to bidiagonal form: the diagonal goes to w, the
// superdiagonal to e; returns the largest |w[i]| + |e[i]|.  A part whose
// magnitudes are all far below rounding (the residue of a rank-deficient
// matrix, shrinking geometrically) counts as zero: transforming it would
// divide by values near the underflow limit and overflow when the
// transformations are accumulated.
double Bidiagonalise(int m, int n, double* a, double* w, double* e) {
  auto A = [a, n](int i, int j) -> double& { return a[static_cast<size_t>(i) * n + j]; };
  double largest = 0.0;
  for (size_t i = 0; i < static_cast<size_t>(m) * n; ++i) largest = std::max(largest, std::fabs(a[i]));
  const double negligible = largest * kNegligibleRatio;
  double g = 0.0, scale = 0.0, anorm = 0.0;
  for (int i = 0; i < n; ++i) {
    const int l = i + 1;
    // Superdiagonal entry left by the row step of the previous round; scale and g start at 0, so
    // e[0] is 0, which the split search in Diagonalise relies on.
    e[i] = scale * g;
    g = scale = 0.0;
    double s = 0.0;
    if (i < m) {
      for (int k = i; k < m; ++k) scale += std::fabs(A(k, i));
      if (scale > negligible) {
        for (int k = i; k < m; ++k) {
          // Dividing by the column's absolute sum keeps the squares in range. For a column (3, 4):
          // scale 7, s = 25/49, g = -5/7, so w becomes -5.
          A(k, i) /= scale;
          s += A(k, i) * A(k, i);
        }
        const double f = A(i, i);
        // g takes the sign opposite to f, so f - g adds magnitudes instead of cancelling, and h =
        // -(s + |f| sqrt(s)) stays below zero.
        g = -std::copysign(std::sqrt(s), f);
        const double h = f * g - s;
        A(i, i) = f - g;
        for (int j = l; j < n; ++j) {
          double sum = 0.0;
          for (int k = i; k < m; ++k) sum += A(k, i) * A(k, j);
          const double factor = sum / h;
          for (int k = i; k < m; ++k) A(k, j) += factor * A(k, i);
        }
        for (int k = i; k < m; ++k) A(k, i) *= scale;
      }
    }
    w[i] = scale * g;
    g = scale = s = 0.0;
    if (i < m && i != n - 1) {
      for (int k = l; k < n; ++k) scale += std::fabs(A(i, k));
      if (scale > negligible) {
        for (int k = l; k < n; ++k) {
          A(i, k) /= scale;
          s += A(i, k) * A(i, k);
        }
        const double f = A(i, l);
        g = -std::copysign(std::sqrt(s), f);
        const double h = f * g - s;
        A(i, l) = f - g;
        // The tail of e serves as scratch space for the scaled row vector; each of these entries
        // is set again at the top of its own round.
        for (int k = l; k < n; ++k) e[k] = A(i, k) / h;
        for (int j = l; j < m; ++j) {
          double sum = 0.0;
          for (int k = l; k < n; ++k) sum += A(j, k) * A(i, k);
          for (int k = l; k < n; ++k) A(j, k) += sum * e[k];
        }
        for (int k = l; k < n; ++k) A(i, k) *= scale;
      }
    }
    anorm = std::max(anorm, std::fabs(w[i]) + std::fabs(e[i]));
  }
  return anorm;
}

// Builds V from the stored row transformations.
void AccumulateRight(int n, const double* a, const double* e, double* v) {
  auto A = [a, n](int i, int j) { return a[static_cast<size_t>(i) * n + j]; };
  auto V = [v, n](int i, int j) -> double& { return v[static_cast<size_t>(i) * n + j]; };
  double g = 0.0;
  int l = n;
  // Runs backwards so that each reflection meets only the trailing block built so far; g and l
  // carry e[i + 1] and i + 1 from the round before.
  for (int i = n - 1; i >= 0; --i) {
    if (i < n - 1) {
      if (g != 0.0) {
        // Double division avoids a possible underflow.
        for (int j = l; j < n; ++j) V(j, i) = (A(i, j) / A(i, l)) / g;
        for (int j = l; j < n; ++j) {
          double s = 0.0;
          for (int k = l; k < n; ++k) s += A(i, k) * V(k, j);
          for (int k = l; k < n; ++k) V(k, j) += s * V(k, i);
        }
      }
      for (int j = l; j < n; ++j) V(i, j) = V(j, i) = 0.0;
    }
    V(i, i) = 1.0;
    g = e[i];
    l = i;
  }
}

// Builds U in place of a from the stored column transformations.
void AccumulateLeft(int m, int n, double* a, const double* w) {
  auto A = [a, n](int i, int j) -> double& { return a[static_cast<size_t>(i) * n + j]; };
  // With fewer rows than columns just m column reflections exist; the columns of U beyond them
  // come out zero.
  for (int i = std::min(m, n) - 1; i >= 0; --i) {
    const int l = i + 1;
    double g = w[i];
    for (int j = l; j < n; ++j) A(i, j) = 0.0;
    if (g != 0.0) {
      g = 1.0 / g;
      for (int j = l; j < n; ++j) {
        double s = 0.0;
        for (int k = l; k < m; ++k) s += A(k, i) * A(k, j);
        const double f = (s / A(i, i)) * g;
        for (int k = i; k < m; ++k) A(k, j) += f * A(k, i);
      }
      for (int j = i; j < m; ++j) A(j, i) *= g;
    } else {
      for (int j = i; j < m; ++j) A(j, i) = 0.0;
    }
    A(i, i) += 1.0;
  }
}

// Applies the rotation (c, s) to columns p and q of an rows x cols matrix.
void RotateColumns(double* matrix, int rows, int cols, int p, int q, double c, double s) {
  for (int r = 0; r < rows; ++r) {
    double* row = matrix + static_cast<size_t>(r) * cols;
    const double y = row[p];
    const double z = row[q];
    row[p] = y * c + z * s;
    row[q] = z * c - y * s;
  }
}

// Settles the singular values from last to first. Each round isolates the block l..k still coupled
// through e and applies one QR step to it, until e[k] is negligible. Rotations of w and e are
// matched on the columns of a and v, so the product of the three factors keeps its value up to
// rounding.
void Diagonalise(int m, int n, double* a, double* w, double* v, double* e, double anorm) {
  for (int k = n - 1; k >= 0; --k) {
    for (int sweep = 1; sweep <= kMaxSweeps; ++sweep) {
      // Split point: e[0] is always 0, so the search stops at l = 0.
      int l = k;
      bool cancel = true;
      for (; l >= 0; --l) {
        if (std::fabs(e[l]) + anorm == anorm) {
          cancel = false;
          break;
        }
        if (std::fabs(w[l - 1]) + anorm == anorm) break;
      }
      if (cancel) {
        // w[l - 1] is negligible: chase e[l] out with rotations on U.
        const int nm = l - 1;
        double c = 0.0, s = 1.0;
        for (int i = l; i <= k; ++i) {
          // With c = 0 and s = 1 the first round clears e[l] and moves its value into f; later
          // rounds push the remainder towards k until it is negligible.
          const double f = s * e[i];
          e[i] = c * e[i];
          if (std::fabs(f) + anorm == anorm) break;
          const double g = w[i];
          double h = QsaHypot(f, g);
          w[i] = h;
          h = 1.0 / h;
          c = g * h;
          s = -f * h;
          RotateColumns(a, m, n, nm, i, c, s);
        }
      }
      if (l == k) break;  // converged
      // This test precedes the QR step, so the thirtieth round only checks convergence and at most
      // 29 steps run for one value.
      if (sweep == kMaxSweeps) break;  // accepted as it stands

      // One implicitly shifted QR sweep, shift from the bottom 2 x 2 minor.
      double x = w[l];
      const int nm = k - 1;
      double y = w[nm];
      double g = e[nm];
      double h = e[k];
      double z = w[k];
      double f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
      g = QsaHypot(f, 1.0);
      f = ((x - z) * (x + z) + h * ((y / (f + std::copysign(g, f))) - h)) / x;
      double c = 1.0, s = 1.0;
      // Each round rotates columns j and i of V, then the same columns of U, to push the entry
      // that the shift introduced off the bidiagonal one place further down.
      for (int j = l; j <= nm; ++j) {
        const int i = j + 1;
        g = e[i];
        y = w[i];
        h = s * g;
        g = c * g;
        z = QsaHypot(f, h);
        e[j] = z;
        c = f / z;
        s = h / z;
        f = x * c + g * s;
        g = g * c - x * s;
        h = y * s;
        y *= c;
        RotateColumns(v, n, n, j, i, c, s);
        z = QsaHypot(f, h);
        w[j] = z;
        // When f and h are both zero any rotation fits, so c and s from the V step are kept
        // instead of dividing by zero.
        if (z != 0.0) {
          z = 1.0 / z;
          c = f * z;
          s = h * z;
        }
        f = c * g + s * y;
        x = c * y - s * g;
        RotateColumns(a, m, n, j, i, c, s);
      }
      e[l] = 0.0;
      e[k] = f;
      w[k] = x;
    }
    // Negating w[k] together with column k of V leaves the product unchanged. The column (3, 4)
    // arrives as w = -5, V = 1, U = (-0.6, -0.8) and leaves with w = 5, V = -1.
    if (w[k] < 0.0) {
      w[k] = -w[k];
      for (int j = 0; j < n; ++j) v[static_cast<size_t>(j) * n + k] = -v[static_cast<size_t>(j) * n + k];
    }
  }
}

}  // namespace

double QsaHypot(double a, double b) {
  const double absA = std::fabs(a);
  const double absB = std::fabs(b);
  // Factoring out the larger magnitude keeps the ratio at most 1, so its square cannot overflow: 3
  // and 4 give 4 * sqrt(1 + 0.5625) = 5.
  if (absA > absB) {
    const double ratio = absB / absA;
    return absA * std::sqrt(1.0 + ratio * ratio);
  }
  if (absB == 0.0) return 0.0;
  const double ratio = absA / absB;
  return absB * std::sqrt(1.0 + ratio * ratio);
}

QsaStatus QsaSvdDecompose(int m, int n, double* a, double* w, double* v) {
  if (m <= 0 || n <= 0 || !a || !w || !v) return kQsaBadArgument;
  QsaWorkArray<double> e(n);
  if (!e) return kQsaOutOfMemory;
  const double anorm = Bidiagonalise(m, n, a, w, e.get());
  // V comes first: AccumulateLeft clears the entries right of the diagonal, where the row vectors
  // are stored.
  AccumulateRight(n, a, e.get(), v);
  AccumulateLeft(m, n, a, w);
  Diagonalise(m, n, a, w, v, e.get(), anorm);
  return kQsaOk;
}

QsaStatus QsaPseudoInverse(int m, int n, double* a, double* inverse) {
  if (m < n || n <= 0 || !a || !inverse) return kQsaBadArgument;
  QsaWorkArray<double> w(n), v(static_cast<size_t>(n) * n);
  if (!w || !v) return kQsaOutOfMemory;
  const QsaStatus status = QsaSvdDecompose(m, n, a, w.get(), v.get());
  if (status != kQsaOk) return status;

  // Values of 10 and 0.00005 give a threshold of 0.0001, so the second is dropped rather than
  // inverted to 20000. For a zero matrix the strict test below drops everything and the inverse is
  // zero.
  const double threshold = kPseudoInverseThreshold * *std::max_element(w.get(), w.get() + n);
  for (int k = 0; k < n; ++k) {
    const double reciprocal = w[k] > threshold ? 1.0 / w[k] : 0.0;
    for (int i = 0; i < n; ++i) v[static_cast<size_t>(i) * n + k] *= reciprocal;
  }
  // inverse[i][j] = sum_k V[i][k] w+[k] U[j][k]; zero factors are skipped.
  std::fill(inverse, inverse + static_cast<size_t>(n) * m, 0.0);
  for (int i = 0; i < n; ++i) {
    const double* vRow = v.get() + static_cast<size_t>(i) * n;
    double* out = inverse + static_cast<size_t>(i) * m;
    for (int k = 0; k < n; ++k) {
      const double factor = vRow[k];
      if (factor == 0.0) continue;
      for (int j = 0; j < m; ++j) out[j] += factor * a[static_cast<size_t>(j) * n + k];
    }
  }
  return kQsaOk;
}

QsaStatus QsaSingularValueDecomposition(qsaMatrixG<double>& A, qsaVectorG<double>& w, qsaMatrixG<double>& V) {
  const int n = A.Cols();
  QsaStatus status = w.Resize(n);
  if (status == kQsaOk) status = V.Resize(n, n);
  if (status != kQsaOk) return status;
  return QsaSvdDecompose(A.Rows(), n, A.Data(), w.Data(), V.Data());
}

double QsaConditionNumber(const qsaMatrixCtG<double>& matrix) {
  constexpr double kSingular = -1.0;
  qsaMatrixG<double> copy;
  qsaVectorG<double> w;
  qsaMatrixG<double> v;
  if (matrix.Rows() <= 0 || matrix.Cols() <= 0 || copy.CopyFrom(matrix) != kQsaOk ||
      QsaSingularValueDecomposition(copy, w, v) != kQsaOk) {
    return kSingular;
  }
  // A matrix of m < n rows has n - m further values that are zero by
  // construction: only the largest min(m, n) are its singular values.
  double* values = w.Data();
  const int rank = std::min(matrix.Rows(), matrix.Cols());
  std::partial_sort(values, values + rank, values + w.Size(), std::greater<double>());
  const double largest = values[0], smallest = values[rank - 1];
  // The test for 0 catches a zero matrix, where 0 < 0 is false and the ratio would be 0 / 0.
  // Values 5 and 0.5 give 10; 5 and 0.000001 give -1.
  if (smallest < 1e-6 * largest || largest == 0.0) return kSingular;
  return largest / smallest;
}
