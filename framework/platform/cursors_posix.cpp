/*
 * Serves the cursor calls where no pointer exists: only the position query writes anything.
 */
#include "framework/platform/cursors.h"

void QsaGetMousePosition(QsaPoint* point) { QsaSetPoint(point, 0, 0); }
void QsaHideCursor() {}
void QsaShowCursor() {}
void QsaSetWaitCursor() {}
void QsaSetArrowCursor() {}
void QsaSetCursorKind(int kind) {}
void QsaSetProgramCursor(int resource) {}
