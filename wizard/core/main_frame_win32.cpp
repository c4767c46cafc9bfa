#include "wizard/core/main_frame.h"

#include <commctrl.h>

#include <cstdio>
#include <iterator>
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
#include "framework/core/tmenu.h"
#include "framework/core/window_services.h"
#include "framework/dialogs/dialog_win32.h"
#include "framework/dialogs/frame_placement.h"
#include "framework/dialogs/window_position_win32.h"
#include "wizard/core/vx_multi_screen_handler.h"

namespace {
constexpr const char* kWindowKey = "Window";
constexpr DWORD kFixedFrameStyleOff = 0x50100;  // maximise box, sizing border
constexpr UINT kDdeExecute = 0x03E8;            // WM_DDE_EXECUTE
constexpr const char* kBarStateTree = "WindowBarState";
constexpr const char* kBarStateKey = "BarState";

constexpr const char* kFloatLeftKey = "FloatLeft";
constexpr const char* kFloatTopKey = "FloatTop";

// The tool bar's buttons (0: a separator), one picture each.
constexpr int32_t kToolBarCommands[] = {57600, 57601, 57603, 0, 57635, 57634, 57637, 0, 57607, 57664};

HWND CreateBar(HWND frame, const char* className, DWORD style, UINT id) {
  return CreateWindowExA(0, className, "", WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, frame,
                         reinterpret_cast<HMENU>(UINT_PTR(id)), GetModuleHandleA(nullptr), nullptr);
}

HWND CreateStatusBar(HWND frame) {
  HWND bar = CreateBar(frame, STATUSCLASSNAMEA, 0, kVxStatusBarId);
  int onePane = -1;
  if (bar) SendMessageA(bar, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(&onePane));
  return bar;
}

bool IsShown(HWND window) { return window && (GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE); }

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

bool VxIsMenuCommandEnabled(int32_t commandId) {
  for (TQsaObject* object = QsaGetFirstObject(); object; object = object->GetNext()) {
    auto* menu = dynamic_cast<TMenu*>(object);
    if (menu && menu->GetMenuNumber() == QsaMenuOfCommand(commandId))
      return menu->IsItemEnabled(QsaItemOfCommand(commandId));
  }
  return false;
}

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
  const RECT client = DefaultClientRect();
  RECT rect = client;
  AdjustWindowRectEx(&rect, DWORD(GetWindowLongA(window, GWL_STYLE)), TRUE, DWORD(GetWindowLongA(window, GWL_EXSTYLE)));
  TVxMultiScreenHandler screens;
  QsaRect screen{};
  screens.GetScreenRect(&screen, screens.GetCurrentScreen());
  MoveWindow(window, client.left + screen.left, client.top + screen.top, rect.right - rect.left,
             rect.bottom - rect.top, FALSE);
  QsaPropertyTree* settings = QsaGetFrameworkSettings();
  if (!settings) return;
  QsaStatus restored = QsaRestoreWindowRect(window, settings, kWindowKey, true);
  if (restored != kQsaOk && restored != kQsaStringMissing) Centre(window);
}

bool CMainFrame::CreateBars() {
  TMainObj* mainObject = TMainObj::GetMainObject();
  flags_ = mainObject ? mainObject->GetStartupFlags() : 0;
  if ((flags_ & kQsaStartToolBar) && !CreateToolBar()) return false;
  if ((flags_ & kQsaStartStatusBar) && !(statusBar_ = CreateStatusBar(GetHandle()))) return false;
  UpdateToolBarButtons();
  RecalcLayout();
  return true;
}

bool CMainFrame::CreateToolBar() {
  auto pictures = static_cast<HBITMAP>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kVxToolBarPictures),
                                                  IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  return toolBar_.Create(this, kVxToolBarId, pictures, kToolBarCommands, std::size(kToolBarCommands));
}

void CMainFrame::ShowBar(HWND bar, bool show) {
  if (!bar) return;
  ShowWindow(bar, show ? SW_SHOW : SW_HIDE);
  RecalcLayout();
}

void CMainFrame::SaveBarState(QsaPropertyTree* settings) const {
  QsaPropertyTree* state = settings ? QsaGetOrAddSubTree(settings, kBarStateTree) : nullptr;
  if (!state) return;
  const int32_t side = static_cast<int32_t>(toolBar_.GetSide());
  QsaSetIntegerProperty(state, kBarStateKey,
                        (toolBar_.IsShown() ? kVxToolBarShown : 0) | (IsShown(statusBar_) ? kVxStatusBarShown : 0) |
                            side << kVxToolBarSideShift);
  QsaSetIntegerProperty(state, kFloatLeftKey, toolBar_.GetFloatPoint().x);
  QsaSetIntegerProperty(state, kFloatTopKey, toolBar_.GetFloatPoint().y);
}

void CMainFrame::LoadBarState(const QsaPropertyTree* settings) {
  const QsaPropertyTree* state = settings ? QsaGetSubTree(settings, kBarStateTree) : nullptr;
  if (!state || !QsaHasProperty(state, kBarStateKey)) return;
  const int32_t stored = QsaGetIntegerProperty(state, kBarStateKey, kVxToolBarShown | kVxStatusBarShown);
  if (toolBar_.GetHandle()) {
    const int32_t side = stored >> kVxToolBarSideShift;
    const POINT floatAt{QsaGetIntegerProperty(state, kFloatLeftKey, 0), QsaGetIntegerProperty(state, kFloatTopKey, 0)};
    toolBar_.Show((stored & kVxToolBarShown) != 0);
    if (side == static_cast<int32_t>(appframe::DockSide::kFloating)) {
      toolBar_.Float(floatAt);
    } else if (side >= 0 && side < static_cast<int32_t>(appframe::DockSide::kFloating)) {
      toolBar_.Dock(static_cast<appframe::DockSide>(side));
    }
  }
  ShowBar(statusBar_, (stored & kVxStatusBarShown) != 0);
}

std::string CMainFrame::GetMessageString(UINT) const { return statusText_; }

void CMainFrame::UpdateSystemMenu() {
  HMENU menu = GetSystemMenu(GetHandle(), FALSE);
  if (!menu) return;
  void* refusal = nullptr;
  QsaSendCommand(nullptr, kQsaCommandCloseQuery, reinterpret_cast<uintptr_t>(&refusal));
  EnableMenuItem(menu, SC_MAXIMIZE, MF_BYCOMMAND | MF_GRAYED);
  EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | (refusal ? MF_GRAYED : MF_ENABLED));
}

void CMainFrame::UpdateToolBarButtons() {
  if (!toolBar_.GetHandle()) return;
  for (int32_t command : kToolBarCommands)
    if (command) toolBar_.EnableButton(command, VxIsMenuCommandEnabled(command));
}

QsaStatus CMainFrame::HandleCommand(TQsaEvent* event, int32_t command) {
  if (command == kQsaCommandStatusText && event && event->GetParam() && statusBar_) {
    statusText_ = reinterpret_cast<const char*>(event->GetParam());
    SetMessageText(statusText_);
    UpdateWindow(statusBar_);
  } else if (command == kQsaCommandUpdateMenus && GetHandle()) {
    UpdateSystemMenu();
    UpdateToolBarButtons();
  }
  return kQsaOk;
}

void CMainFrame::OnClose() {
  if (QsaPropertyTree* settings = QsaGetFrameworkSettings()) {
    QsaSaveWindowRect(GetHandle(), settings, kWindowKey);
    if (flags_ & kQsaStartToolBar) SaveBarState(settings);
  }
  FrameWindow::OnClose();
}

bool CMainFrame::OnCommand(UINT id) {
  if (id == kVxCmdToggleToolBar) {
    toolBar_.Show(!toolBar_.IsShown());
    return true;
  }
  if (id == kVxCmdToggleStatusBar) {
    ShowBar(statusBar_, !IsShown(statusBar_));
    return true;
  }
  if (id == kVxCmdAbout) {
    QsaSendCommandTo(TMainObj::GetMainObject(), kQsaCommandAbout, 0);
    return true;
  }
  VxDispatchMenuCommand(static_cast<int32_t>(id));
  return true;
}

void CMainFrame::OnDropFiles(const std::vector<std::string>& paths) {
  TMainObj* mainObject = TMainObj::GetMainObject();
  if (!mainObject) return;
  QsaStatus status = kQsaOk;
  for (const std::string& path : paths) status = mainObject->OpenFile(path.c_str());
  if (status != kQsaOk) QsaShowError(status, nullptr);
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == QsaCommandLineMessage()) {
    if (CKesaApp* app = CKesaApp::Current()) app->ForwardCommandLine();
    return 0;
  }
  switch (message) {
    case WM_CREATE: {
      LRESULT result = FrameWindow::WindowProc(message, wParam, lParam);
      if (result == -1 || !CreateBars()) return -1;
      PlaceWindow();
      if (flags_ & kQsaStartToolBar) LoadBarState(QsaGetFrameworkSettings());
      if (flags_ & kQsaStartAcceptFiles) DragAcceptFiles(GetHandle(), TRUE);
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
