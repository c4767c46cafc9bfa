#pragma once
// Centre of the circle or sphere through the corners of a simplex: the
// point equally distant from k points that lies in their affine hull, in a
// space of n dimensions (n and k at most 32).  Points are stored point after
// point, n doubles each.
#include "framework/core/status.h"

constexpr int kQsaCircumcentreMax = 32;

// Closed forms for the small cases, else a linear system, and the
// recursive construction when that system is singular.  20003 for n or k
// above 32.
QsaStatus QsaCircumcentre(int n, int k, const double* points, double* centre);

// From the centres of the two faces that leave out the last and the first
// point; 20003 for a degenerate face.
QsaStatus QsaCircumcentreRecursive(int n, int k, const double* points, double* centre);

// Closed forms; each result is the centre relative to the first point.  A
// denominator of magnitude below 1.2e-6 is raised to 1.2e-6, keeping its
// sign (an exact 0 counts as negative), so the result stays finite.
void QsaCircumcentreTriangle2D(const double* p0, const double* p1, const double* p2, double* offset);
void QsaCircumcentreTriangle3D(const double* p0, const double* p1, const double* p2, double* offset);
void QsaCircumcentreTetrahedron(const double* p0, const double* p1, const double* p2, const double* p3,
                                double* offset);

// Orthogonal projection of p onto the affine hull of the k points.
// 20003 when n < k - 1; the inversion status for a degenerate hull.
QsaStatus QsaProjectToAffineHull(int n, int k, const double* points, const double* p,
                                 double* projection);

// Scales v to unit length; 20003 when its norm is below 1.2e-6.
QsaStatus QsaNormalizeVector(double* v, int n);

// Meeting point of the lines c1 + t d1 and c2 + s d2; every coordinate is
// 3.4e38 when the lines are parallel or degenerate.  Status 0.
QsaStatus QsaIntersectLines(int n, const double* c1, const double* d1, const double* c2,
                            const double* d2, double* point);
