#pragma once
// The four chart corners marked on an image: their default rectangle,
// turning them with the image by quarter turns, the checks a dragged
// corner must pass, and their storage in a settings tree.  Corners are
// (v row, h column) image points: P0 bottom-left, P1 bottom-right, P2
// top-right, P3 top-left.
#include <cstdint>

#include "framework/core/property_tree.h"
#include "framework/platform/geometry.h"

struct QsaCropCorners {
  QsaPoint p[4];
  int16_t active;    // corner last placed or shown; -1 none
  int16_t rotation;  // quarter turns the corners were given, -1 .. 4, read modulo 4
};

// A rectangle 20 pixels inside the edges of a width x height image; no
// active corner, no turns.
void QsaResetCropCorners(QsaCropCorners* corners, int32_t width, int32_t height);
// Follows a turn of the image: 1 clockwise, 2 half, 3 counter-clockwise;
// width and height are those of the turned image.  A pixel (v, h) goes
// where the image's pixel goes.  kQsaBadArgument for another type.
QsaStatus QsaTurnCropCorners(QsaCropCorners* corners, int32_t type, int32_t width, int32_t height);
// -1, 0 or 1: the turn of p, q, r (with 16-bit differences).
int QsaCropOrientation(QsaPoint p, QsaPoint q, QsaPoint r);
// Whether corner index may move to the candidate: the edges keep their
// sides, do not cross and the corner keeps its turn.
bool QsaCropValidQuad(const QsaCropCorners* corners, QsaPoint candidate, int index);
// The corner nearest to the point; the lower index on a tie.
int QsaCropNearestCorner(const QsaCropCorners* corners, QsaPoint point);
// "P0h", "P0v" .. "P3h", "P3v" and "Rotation"; nothing without a tree.
void QsaSaveCropCorners(QsaPropertyTree* tree, const QsaCropCorners* corners);
// The stored corners (the current ones where a key is missing) turned from
// the stored turns back to the unturned width x height image, then held in
// columns 0 .. width + 1 and rows 0 .. height + 1.  The rotation field is
// kept.
void QsaLoadCropCorners(const QsaPropertyTree* tree, QsaCropCorners* corners, int32_t width, int32_t height);
