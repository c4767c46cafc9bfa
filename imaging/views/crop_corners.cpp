/*
 * Keeps four image points in step with quarter turns of their image and tests, finds and stores
 * them. Every turn does two things: it maps each point to its new pixel, then shifts the indices
 * so that P0 is again the bottom-left one. Saving writes the turn count beside the points, and
 * loading uses it to undo those turns before clamping to the image.
 */
#include "imaging/views/crop_corners.h"

#include <algorithm>
#include <cstdio>

#include "colorlib/numeric/segment_geometry.h"

namespace {

// Corner i takes the place of corner (i + shift) mod 4.
void MoveCorners(QsaCropCorners* corners, int shift) {
  // The copy is needed because the loop overwrites entries it still has to read. With shift 1 the
  // old P1, bottom-right before a clockwise turn, becomes the new P0.
  QsaPoint old[4];
  std::copy(corners->p, corners->p + 4, old);
  for (int i = 0; i < 4; ++i) corners->p[i] = old[(i + shift) % 4];
}

// A clockwise quarter turn onto an image of the given width.
void TurnClockwise(QsaCropCorners* corners, int32_t width) {
  // The width is that of the turned image, which is the height before the turn. With width 100,
  // the point (v 99, h 0) goes to (0, 0): bottom-left becomes top-left.
  for (QsaPoint& p : corners->p) p = QsaPoint{p.h, int16_t(width - 1 - p.v)};
  MoveCorners(corners, 1);
}

void ToXY(QsaPoint p, double* xy) {
  xy[0] = p.h;
  xy[1] = p.v;
}

bool Crossing(QsaPoint a, QsaPoint b, QsaPoint c, QsaPoint d) {
  double p[2], q[2], r[2], s[2];
  ToXY(a, p);
  ToXY(b, q);
  ToXY(c, r);
  ToXY(d, s);
  return QsaSegmentsIntersect(p, q, r, s) != 0;
}

// The upper bound must not be negative, as std::clamp requires low <= high.
int16_t Clamp(int32_t value, int32_t high) { return int16_t(std::clamp(value, 0, high)); }

}  // namespace

void QsaResetCropCorners(QsaCropCorners* corners, int32_t width, int32_t height) {
  // For a width of 100 the columns are 20 and 79, which leaves 20 pixels free on either side.
  int16_t right = int16_t(width - 21), bottom = int16_t(height - 21);
  corners->p[0] = QsaPoint{bottom, 20};
  corners->p[1] = QsaPoint{bottom, right};
  corners->p[2] = QsaPoint{20, right};
  corners->p[3] = QsaPoint{20, 20};
  corners->active = -1;
  corners->rotation = 0;
}

QsaStatus QsaTurnCropCorners(QsaCropCorners* corners, int32_t type, int32_t width, int32_t height) {
  if (type < 1 || type > 3) return kQsaBadArgument;
  if (type == 1) {
    TurnClockwise(corners, width);
    corners->rotation = int16_t(corners->rotation % 4 + 1);
  } else if (type == 2) {
    for (QsaPoint& p : corners->p) p = QsaPoint{int16_t(height - 1 - p.v), int16_t(width - 1 - p.h)};
    MoveCorners(corners, 2);
    corners->rotation = int16_t((corners->rotation + 2) % 4);
  } else {
    for (QsaPoint& p : corners->p) p = QsaPoint{int16_t(height - 1 - p.h), p.v};
    MoveCorners(corners, 3);
    corners->rotation = int16_t(corners->rotation % 4 - 1);
  }
  // The active mark follows its corner through the index shift: after a clockwise turn, active 1
  // becomes (1 + 4 - 1) % 4 = 0.
  corners->active = int16_t((corners->active + 4 - type) % 4);
  return kQsaOk;
}

int QsaCropOrientation(QsaPoint p, QsaPoint q, QsaPoint r) {
  // Differences cut to 16 bits keep each product within 32 bits. Rows grow downwards, so the
  // regular order P0, P1, P2 gives -1: (100, 0), (100, 100), (0, 100) yields a = -10000 and b = 0.
  int32_t a = int16_t(q.v - r.v) * int16_t(p.h - r.h), b = int16_t(q.h - r.h) * int16_t(p.v - r.v);
  return a > b ? 1 : a < b ? -1 : 0;
}

bool QsaCropValidQuad(const QsaCropCorners* corners, QsaPoint candidate, int index) {
  QsaPoint p[4];
  std::copy(corners->p, corners->p + 4, p);
  // The tests run on a copy, so a refused candidate leaves the corners alone. The index must be 0
  // to 3.
  p[index] = candidate;
  if (p[0].h > p[1].h || p[3].h > p[2].h || p[0].v < p[3].v || p[1].v < p[2].v) return false;
  if (Crossing(p[0], p[1], p[2], p[3]) || Crossing(p[0], p[3], p[1], p[2])) return false;
  return QsaCropOrientation(candidate, p[(index + 1) % 4], p[(index + 2) % 4]) == -1 ||
         QsaCropOrientation(candidate, p[(index + 2) % 4], p[(index + 3) % 4]) == -1;
}

int QsaCropNearestCorner(const QsaCropCorners* corners, QsaPoint point) {
  int best = 0;
  int64_t bestDistance = -1;
  for (int i = 0; i < 4; ++i) {
    // Squares of 16-bit coordinate differences can exceed 32 bits, hence the 64-bit sums.
    int64_t dh = corners->p[i].h - point.h, dv = corners->p[i].v - point.v, distance = dh * dh + dv * dv;
    if (bestDistance < 0 || distance < bestDistance) best = i, bestDistance = distance;
  }
  return best;
}

void QsaSaveCropCorners(QsaPropertyTree* tree, const QsaCropCorners* corners) {
  if (!tree) return;
  char key[16];
  for (int i = 0; i < 4; ++i) {
    std::snprintf(key, sizeof key, "P%dh", i);
    QsaSetIntegerProperty(tree, key, corners->p[i].h);
    std::snprintf(key, sizeof key, "P%dv", i);
    QsaSetIntegerProperty(tree, key, corners->p[i].v);
  }
  QsaSetIntegerProperty(tree, "Rotation", corners->rotation);
}

void QsaLoadCropCorners(const QsaPropertyTree* tree, QsaCropCorners* corners, int32_t width, int32_t height) {
  if (tree) {
    int32_t turns = QsaGetIntegerProperty(tree, "Rotation", corners->rotation);
    char key[16];
    for (int i = 0; i < 4; ++i) {
      std::snprintf(key, sizeof key, "P%dh", i);
      corners->p[i].h = int16_t(QsaGetIntegerProperty(tree, key, corners->p[i].h));
      std::snprintf(key, sizeof key, "P%dv", i);
      corners->p[i].v = int16_t(QsaGetIntegerProperty(tree, key, corners->p[i].v));
    }
    // The stored corners belong to the image turned that often clockwise;
    // the remaining clockwise turns bring them back to the unturned one.
    for (int step = (4 - turns % 4) % 4; step >= 1; --step) TurnClockwise(corners, step % 2 ? width : height);
  }
  for (QsaPoint& p : corners->p) p = QsaPoint{Clamp(p.v, height + 1), Clamp(p.h, width + 1)};
}
