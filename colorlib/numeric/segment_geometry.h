#pragma once
// Tests on 2-D points (x, y) for the chart-corner mapping.

// 1 when p, q, r turn counter-clockwise (in a y-up frame), -1 when
// clockwise; for collinear points -1 when r lies behind p, 1 when it lies
// beyond q, else 0.
int QsaOrientation(const double* p, const double* q, const double* r);
// 1 when the segments pq and rs intersect; touching end points count.
int QsaSegmentsIntersect(const double* p, const double* q, const double* r, const double* s);
