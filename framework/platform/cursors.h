#pragma once
// The mouse position and the mouse cursor: the system's cursors and the
// program's own cursor shapes, drawn here and made into cursors once.  The native tree has no pointer: the
// position is (0, 0) and the cursor calls do nothing there.
#include <cstdint>

#include "framework/platform/geometry.h"

// Cursor kinds of QsaSetCursorKind; kinds not listed give the arrow.
enum : int {
  kQsaCursorArrow = 1,
  kQsaCursorCross = 2,
  kQsaCursorUpperLeft = 3,
  kQsaCursorLowerLeft = 4,
  kQsaCursorUpperRight = 5,
  kQsaCursorLowerRight = 6,
  kQsaCursorPipette = 7,
  kQsaCursorZoomIn = 8,
  kQsaCursorZoomOut = 9,
  kQsaCursorZoom = 10,
  kQsaCursorMove = 11,
  kQsaCursorNone = 16,
  kQsaCursorHand = 17,
};

// The cursor position in screen coordinates.
void QsaGetMousePosition(QsaPoint* point);
void QsaHideCursor();
void QsaShowCursor();
void QsaSetWaitCursor();
// The arrow, and the show count increased.
void QsaSetArrowCursor();
void QsaSetCursorKind(int kind);
// Sets the program's cursor of a resource number (901 to 910): the
// module's cursor resource of that number, else the drawn picture; no
// cursor for one that neither has.
void QsaSetProgramCursor(int resource);
// The program's cursor resource of a kind, 0 for a system cursor.
int QsaCursorResourceOfKind(int kind);

// A 32 x 32 monochrome cursor: rows of 4 bytes, most significant bit
// leftmost; AND 1 is transparent, else XOR 1 white and XOR 0 black.
struct QsaCursorBits {
  uint8_t andMask[128];
  uint8_t xorMask[128];
  int hotX;
  int hotY;
};
// The picture of one of the program's cursors (901 to 908, 910); false
// for a resource the program does not have (909).
bool QsaCursorPicture(int resource, QsaCursorBits* bits);
