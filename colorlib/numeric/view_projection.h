#pragma once
// A small camera for drawing colour collections as a rotatable 3-D point
// cloud: perspective projection of points in a three-channel colour space
// to two dimensions, and ordering of a point set from far to near.
#include <cstdint>

#include "framework/core/status.h"

// Allocated by QsaViewNew with the block allocator; the caller frees it
// with QsaFreeMemory.  matrix and distance are derived by QsaViewUpdate.
struct QsaView {
  double scale;           // projection factor (zoom)
  double eye[3];          // position of the eye
  double target[3];       // point looked at
  double orientation[9];  // user rotation after the camera's, row-major
  double matrix[9];       // combined view matrix, row-major
  double distance;        // distance from eye to target
};

// Eye (0, 0, 0), target (0, 0, -1), scale 1, no user rotation, updated.
// Null when memory is exhausted.
QsaView* QsaViewNew();
// Copies each part that is given (a null pointer, or a scale of exactly 0,
// keeps it) and updates the view.  A null view does nothing.
QsaStatus QsaViewSet(QsaView* view, const double* eye, const double* target, double scale,
                     const double* orientation);
// kQsaBadArgument for a null view or when eye and target (nearly)
// coincide; the matrix then keeps its previous value.
QsaStatus QsaViewUpdate(QsaView* view);
// Projects a point to out (x, y) and returns its depth, which is held
// above 1.2e-6 so that points behind the eye give large coordinates.
// Any null argument gives 0 and writes nothing.
double QsaViewProject(const QsaView* view, const double* point, double* out);

// Fills point[0..2] with the i-th point of a collection.
using QsaViewPointSource = QsaStatus (*)(int32_t i, double* point, void* user);
// Projects count points into points2d (two doubles each, in input order)
// and fills indexes with the positions ordered from the farthest to the
// nearest.  A failing point source ends the run with its status.
QsaStatus QsaViewProjectAndSort(int32_t count, int32_t* indexes, double* points2d, const QsaView* view,
                                QsaViewPointSource getPoint, void* user);

// 3 x 3 rotation about the axis by the angle in degrees, clockwise as
// seen from the tip of the axis; a zero axis gives cos(angle) * identity.
void QsaRotationMatrix(double* out, const double* axis, double degrees);
