#include "wizard/core/main_frame.h"

#include <new>

#include "framework/core/kesa_app.h"
#include "framework/core/main_object.h"
#include "framework/core/menu_commands.h"
#include "framework/core/menu_handle.h"
#include "framework/core/menu_update.h"
#include "framework/core/messages.h"
#include "framework/core/object_list.h"
#include "framework/core/window_services.h"
#include "framework/dialogs/dialog_win32.h"
#include "framework/dialogs/window_position_win32.h"

namespace {
constexpr const char* kWindowKey = "Window";

// The command of a Control shortcut in the menu bar, else in the dialog's menu; 0 when none.
int32_t ShortcutCommand(char letter, TDialog* dialog) {
  int32_t command = 0;
  HMENU bar = GetMenu(QsaGetMenuWindow());
  if (bar && QsaFindMenuShortcut(bar, letter, &command)) return command;
  HMENU own = dialog && dialog->GetHWND() ? GetMenu(dialog->GetHWND()) : nullptr;
  if (own && QsaFindMenuShortcut(own, letter, &command)) return command;
  return 0;
}
}  // namespace

appframe::FrameWindow* QsaCreateMainFrame() { return new (std::nothrow) CMainFrame; }

QsaStatus VxDispatchMenuCommand(int32_t commandId) { return QsaDispatchMenuCommand(commandId); }

bool CMainFrame::PreTranslateMessage(MSG* message) {
  bool handled = FrameWindow::PreTranslateMessage(message);
  if (handled || message->message < WM_KEYFIRST || message->message > WM_SYSDEADCHAR) return handled;
  TDialog* dialog = QsaGetActiveDialog();
  if (message->message == WM_KEYUP && message->wParam >= 'A' && message->wParam <= 'Z' && QsaIsKeyDown(3) &&
      !QsaIsAltKeyDown()) {
    if (int32_t command = ShortcutCommand(static_cast<char>(message->wParam), dialog)) {
      VxDispatchMenuCommand(command);
      return true;
    }
  }
  if (!dialog || !dialog->GetHWND()) return false;
  dialog->OnKeyMessage(message->message, message->wParam, message->lParam);
  return IsDialogMessageA(dialog->GetHWND(), message) != FALSE;
}

void CMainFrame::OnClose() {
  if (QsaPropertyTree* settings = QsaGetFrameworkSettings()) QsaSaveWindowRect(GetHandle(), settings, kWindowKey);
  FrameWindow::OnClose();
}

bool CMainFrame::OnCommand(UINT id) {
  VxDispatchMenuCommand(static_cast<int32_t>(id));
  return true;
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == QsaCommandLineMessage()) {
    if (CKesaApp* app = CKesaApp::Current()) app->ForwardCommandLine();
    return 0;
  }
  switch (message) {
    case WM_CREATE:
      if (QsaPropertyTree* settings = QsaGetFrameworkSettings())
        QsaRestoreWindowRect(GetHandle(), settings, kWindowKey, false);
      break;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        QsaSendCommandTo(TMainObj::GetMainObject(), kQsaCommandQuit, 0);
        return 0;
      }
      break;
    case WM_DESTROY:
      // The menu bar belongs to the main object, not to the window.
      SetMenu(GetHandle(), nullptr);
      break;
    default:
      break;
  }
  return FrameWindow::WindowProc(message, wParam, lParam);
}
