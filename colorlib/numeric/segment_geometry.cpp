/*
 * Decides whether two segments meet by testing that the end points of each do not lie strictly on
 * one side of the other.
 */
#include "colorlib/numeric/segment_geometry.h"

int QsaOrientation(const double* p, const double* q, const double* r) {
  const double d1x = q[0] - p[0], d1y = q[1] - p[1];
  const double d2x = r[0] - p[0], d2y = r[1] - p[1];
  if (d1x * d2y > d1y * d2x) return 1;
  if (d1x * d2y < d1y * d2x) return -1;
  // Collinear points: with p=(0,0) and q=(2,0), r=(-1,0) gives -1, (1,0) gives 0, (3,0) gives 1.
  if (d1x * d2x < 0 || d1y * d2y < 0) return -1;
  if (d2x * d2x + d2y * d2y > d1x * d1x + d1y * d1y) return 1;
  return 0;
}

int QsaSegmentsIntersect(const double* p, const double* q, const double* r, const double* s) {
  return QsaOrientation(p, q, r) * QsaOrientation(p, q, s) <= 0 && QsaOrientation(r, s, p) * QsaOrientation(r, s, q) <= 0
             ? 1
             : 0;
}
