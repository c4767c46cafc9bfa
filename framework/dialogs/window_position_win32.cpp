/*
 * Keeps window rectangles in property trees as text and moves, grows and measures windows. Saving
 * reads the screen rectangle and formats it; restoring parses it and moves the window only if the
 * target fits a screen from the replaceable source gScreenRects. Rectangles travel between these
 * functions as 16-bit QsaRect values and become RECTs for the Win32 calls.
 */
#include "framework/dialogs/window_position_win32.h"

#include <cstdio>

#include "framework/core/kesa_view.h"
#include "framework/core/main_object.h"
#include "framework/core/resource_modules.h"
#include "framework/dialogs/sys_dialog_win32.h"
#include "framework/dialogs/window_position.h"
#include "framework/platform/color_management_api.h"

namespace {

BOOL CALLBACK CollectScreen(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  // A monitor whose information can't be read is skipped, and returning TRUE keeps the enumeration
  // going.
  if (QsaGetMonitorInfo(monitor, &info)) reinterpret_cast<std::vector<QsaRect>*>(data)->push_back(QsaRectFromRECT(info.rcMonitor));
  return TRUE;
}

std::vector<QsaRect> SystemScreenRects() {
  std::vector<QsaRect> screens;
  QsaEnumDisplayMonitors(nullptr, nullptr, CollectScreen, reinterpret_cast<LPARAM>(&screens));
  return screens;
}

// Never null, because the setter puts SystemScreenRects back when given null; callers can call
// through it unchecked.
QsaScreenRectsProc gScreenRects = SystemScreenRects;

}  // namespace

void QsaSetScreenRectsProc(QsaScreenRectsProc proc) { gScreenRects = proc ? proc : SystemScreenRects; }

std::vector<QsaRect> QsaGetScreenRects() { return gScreenRects(); }

QsaPropertyTree* QsaGetDialogSettings(int32_t dialogId) {
  TMainObj* mainObject = TMainObj::GetMainObject();
  QsaPropertyTree* preferences = mainObject ? mainObject->GetPreferences() : nullptr;
  if (!preferences) return nullptr;
  char name[16];
  std::snprintf(name, sizeof name, "%d", dialogId);
  return QsaGetOrAddSubTree(QsaGetOrAddSubTree(preferences, "Dialogs"), name);
}

QsaStatus QsaSaveWindowRect(HWND window, QsaPropertyTree* tree, const char* key) {
  if (!window || !tree) return kQsaBadArgument;
  // Zeroed because the call below leaves it untouched on failure; the "0 0 0 0" then stored has no
  // width, so a restore won't move to it.
  QsaRect rect{};
  QsaGetWindowScreenRect(window, &rect);
  char text[64];
  QsaFormatWindowRect(rect, text, sizeof text);
  QsaSetStringProperty(tree, key, text);
  return kQsaOk;
}

QsaStatus QsaRestoreWindowRect(HWND window, QsaPropertyTree* tree, const char* key, bool keepSize) {
  if (!window || !tree) return kQsaBadArgument;
  QsaRect saved{};
  if (!QsaParseWindowRect(QsaGetStringProperty(tree, key, nullptr), &saved)) return kQsaStringMissing;
  QsaRect target = saved;
  if (keepSize) {
    QsaGetWindowScreenRect(window, &target);
    // Shifts the present rectangle so its corner meets the saved one: a window at 50,60 to 250,160
    // with 12,34 saved moves by -38,-26 to 12,34 to 212,134.
    QsaOffsetRect(&target, int16_t(saved.left - target.left), int16_t(saved.top - target.top));
  }
  // With keepSize the present size is what must fit. A target that fits no screen leaves the
  // window in place and still returns kQsaOk.
  if (QsaRectFitsSomeScreen(target, QsaGetScreenRects())) QsaMoveWindowToRect(&target, window);
  return kQsaOk;
}

// Leaves out unchanged for a null window or a failed call, so callers set it beforehand.
void QsaGetWindowScreenRect(HWND window, QsaRect* out) {
  RECT rect{};
  if (window && GetWindowRect(window, &rect)) *out = QsaRectFromRECT(rect);
}

void QsaMoveWindowToRect(const QsaRect* rect, HWND window) {
  if (!window) return;
  RECT target = QsaRectToRECT(*rect);
  // A child window's rectangle is given in its parent's client area.
  if (HWND parent = GetParent(window); parent && (GetWindowLongA(window, GWL_STYLE) & WS_CHILD))
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&target), 2);
  MoveWindow(window, target.left, target.top, target.right - target.left, target.bottom - target.top, TRUE);
}

void QsaGetItemRectIn(HWND window, int32_t item, QsaRect* out) {
  HWND itemWindow = window ? GetDlgItem(window, item) : nullptr;
  RECT rect{};
  if (!itemWindow || !GetWindowRect(itemWindow, &rect)) return;
  // Maps both corners, as two points, from screen to client coordinates.
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
  *out = QsaRectFromRECT(rect);
}

QsaStatus QsaGrowWindow(HWND window, int32_t dx, int32_t dy) {
  RECT rect{};
  if (!window || !GetWindowRect(window, &rect)) return kQsaOk;
  QsaRect grown = QsaRectFromRECT(rect);
  grown.right = int16_t(grown.right + dx);
  grown.bottom = int16_t(grown.bottom + dy);
  // The rectangle is in screen coordinates; this call converts it for a child window.
  QsaMoveWindowToRect(&grown, window);
  return kQsaOk;
}

QsaStatus QsaSetWindowIcon(HWND window, int32_t iconNumber) {
  HMODULE module = QsaFindResourceModule(RT_GROUP_ICON, MAKEINTRESOURCEA(iconNumber));
  HICON icon = LoadIconA(module, MAKEINTRESOURCEA(iconNumber));
  // Tested before either message is sent, so a missing icon leaves both windows' icons as they
  // were.
  if (!icon) return kQsaOleFailed;
  if (HWND frame = QsaFindHostFrame(window)) SendMessageA(frame, WM_SETICON, ICON_SMALL, LPARAM(icon));
  SendMessageA(window, WM_SETICON, ICON_BIG, LPARAM(icon));
  return kQsaOk;
}
