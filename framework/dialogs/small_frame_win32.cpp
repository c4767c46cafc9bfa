/*
 * Places the frame, routes its keyboard messages and answers a few window messages. PlaceWindow
 * picks the rectangle and records in storedPlace_ whether it came from the settings; WindowProc
 * reads that flag on later size changes, and on WM_DESTROY it has the current rectangle written
 * back. Keys take a separate path through PreTranslateMessage: the base class first, then menu
 * shortcuts, then the front dialog.
 */
#include "framework/dialogs/small_frame_win32.h"

#include "framework/core/kesa_view.h"
#include "framework/core/main_object.h"
#include "framework/core/menu_commands.h"
#include "framework/core/menu_handle.h"
#include "framework/core/object_list.h"
#include "framework/dialogs/dialog_win32.h"
#include "framework/dialogs/frame_placement.h"

namespace {

// Virtual key codes of letters and top-row digits equal their ASCII capitals and digits, so the
// key can later be cast to char; numeric keypad digits have other codes and fail the test.
bool IsShortcutKey(WPARAM key) { return (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'); }

// The framework dialog in front, when it still has its window.
TDialog* FrontDialog() {
  TDialog* dialog = QsaGetActiveDialog();
  return dialog && dialog->GetHWND() ? dialog : nullptr;
}

}  // namespace

CSmallProgramFrame::CSmallProgramFrame(QsaPropertyTree* settings) : CQsaProgramFrame(settings) {}

void CSmallProgramFrame::Centre() {
  RECT desktop{}, rect{};
  GetWindowRect(GetDesktopWindow(), &desktop);
  ::GetWindowRect(GetHandle(), &rect);
  // A 350 x 160 window on a 1920 x 1080 desktop lands at (785, 460). The size stays untouched, so
  // this can run inside WM_SIZE without causing another.
  const int x = desktop.left + (desktop.right - desktop.left - (rect.right - rect.left)) / 2;
  const int y = desktop.top + (desktop.bottom - desktop.top - (rect.bottom - rect.top)) / 2;
  SetWindowPos(GetHandle(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CSmallProgramFrame::PlaceWindow() {
  char percentages[64] = {};
  LoadStringA(GetModuleHandleA(nullptr), kQsaFrameRectResource, percentages, sizeof percentages);
  RECT desktop{};
  GetWindowRect(GetDesktopWindow(), &desktop);
  QsaRect rect = QsaFrameRectFromPercentages(percentages, QsaRectFromRECT(desktop));
  MoveWindow(GetHandle(), rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, FALSE);
  Centre();
  // The flag is set before the second MoveWindow, because a size change there sends WM_SIZE at
  // once and a false flag would centre the frame away from its stored place.
  storedPlace_ = QsaGetStoredFrameRect(GetSettings(), &rect);
  if (storedPlace_)
    MoveWindow(GetHandle(), rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, FALSE);
}

void CSmallProgramFrame::StorePlacement() {
  RECT rect{};
  // A minimised window reports a parking position off the screen, which must not be stored.
  if (GetSettings() && !IsIconic(GetHandle()) && ::GetWindowRect(GetHandle(), &rect))
    QsaStoreFrameRect(GetSettings(), QsaRectFromRECT(rect));
}

bool CSmallProgramFrame::RunShortcut(char key) {
  int32_t command = 0;
  HMENU menu = GetMenu(GetHandle());
  bool found = menu && QsaFindMenuShortcut(menu, key, &command);
  TDialog* dialog = FrontDialog();
  if (!found && dialog && (menu = GetMenu(dialog->GetHWND()))) found = QsaFindMenuShortcut(menu, key, &command);
  if (!found) return false;
  QsaDispatchMenuCommand(command);
  return true;
}

bool CSmallProgramFrame::PreTranslateMessage(MSG* message) {
  if (message->message < WM_KEYFIRST || message->message > WM_KEYLAST) return false;
  const bool handled = FrameWindow::PreTranslateMessage(message);
  TDialog* dialog = FrontDialog();
  if (!dialog && handled) return true;
  if (IsShortcutKey(message->wParam) && QsaIsShortcutPress(*message))
    return RunShortcut(char(message->wParam));
  if (!dialog) return false;
  dialog->OnKeyMessage(message->message, message->wParam, message->lParam);
  return IsDialogMessageA(dialog->GetHWND(), message) != FALSE;
}

LRESULT CSmallProgramFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOVE:
      // Windows sends a child no WM_MOVE when its parent moves, so the hosted dialog is told here.
      if (auto* view = dynamic_cast<CKesaView*>(GetActiveView()))
        if (auto* dialog = dynamic_cast<TDialog*>(QsaFindObject(view->GetHostedWindow())))
          dialog->WindowProc(message, wParam, lParam);
      break;
    case WM_HELP:
      if (TDialog* dialog = FrontDialog()) QsaSendCommandTo(dialog, kQsaCmdHelp, 0);
      return 0;
    case WM_SIZE:
      // A frame fitted to its dialog grows from its top-left corner: it
      // stays centred unless it opened at a stored place.
      if (wParam == SIZE_RESTORED && !storedPlace_) Centre();
      break;
    case WM_DESTROY: StorePlacement(); break;
    default: break;
  }
  return CQsaProgramFrame::WindowProc(message, wParam, lParam);
}
