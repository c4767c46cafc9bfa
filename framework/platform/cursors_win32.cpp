#include <windows.h>

#include "framework/platform/cursors.h"

namespace {
void SetSystemCursor(const char* id) { SetCursor(LoadCursorA(nullptr, id)); }

// The program's cursor of a resource number: the module's own resource,
// else made from its picture on first use; null for one it does not have.
HCURSOR ProgramCursor(int resource) {
  static HCURSOR made[10] = {};
  HCURSOR& cursor = made[resource - 901];
  if (!cursor) cursor = LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(resource));
  QsaCursorBits bits;
  if (!cursor && QsaCursorPicture(resource, &bits))
    cursor = CreateCursor(GetModuleHandleA(nullptr), bits.hotX, bits.hotY, 32, 32, bits.andMask, bits.xorMask);
  return cursor;
}
}  // namespace

void QsaSetProgramCursor(int resource) {
  SetCursor(resource >= 901 && resource <= 910 ? ProgramCursor(resource) : nullptr);
}

void QsaGetMousePosition(QsaPoint* point) {
  POINT p{0, 0};
  GetCursorPos(&p);
  QsaSetPoint(point, int16_t(p.x), int16_t(p.y));
}

void QsaHideCursor() { ShowCursor(FALSE); }
void QsaShowCursor() { ShowCursor(TRUE); }
void QsaSetWaitCursor() { SetSystemCursor(IDC_WAIT); }

void QsaSetArrowCursor() {
  SetSystemCursor(IDC_ARROW);
  ShowCursor(TRUE);
}

// A resource the program does not hold (kind 16) shows no cursor while the
// mouse stays in the window.
void QsaSetCursorKind(int kind) {
  if (kind == kQsaCursorCross) return SetSystemCursor(IDC_CROSS);
  if (kind == kQsaCursorMove) return SetSystemCursor(IDC_SIZEALL);
  int resource = QsaCursorResourceOfKind(kind);
  if (resource == 0) return QsaSetArrowCursor();
  SetCursor(ProgramCursor(resource));
}
