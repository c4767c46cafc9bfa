/*
 * Finds the point equally distant from k given points within their affine hull. QsaCircumcentre
 * answers trivial sizes first, then uses closed forms for triangles and tetrahedra, and otherwise
 * solves a k by k linear system. When that system cannot be inverted, it falls back on a recursion
 * that intersects perpendiculars raised from the centres of two faces. The closed forms return
 * offsets from the first point, which the caller must add back. Work arrays are fixed in size, so
 * the size check has to come before anything is written to them.
 */
#include "engine/numerics/circumcentre.h"

#include <cmath>

#include "colorlib/numeric/numeric_kernel.h"
#include "engine/numerics/least_squares.h"

namespace {

// Keeps the sign, raises the magnitude to 1.2e-6; an exact 0 becomes -1.2e-6.
double GuardDenominator(double den) {
  if (den > kQsaNumericTiny || den < -kQsaNumericTiny) return den;
  return den > 0.0 ? kQsaNumericTiny : -kQsaNumericTiny;
}

// The results pass through locals, so out may be the same array as a or b.
void Cross(const double* a, const double* b, double* out) {
  const double x = a[1] * b[2] - a[2] * b[1];
  const double y = a[2] * b[0] - a[0] * b[2];
  const double z = a[0] * b[1] - a[1] * b[0];
  out[0] = x;
  out[1] = y;
  out[2] = z;
}

void Midpoint(int n, const double* a, const double* b, double* out) {
  QsaVectorLinComb(n, 0.5, a, 0.5, b, out);
}

// The cases every circumcentre answers alike: bad sizes, no point (the
// origin), one point (itself) and two points (their midpoint).  True when
// the case was one of them; *status is then the answer.
bool SimpleCircumcentre(int n, int k, const double* points, double* centre, QsaStatus* status) {
  *status = kQsaOk;
  // The sizes are tested first, so a bad n is refused even when there are no points.
  if (n <= 0 || n > kQsaCircumcentreMax || k > kQsaCircumcentreMax) {
    *status = kQsaBadArgument;
  } else if (k < 1) {
    QsaVectorFill(n, centre, 0.0);
  } else if (k == 1) {
    QsaVectorCopy(n, points, centre);
  } else if (k == 2) {
    Midpoint(n, points, points + n, centre);
  } else {
    return false;
  }
  return true;
}

}  // namespace

// Solves 2 offset . a = |a|^2 and 2 offset . b = |b|^2 by Cramer's rule. For (0,0), (2,0), (0,2)
// the denominator is -4 and both coordinates come to -8 / -8 = 1.
void QsaCircumcentreTriangle2D(const double* p0, const double* p1, const double* p2, double* offset) {
  const double a[2] = {p1[0] - p0[0], p1[1] - p0[1]};
  const double b[2] = {p2[0] - p0[0], p2[1] - p0[1]};
  const double aa = QsaVectorNormSq(2, a);
  const double bb = QsaVectorNormSq(2, b);
  const double den = GuardDenominator(b[0] * a[1] - b[1] * a[0]);
  offset[0] = (a[1] * bb - b[1] * aa) / (2.0 * den);
  offset[1] = (b[0] * aa - a[0] * bb) / (2.0 * den);
}

void QsaCircumcentreTriangle3D(const double* p0, const double* p1, const double* p2, double* offset) {
  double a[3], b[3], w[3], mix[3];
  QsaVectorSub(3, p1, p0, a);
  QsaVectorSub(3, p2, p0, b);
  Cross(a, b, w);
  const double den = GuardDenominator(QsaVectorNormSq(3, w));
  // mix lies in the triangle's plane, and its cross product with the normal w turns it by a right
  // angle within that plane. Edges (2,0,0) and (0,2,0) give mix = (-8,8,0), w = (0,0,4) and the
  // offset (32,32,0) / 32 = (1,1,0).
  QsaVectorLinComb(3, QsaVectorNormSq(3, a), b, -QsaVectorNormSq(3, b), a, mix);
  Cross(mix, w, offset);
  QsaVectorScale(3, offset, 1.0 / (2.0 * den), offset);
}

void QsaCircumcentreTetrahedron(const double* p0, const double* p1, const double* p2, const double* p3,
                                double* offset) {
  double a[3], b[3], c[3], bc[3], ca[3], ab[3];
  QsaVectorSub(3, p1, p0, a);
  QsaVectorSub(3, p2, p0, b);
  QsaVectorSub(3, p3, p0, c);
  Cross(b, c, bc);
  Cross(c, a, ca);
  Cross(a, b, ab);
  // This triple product is six times the signed volume, so it nears 0 for flat tetrahedra. Unit
  // edges along the three axes give 1 and an offset of 0.5 in each coordinate.
  const double den = GuardDenominator(QsaVectorDot(3, a, bc));
  const double aa = QsaVectorNormSq(3, a), bb = QsaVectorNormSq(3, b), cc = QsaVectorNormSq(3, c);
  for (int i = 0; i < 3; ++i) offset[i] = (aa * bc[i] + bb * ca[i] + cc * ab[i]) / (2.0 * den);
}

QsaStatus QsaCircumcentre(int n, int k, const double* points, double* centre) {
  QsaStatus status;
  if (SimpleCircumcentre(n, k, points, centre, &status)) return status;
  const double* p0 = points;
  double offset[3];
  if ((n == 2 || n == 3) && k == 3) {
    if (n == 2) {
      QsaCircumcentreTriangle2D(p0, points + 2, points + 4, offset);
    } else {
      QsaCircumcentreTriangle3D(p0, points + 3, points + 6, offset);
    }
    QsaVectorAdd(n, p0, offset, centre);
    return kQsaOk;
  }
  if (n == 3 && k == 4) {
    QsaCircumcentreTetrahedron(p0, points + 3, points + 6, points + 9, offset);
    QsaVectorAdd(3, p0, offset, centre);
    return kQsaOk;
  }

  // centre = sum_j lambda_j p_j with sum lambda = 1 and
  // (p_i - p_0) . centre = (|p_i|^2 - |p_0|^2) / 2.
  double m[kQsaCircumcentreMax * kQsaCircumcentreMax];
  double rhs[kQsaCircumcentreMax], lambda[kQsaCircumcentreMax], edge[kQsaCircumcentreMax];
  const double p0Squared = QsaVectorNormSq(n, p0);
  // The first row, with right side 1, forces the weights to sum to 1, which keeps the centre in
  // the affine hull.
  for (int j = 0; j < k; ++j) m[j] = 1.0;
  rhs[0] = 1.0;
  for (int i = 1; i < k; ++i) {
    const double* pi = points + static_cast<size_t>(i) * n;
    QsaVectorSub(n, pi, p0, edge);
    for (int j = 0; j < k; ++j) m[i * k + j] = QsaVectorDot(n, edge, points + static_cast<size_t>(j) * n);
    rhs[i] = (QsaVectorNormSq(n, pi) - p0Squared) / 2.0;
  }
  // Affinely dependent points make the matrix singular, as is bound to happen when k exceeds n +
  // 1. The inverse replaces m in place.
  if (QsaMatrixInvert(k, m, m) != kQsaOk) return QsaCircumcentreRecursive(n, k, points, centre);
  QsaMatrixTimesVector(k, m, rhs, lambda);
  QsaVectorFill(n, centre, 0.0);
  for (int j = 0; j < k; ++j) {
    QsaVectorLinComb(n, 1.0, centre, lambda[j], points + static_cast<size_t>(j) * n, centre);
  }
  return kQsaOk;
}

// Within the hull, the points equidistant from a face's corners form a line through the face's
// centre, perpendicular to the face. Two such lines meet at the wanted centre. Every level calls
// itself twice, so the work doubles with each point: k = 10 reaches the two-point case 256 times.
QsaStatus QsaCircumcentreRecursive(int n, int k, const double* points, double* centre) {
  QsaStatus status;
  if (SimpleCircumcentre(n, k, points, centre, &status)) return status;
  const double* first = points;
  const double* last = points + static_cast<size_t>(k - 1) * n;
  double c1[kQsaCircumcentreMax], c2[kQsaCircumcentreMax];
  double d1[kQsaCircumcentreMax], d2[kQsaCircumcentreMax];
  status = QsaCircumcentreRecursive(n, k - 1, points, c1);
  if (status == kQsaOk) status = QsaCircumcentreRecursive(n, k - 1, points + n, c2);
  if (status == kQsaOk) status = QsaProjectToAffineHull(n, k - 1, points, last, d1);
  if (status == kQsaOk) status = QsaProjectToAffineHull(n, k - 1, points + n, first, d2);
  if (status != kQsaOk) return status;
  // What is left after subtracting the projection is perpendicular to the face. It has zero length
  // if the omitted point lies in the face's hull, and the normalisation then reports the failure.
  QsaVectorSub(n, last, d1, d1);
  QsaVectorSub(n, first, d2, d2);
  status = QsaNormalizeVector(d1, n);
  if (status == kQsaOk) status = QsaNormalizeVector(d2, n);
  if (status != kQsaOk) return status;
  return QsaIntersectLines(n, c1, d1, c2, d2, centre);
}

QsaStatus QsaProjectToAffineHull(int n, int k, const double* points, const double* p,
                                 double* projection) {
  // More than n edges cannot be independent in n dimensions, so such a hull is refused before the
  // solve.
  if (n <= 0 || n > kQsaCircumcentreMax || k <= 0 || k > kQsaCircumcentreMax || n < k - 1) {
    return kQsaBadArgument;
  }
  const double* p0 = points;
  if (k == 1) {
    QsaVectorCopy(n, p0, projection);
    return kQsaOk;
  }
  // The inputs stay untouched: the translated copies live here.
  double edges[kQsaCircumcentreMax * kQsaCircumcentreMax];
  double target[kQsaCircumcentreMax];
  for (int i = 1; i < k; ++i) {
    QsaVectorSub(n, points + static_cast<size_t>(i) * n, p0, edges + static_cast<size_t>(i - 1) * n);
  }
  // Measured from p0 the hull becomes a linear subspace spanned by the edges, which the
  // least-squares projection requires; p0 is added back afterwards.
  QsaVectorSub(n, p, p0, target);
  const QsaStatus status = QsaLeastSquaresProjection(n, k - 1, edges, target, projection, nullptr);
  if (status != kQsaOk) return status;
  QsaVectorAdd(n, projection, p0, projection);
  return kQsaOk;
}

QsaStatus QsaNormalizeVector(double* v, int n) {
  const double norm = QsaVectorNorm(n, v);
  // Returns before scaling, so a vector that is too short stays unchanged.
  if (norm < kQsaNumericTiny) return kQsaBadArgument;
  QsaVectorScale(n, v, 1.0 / norm, v);
  return kQsaOk;
}

QsaStatus QsaIntersectLines(int n, const double* c1, const double* d1, const double* c2,
                            const double* d2, double* point) {
  for (int j = 0; j + 1 < n; ++j) {
    for (int i = j + 1; i < n; ++i) {
      // Solves for t from two coordinates, trying pairs until one has a usable determinant. The
      // remaining coordinates are not compared, so callers must pass lines that really meet. For
      // c1 = (0,0), d1 = (1,0), c2 = (1,1), d2 = (0,1), det is 1 and t is 1, giving (1,0).
      const double det = d2[i] * d1[j] - d1[i] * d2[j];
      if (std::fabs(det) > kQsaNumericTiny) {
        const double t = ((c1[i] - c2[i]) * d2[j] - d2[i] * (c1[j] - c2[j])) / det;
        QsaVectorLinComb(n, 1.0, c1, t, d1, point);
        return kQsaOk;
      }
    }
  }
  // Also reached for n = 1, which has no coordinate pair. The status stays kQsaOk, so callers must
  // recognise this case by the value.
  QsaVectorFill(n, point, kQsaInfinite);
  return kQsaOk;
}
