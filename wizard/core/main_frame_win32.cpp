#include "wizard/core/main_frame.h"

#include <cstdio>
#include <new>
#include <string>

#include "framework/core/config_file.h"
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
#include "wizard/core/vx_multi_screen_handler.h"

namespace {
constexpr const char* kWindowKey = "Window";
constexpr DWORD kFixedFrameStyleOff = 0x50100;  // maximise box, sizing border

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
// An Alt+letter typed in another window of the program's that has no menu
// bar of its own (a window over the frame: the colour field, the
// indicator, the positioning picture, or an item of theirs) opens the
// frame's menu bar as it does in the frame, so that File > Quit stays in
// reach.  Not while the frame is disabled (a modal window runs); Alt+Space
// opens the window's own system menu.
bool PassMenuKeyToFrame(HWND frame, const MSG& message) {
  if (message.message != WM_SYSCHAR || !(HIWORD(message.lParam) & KF_ALTDOWN)) return false;
  if (message.wParam == ' ' || message.wParam == '\t' || message.wParam == VK_ESCAPE) return false;
  HWND root = GetAncestor(message.hwnd, GA_ROOT);
  if (!root || root == frame || GetMenu(root) || !GetMenu(frame) || !IsWindowEnabled(frame)) return false;
  PostMessageA(frame, WM_SYSCOMMAND, SC_KEYMENU, LPARAM(message.wParam));
  return true;
}
}  // namespace

appframe::FrameWindow* QsaCreateMainFrame() { return new (std::nothrow) CMainFrame; }

QsaStatus VxDispatchMenuCommand(int32_t commandId) { return QsaDispatchMenuCommand(commandId); }

bool VxIsMenuCommandEnabled(int32_t commandId) { return QsaIsMenuCommandEnabled(commandId); }

CMainFrame::CMainFrame() : CQsaProgramFrame(QsaGetFrameworkSettings()) {}

bool CMainFrame::PreTranslateMessage(MSG* message) {
  bool handled = FrameWindow::PreTranslateMessage(message);
  if (handled || message->message < WM_KEYFIRST || message->message > WM_SYSDEADCHAR) return handled;
  TDialog* dialog = QsaGetActiveDialog();
  if (message->wParam >= 'A' && message->wParam <= 'Z' && QsaIsShortcutPress(*message)) {
    if (int32_t command = ShortcutCommand(static_cast<char>(message->wParam), dialog)) {
      VxDispatchMenuCommand(command);
      return true;
    }
  }
  if (PassMenuKeyToFrame(GetHandle(), *message)) return true;
  if (!dialog || !dialog->GetHWND()) return false;
  dialog->OnKeyMessage(message->message, message->wParam, message->lParam);
  return IsDialogMessageA(dialog->GetHWND(), message) != FALSE;
}

void CMainFrame::PreCreateWindow(DWORD* style) { *style &= ~kFixedFrameStyleOff; }

void CMainFrame::PlaceWindow() {
  HWND window = GetHandle();
  // The outer rectangle around the client area, with a one-line menu bar.
  const RECT client = DefaultClientRect();
  RECT rect = client;
  AdjustWindowRectEx(&rect, DWORD(GetWindowLongA(window, GWL_STYLE)), TRUE, DWORD(GetWindowLongA(window, GWL_EXSTYLE)));
  TVxMultiScreenHandler screens;
  QsaRect screen{};
  screens.GetScreenRect(&screen, screens.GetCurrentScreen());
  MoveWindow(window, client.left + screen.left, client.top + screen.top, rect.right - rect.left,
             rect.bottom - rect.top, FALSE);
  QsaPropertyTree* settings = GetSettings();
  if (!settings) return;
  QsaStatus restored = QsaRestoreWindowRect(window, settings, kWindowKey, true);
  if (restored != kQsaOk && restored != kQsaStringMissing) Centre(window);
}

void CMainFrame::UpdateSystemMenu() {
  HMENU menu = GetSystemMenu(GetHandle(), FALSE);
  if (!menu) return;
  void* refusal = nullptr;
  QsaSendCommand(nullptr, kQsaCommandCloseQuery, reinterpret_cast<uintptr_t>(&refusal));
  EnableMenuItem(menu, SC_MAXIMIZE, MF_BYCOMMAND | MF_GRAYED);
  EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | (refusal ? MF_GRAYED : MF_ENABLED));
}

QsaStatus CMainFrame::HandleCommand(TQsaEvent* event, int32_t command) {
  if (command == kQsaCommandUpdateMenus && GetHandle()) UpdateSystemMenu();
  return CQsaProgramFrame::HandleCommand(event, command);
}

void CMainFrame::OnClosing() {
  if (QsaPropertyTree* settings = GetSettings()) QsaSaveWindowRect(GetHandle(), settings, kWindowKey);
  CQsaProgramFrame::OnClosing();
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT created = CQsaProgramFrame::WindowProc(message, wParam, lParam);
      if (created == -1) return created;
      const std::string title = TVxConfigFile().GetValue("AppTitle");
      if (!title.empty()) SetWindowTextA(GetHandle(), title.c_str());
      return created;
    }
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_MAXIMIZE) return 0;
      break;
    case WM_NCLBUTTONDBLCLK:
      return 0;
    case WM_DESTROY:
      // The menu bar belongs to the main object, not to the window.
      SetMenu(GetHandle(), nullptr);
      break;
    default:
      break;
  }
  return CQsaProgramFrame::WindowProc(message, wParam, lParam);
}
