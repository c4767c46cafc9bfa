#include "wizard/core/main_frame.h"

#include <cstdio>
#include <new>
#include <string>

#include "framework/core/kesa_app.h"
#include "framework/core/main_object.h"
#include "framework/core/menu_commands.h"
#include "framework/core/menu_handle.h"
#include "framework/core/menu_update.h"
#include "framework/core/messages.h"
#include "framework/core/object_list.h"
#include "framework/core/window_services.h"
#include "framework/dialogs/dialog_win32.h"
#include "framework/dialogs/frame_placement.h"
#include "framework/dialogs/window_position_win32.h"
#include "wizard/core/vx_config_file.h"
#include "wizard/core/vx_multi_screen_handler.h"

namespace {
constexpr const char* kWindowKey = "Window";
constexpr DWORD kFixedFrameStyleOff = 0x50100;  // maximise box, sizing border
constexpr UINT kDdeExecute = 0x03E8;            // WM_DDE_EXECUTE

// The client rectangle the frame opens with: 1012 x 675 at 0, 0, or the
// percentages of the desktop that string resource 6 gives.
RECT DefaultClientRect() {
  char percentages[64] = {};
  int values[4];
  if (LoadStringA(GetModuleHandleA(nullptr), 6, percentages, sizeof percentages) > 0 &&
      std::sscanf(percentages, "%d %d %d %d", &values[0], &values[1], &values[2], &values[3]) == 4) {
    RECT desktop{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    return QsaRectToRECT(QsaFrameRectFromPercentages(percentages, QsaRectFromRECT(desktop)));
  }
  return RECT{0, 0, kVxFrameClientWidth, kVxFrameClientHeight};
}

// Centres the window on the desktop.
void Centre(HWND window) {
  RECT desktop{}, rect{};
  GetWindowRect(GetDesktopWindow(), &desktop);
  GetWindowRect(window, &rect);
  SetWindowPos(window, nullptr, (desktop.right - desktop.left - (rect.right - rect.left)) / 2,
               (desktop.bottom - desktop.top - (rect.bottom - rect.top)) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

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

void CMainFrame::PreCreateWindow(DWORD* style) { *style &= ~kFixedFrameStyleOff; }

void CMainFrame::PlaceWindow() {
  HWND window = GetHandle();
  // The outer rectangle around the client area, with a one-line menu bar.
  RECT rect = DefaultClientRect();
  AdjustWindowRectEx(&rect, DWORD(GetWindowLongA(window, GWL_STYLE)), TRUE, DWORD(GetWindowLongA(window, GWL_EXSTYLE)));
  TVxMultiScreenHandler screens;
  QsaRect screen{};
  screens.GetScreenRect(&screen, screens.GetCurrentScreen());
  MoveWindow(window, DefaultClientRect().left + screen.left, DefaultClientRect().top + screen.top,
             rect.right - rect.left, rect.bottom - rect.top, FALSE);
  QsaPropertyTree* settings = QsaGetFrameworkSettings();
  if (!settings) return;
  QsaStatus restored = QsaRestoreWindowRect(window, settings, kWindowKey, true);
  if (restored != kQsaOk && restored != kQsaStringMissing) Centre(window);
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
    case WM_CREATE: {
      LRESULT result = FrameWindow::WindowProc(message, wParam, lParam);
      if (result == -1) return result;
      PlaceWindow();
      const std::string title = TVxConfigFile().GetValue("AppTitle");
      if (!title.empty()) SetWindowTextA(GetHandle(), title.c_str());
      return result;
    }
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        QsaSendCommandTo(TMainObj::GetMainObject(), kQsaCommandQuit, 0);
        return 0;
      }
      if ((wParam & 0xFFF0) == SC_MAXIMIZE) return 0;
      break;
    case WM_NCLBUTTONDBLCLK:
    case kDdeExecute:
      return 0;
    case WM_DESTROY:
      // The menu bar belongs to the main object, not to the window.
      SetMenu(GetHandle(), nullptr);
      break;
    default:
      break;
  }
  return FrameWindow::WindowProc(message, wParam, lParam);
}
