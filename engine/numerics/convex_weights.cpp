/*
 * Finds mixing weights with sum 1 that bring a combination of difference vectors close to zero.
 * QsaConvexWeights drives the rest: it tries the exact affine solve, and when that fails or leaves
 * the permitted range it takes a projected inverse-distance estimate and hands it to the iterative
 * refinement. The input vectors are only read, while the weights array is both the result and the
 * working state of the refinement. QsaNormalizeConvexWeights restores the sum between steps and
 * QsaCombineVectors measures the squared norm that is left.
 */
#include "engine/numerics/convex_weights.h"

#include <cmath>

#include "colorlib/numeric/numeric_kernel.h"
#include "engine/numerics/least_squares.h"
#include "engine/numerics/work_memory.h"

namespace {

constexpr int kRefinePasses = 100;

const double* Vector(const double* vectors, int n, int j) { return vectors + static_cast<size_t>(j) * n; }

}  // namespace

void QsaNormalizeConvexWeights(int m, double* weights) {
  for (int j = 0; j < m; ++j) {
    // The negated test also turns NaN into 0. For example {3, -1, 1} becomes {3, 0, 1} and is then
    // scaled to {0.75, 0, 0.25}.
    if (!(weights[j] > 0.0)) weights[j] = 0.0;
  }
  const double sum = QsaVectorSum(m, weights);
  if (std::fabs(sum - 1.0) < kQsaNumericTiny) return;
  if (std::fabs(sum) > kQsaNumericTiny) {
    QsaVectorScale(m, weights, 1.0 / sum, weights);
  } else {
    QsaVectorFill(m, weights, 1.0 / m);
  }
}

QsaStatus QsaCombineVectors(int n, int m, const double* vectors, const double* weights,
                            double* combination, double* squaredNorm) {
  QsaWorkArray<double> mix(n);
  if (!mix) return kQsaOutOfMemory;
  // The sum builds on the initial content of mix, so the work array has to start at zero.
  for (int j = 0; j < m; ++j) QsaVectorLinComb(n, 1.0, mix.get(), weights[j], Vector(vectors, n, j), mix.get());
  if (combination) QsaVectorCopy(n, mix.get(), combination);
  if (squaredNorm) *squaredNorm = QsaVectorNormSq(n, mix.get());
  return kQsaOk;
}

QsaStatus QsaInverseDistanceWeights(int n, int m, const double* vectors, double power,
                                    double* squaredNorm, double* weights) {
  if (power <= 0.0) power = 2.0;
  for (int j = 0; j < m; ++j) {
    double d = QsaVectorNormSq(n, Vector(vectors, n, j));
    // d is already a squared length, hence half the power. At power 2, squared lengths 1 and 4
    // give 1 and 0.25, normalised to 0.8 and 0.2.
    if (power != 2.0) d = std::pow(d, power / 2.0);
    if (d < kQsaNumericTiny) {
      QsaVectorFill(m, weights, 0.0);
      weights[j] = 1.0;
      return kQsaOk;
    }
    weights[j] = 1.0 / d;
  }
  QsaNormalizeConvexWeights(m, weights);
  return squaredNorm ? QsaCombineVectors(n, m, vectors, weights, nullptr, squaredNorm) : QsaStatus{kQsaOk};
}

// Removes the sum condition by substituting w_0 = 1 - (w_1 + ...), which leaves an unconstrained
// least-squares fit of the differences v_j - v_0 to -v_0. With n = 1 and vectors -1 and 3 the
// difference is 4 and the target 1, so w_1 = 0.25, w_0 = 0.75 and the mix is 0. Weights may come
// out negative or above 1.
QsaStatus QsaAffineWeights(int n, int m, const double* vectors, double* weights, double* squaredNorm) {
  if (m > n + 1) return kQsaBadArgument;
  if (m < 2) {
    weights[0] = 1.0;
  } else {
    // The differences v_j - v_0 go to a work copy so that the caller's
    // vectors stay exactly as they came.
    QsaWorkArray<double> differences(static_cast<size_t>(m - 1) * n), target(n);
    if (!differences || !target) return kQsaOutOfMemory;
    const double* v0 = vectors;
    for (int j = 1; j < m; ++j) {
      QsaVectorSub(n, Vector(vectors, n, j), v0, differences.get() + static_cast<size_t>(j - 1) * n);
    }
    QsaVectorScale(n, v0, -1.0, target.get());
    const QsaStatus status =
        QsaLeastSquaresProjection(n, m - 1, differences.get(), target.get(), nullptr, weights + 1);
    if (status != kQsaOk) return status;
    weights[0] = 1.0 - QsaVectorSum(m - 1, weights + 1);
  }
  return squaredNorm ? QsaCombineVectors(n, m, vectors, weights, nullptr, squaredNorm) : QsaStatus{kQsaOk};
}

// Projects the prior p onto the weight sets whose mix is zero. The last row of the inverse holds
// mu and lambda such that q_j = lambda p_j + v_j . mu satisfies sum_j q_j v_j = 0 and p . q = 1;
// scaling q to sum 1 keeps the zero mix. The bordered matrix has rank at most m, so the method
// needs m > n.
QsaStatus QsaProjectedPriorWeights(int n, int m, const double* vectors, double* weights,
                                   double* squaredNorm) {
  const int size = n + 1;
  QsaWorkArray<double> prior(m), bordered(static_cast<size_t>(size) * size), q(m);
  if (!prior || !bordered || !q) return kQsaOutOfMemory;
  // The added constant keeps the prior finite for a corner that coincides with the target.
  for (int j = 0; j < m; ++j) prior[j] = 1.0 / (QsaVectorNormSq(n, Vector(vectors, n, j)) + kQsaNumericTiny);
  QsaNormalizeConvexWeights(m, prior.get());

  auto M = [&bordered, size](int i, int k) -> double& { return bordered[static_cast<size_t>(i) * size + k]; };
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < n; ++k) {
      double sum = 0.0;
      for (int j = 0; j < m; ++j) sum += Vector(vectors, n, j)[i] * Vector(vectors, n, j)[k];
      M(i, k) = sum;
    }
    double border = 0.0;
    for (int j = 0; j < m; ++j) border += prior[j] * Vector(vectors, n, j)[i];
    M(i, n) = M(n, i) = border;
  }
  M(n, n) = QsaVectorNormSq(m, prior.get());
  const QsaStatus status = QsaMatrixInvert(size, bordered.get(), bordered.get());
  if (status != kQsaOk) return status;

  const double* lastRow = bordered.get() + static_cast<size_t>(n) * size;
  for (int j = 0; j < m; ++j) q[j] = prior[j] * lastRow[n] + QsaVectorDot(n, Vector(vectors, n, j), lastRow);
  const double sum = QsaVectorSum(m, q.get());
  if (std::fabs(sum) > kQsaNumericTiny) {
    QsaVectorScale(m, q.get(), 1.0 / sum, q.get());
  } else {
    QsaNormalizeConvexWeights(m, q.get());
  }
  QsaVectorCopy(m, q.get(), weights);
  return squaredNorm ? QsaCombineVectors(n, m, vectors, weights, nullptr, squaredNorm) : QsaStatus{kQsaOk};
}

QsaStatus QsaRefineConvexWeights(int n, int m, const double* vectors, const double* initialWeights,
                                 double* weights, double tolerance, double* squaredNorm,
                                 bool nonNegative) {
  if (m <= 1) {
    weights[0] = 1.0;
    if (squaredNorm) *squaredNorm = QsaVectorNormSq(n, vectors);
    return kQsaOk;
  }
  QsaWorkArray<double> mix(n);
  if (!mix) return kQsaOutOfMemory;
  if (initialWeights) {
    QsaVectorCopy(m, initialWeights, weights);
  } else {
    QsaInverseDistanceWeights(n, m, vectors, 2.0, nullptr, weights);
  }
  QsaNormalizeConvexWeights(m, weights);
  double e = 0.0;
  if (QsaCombineVectors(n, m, vectors, weights, nullptr, &e) != kQsaOk) return kQsaOutOfMemory;

  double previous = kQsaInfinite;
  for (int pass = 0; pass < kRefinePasses && e > tolerance; ++pass) {
    for (int j = 0; j < m; ++j) {
      double g = 0.0;
      QsaCombineVectors(n, m, vectors, weights, mix.get(), &g);
      const double* vj = Vector(vectors, n, j);
      const double f = QsaVectorDot(n, mix.get(), vj);
      // Exact minimum of |mix + t (v_j - mix)|^2; the denominator is |mix - v_j|^2. The guard also
      // avoids 0 / 0 when mix equals v_j. For mix = 2 and v_j = -1, g = 4 and f = -2 give t = 6 /
      // 9, which moves the mix to 0.
      const double t = std::fabs(g - f) > kQsaNumericTiny ? (g - f) / (g + QsaVectorNormSq(n, vj) - 2.0 * f) : 0.0;
      QsaVectorScale(m, weights, 1.0 - t, weights);
      weights[j] += t;
      if (nonNegative && weights[j] < 0.0) weights[j] = 0.0;
      QsaNormalizeConvexWeights(m, weights);
    }
    QsaCombineVectors(n, m, vectors, weights, nullptr, &e);
    // Also ends once a pass gains less than a tenth of the tolerance; the infinite start value
    // keeps this test from firing on the first pass.
    if (e < tolerance || previous - e < 0.1 * tolerance) break;
    previous = e;
  }
  if (squaredNorm) *squaredNorm = e;
  return kQsaOk;
}

QsaStatus QsaConvexWeights(int n, int m, const double* vectors, double* weights, double tolerance,
                           double* squaredNorm, bool nonNegative) {
  if (m <= n + 1 && QsaAffineWeights(n, m, vectors, weights, nullptr) == kQsaOk) {
    bool inside = true;
    // The margin accepts weights that rounding pushed just past 0 or 1; normalising below then
    // clears the tiny negatives.
    for (int j = 0; j < m; ++j) inside = inside && weights[j] >= -kQsaNumericTiny && weights[j] <= 1.0 + kQsaNumericTiny;
    if (!nonNegative || inside) {
      if (nonNegative) QsaNormalizeConvexWeights(m, weights);
      return squaredNorm ? QsaCombineVectors(n, m, vectors, weights, nullptr, squaredNorm) : QsaStatus{kQsaOk};
    }
  }
  const QsaStatus prior = QsaProjectedPriorWeights(n, m, vectors, weights, nullptr);
  if (prior == kQsaOk && nonNegative) QsaNormalizeConvexWeights(m, weights);
  // When the prior failed, weights may still hold the rejected affine solution, so null is passed
  // to make the refinement start from inverse distances instead.
  return QsaRefineConvexWeights(n, m, vectors, prior == kQsaOk ? weights : nullptr, weights, tolerance,
                                squaredNorm, nonNegative);
}
