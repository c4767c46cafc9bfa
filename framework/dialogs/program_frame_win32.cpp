#include "framework/dialogs/program_frame_win32.h"

#include <cstring>
#include <iterator>

#include "framework/core/kesa_app.h"
#include "framework/core/main_object.h"
#include "framework/core/menu_commands.h"
#include "framework/core/messages.h"
#include "framework/core/object_list.h"
#include "framework/core/window_services.h"

namespace {

constexpr UINT kDdeExecute = 0x03E8;  // WM_DDE_EXECUTE
// Posted to the frame to look at its menu bar once a drop-down has closed
// (MenuBarHidden).
constexpr UINT kLookAtMenuBar = WM_APP + 0x4B;
// The timer that looks whether the frame still shows somewhere.
constexpr UINT_PTR kDisplayWatchTimer = 0x4B45;
constexpr UINT kDisplayWatchMs = 500;
constexpr const char* kBarStateTree = "WindowBarState";
constexpr const char* kBarStateKey = "BarState";
constexpr const char* kFloatLeftKey = "FloatLeft";
constexpr const char* kFloatTopKey = "FloatTop";

// Ids the platform's frame keeps for itself (leaving the program, help,
// window commands): they are no menu commands.
bool IsPlatformCommand(UINT id) {
  return id == 30002 || id == 57665 || id == 57667 || (id > 57668 && id <= 57671) || id == 61472 || id == 61536 ||
         id == 61728;
}

// The session ends: the frame goes with everything else as the main object
// closes it, then the process ends.
void EndWithTheSession() {
  if (TMainObj* mainObject = TMainObj::GetMainObject()) mainObject->EndSession();
  if (CKesaApp* app = CKesaApp::Current()) app->EndWithSession();
}

// A drop-down menu of the thread shows.
bool DropDownShown() {
  bool shown = false;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM found) {
        char kind[8] = {};
        GetClassNameA(window, kind, sizeof kind);
        if (std::strcmp(kind, "#32768") == 0 && IsWindowVisible(window)) *reinterpret_cast<bool*>(found) = true;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&shown));
  return shown;
}

// The frame's menu bar in its menu mode with no drop-down open while a
// window covers the screen, the bar too (QsaBoxOwner): nothing shows that
// mode, yet it takes every key and holds the work shown in that window, so
// the escape that closed the drop-down ends it as well.
bool MenuBarHidden(HWND frame) {
  GUITHREADINFO thread{};
  thread.cbSize = sizeof thread;
  return QsaBoxOwner(frame) != frame && GetGUIThreadInfo(GetCurrentThreadId(), &thread) &&
         (thread.flags & GUI_INMENUMODE) && !DropDownShown();
}

// The tool bar's buttons (0: a separator), one picture each.
constexpr int32_t kToolBarCommands[] = {57600, 57601, 57603, 0, 57635, 57634, 57637, 0, 57607, 57664};

}  // namespace

void CQsaToolBar::OnUpdateButtons() {
  for (int32_t command : GetCommands()) EnableButton(command, QsaIsMenuCommandEnabled(command));
}

CQsaProgramFrame::CQsaProgramFrame(QsaPropertyTree* settings) : settings_(settings) { SetResizable(false); }

bool CQsaProgramFrame::CreateBars() {
  TMainObj* mainObject = TMainObj::GetMainObject();
  flags_ = mainObject ? mainObject->GetStartupFlags() : 0;
  if ((flags_ & kQsaStartToolBar) && !CreateToolBar()) return false;
  if ((flags_ & kQsaStartStatusBar) && !statusBar_.Create(this, kQsaStatusBarId)) return false;
  if (toolBar_.GetHandle()) toolBar_.OnUpdateButtons();
  RecalcLayout();
  return true;
}

bool CQsaProgramFrame::CreateToolBar() {
  auto pictures = static_cast<HBITMAP>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kQsaToolBarPictures),
                                                  IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  return toolBar_.Create(this, kQsaToolBarId, pictures, kToolBarCommands, std::size(kToolBarCommands));
}

void CQsaProgramFrame::SaveBarState(QsaPropertyTree* settings) const {
  QsaPropertyTree* state = settings ? QsaGetOrAddSubTree(settings, kBarStateTree) : nullptr;
  if (!state) return;
  const int32_t side = static_cast<int32_t>(toolBar_.GetSide());
  QsaSetIntegerProperty(state, kBarStateKey,
                        (toolBar_.IsShown() ? kQsaToolBarShown : 0) | (statusBar_.IsShown() ? kQsaStatusBarShown : 0) |
                            side << kQsaToolBarSideShift);
  QsaSetIntegerProperty(state, kFloatLeftKey, toolBar_.GetFloatPoint().x);
  QsaSetIntegerProperty(state, kFloatTopKey, toolBar_.GetFloatPoint().y);
}

void CQsaProgramFrame::LoadBarState(const QsaPropertyTree* settings) {
  const QsaPropertyTree* state = settings ? QsaGetSubTree(settings, kBarStateTree) : nullptr;
  if (!state || !QsaHasProperty(state, kBarStateKey)) return;
  const int32_t stored = QsaGetIntegerProperty(state, kBarStateKey, kQsaToolBarShown | kQsaStatusBarShown);
  if (toolBar_.GetHandle()) {
    const int32_t side = stored >> kQsaToolBarSideShift;
    const POINT floatAt{QsaGetIntegerProperty(state, kFloatLeftKey, 0), QsaGetIntegerProperty(state, kFloatTopKey, 0)};
    toolBar_.Show((stored & kQsaToolBarShown) != 0);
    if (side == static_cast<int32_t>(appframe::DockSide::kFloating)) {
      toolBar_.Float(floatAt);
    } else if (side >= 0 && side < static_cast<int32_t>(appframe::DockSide::kFloating)) {
      toolBar_.Dock(static_cast<appframe::DockSide>(side));
    }
  }
  statusBar_.Show((stored & kQsaStatusBarShown) != 0);
}

std::string CQsaProgramFrame::GetMessageString(UINT) const { return statusText_; }

void CQsaProgramFrame::OnIdleUpdate() {
  if (toolBar_.GetHandle()) toolBar_.OnUpdateButtons();
}

QsaStatus CQsaProgramFrame::HandleCommand(TQsaEvent* event, int32_t command) {
  if (command == kQsaCommandStatusText && event && event->GetParam() && statusBar_.GetHandle()) {
    statusText_ = reinterpret_cast<const char*>(event->GetParam());
    statusBar_.SetText(statusText_);
    UpdateWindow(statusBar_.GetHandle());
  } else if (command == kQsaCommandUpdateMenus) {
    OnIdleUpdate();
  }
  return kQsaOk;
}

bool CQsaProgramFrame::OnCommand(UINT id) {
  if (IsPlatformCommand(id)) return false;
  if (id == kQsaCmdToggleToolBar) {
    toolBar_.Show(!toolBar_.IsShown());
  } else if (id == kQsaCmdToggleStatusBar) {
    statusBar_.Show(!statusBar_.IsShown());
  } else if (id == kQsaCmdAbout) {
    QsaSendCommandTo(TMainObj::GetMainObject(), kQsaCommandAbout, 0);
  } else {
    QsaDispatchMenuCommand(static_cast<int32_t>(id));
  }
  return true;
}

void CQsaProgramFrame::OnClose() {
  TMainObj* mainObject = TMainObj::GetMainObject();
  if (mainObject && !mainObject->IsClosingWindow()) {
    QsaSendCommandTo(mainObject, kQsaCommandQuit, 0);
    return;
  }
  OnClosing();
  FrameWindow::OnClose();
}

void CQsaProgramFrame::OnClosing() {
  if (flags_ & kQsaStartToolBar) SaveBarState(settings_);
}

void CQsaProgramFrame::WatchDisplay() {
  if (!QsaWindowShowsNowhere(GetHandle())) return;
  KillTimer(GetHandle(), kDisplayWatchTimer);
  if (TMainObj* mainObject = TMainObj::GetMainObject()) {
    mainObject->EndUnasked();
  } else {
    DestroyWindow(GetHandle());
  }
}

void CQsaProgramFrame::OnDropFiles(const std::vector<std::string>& paths) {
  TMainObj* mainObject = TMainObj::GetMainObject();
  if (!mainObject) return;
  QsaStatus status = kQsaOk;
  for (const std::string& path : paths) status = mainObject->OpenFile(path.c_str());
  if (status != kQsaOk) QsaShowError(status, nullptr);
}

LRESULT CQsaProgramFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == QsaCommandLineMessage()) {
    if (CKesaApp* app = CKesaApp::Current()) app->ForwardCommandLine();
    return 0;
  }
  switch (message) {
    case WM_CREATE: {
      const LRESULT created = FrameWindow::WindowProc(message, wParam, lParam);
      if (created == -1 || !CreateBars()) return -1;
      PlaceWindow();
      if (flags_ & kQsaStartToolBar) LoadBarState(settings_);
      if (flags_ & kQsaStartAcceptFiles) DragAcceptFiles(GetHandle(), TRUE);
      SetTimer(GetHandle(), kDisplayWatchTimer, kDisplayWatchMs, nullptr);
      return created;
    }
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) != SC_CLOSE) break;
      QsaSendCommandTo(TMainObj::GetMainObject(), kQsaCommandQuit, 0);
      return 0;
    case WM_ENTERMENULOOP:  // the menu bar's menu, opened with Alt or a click
      QsaNoteWindowInFront();
      break;
    case WM_UNINITMENUPOPUP:
      PostMessageA(GetHandle(), kLookAtMenuBar, 0, 0);  // looked at once the menu loop has taken the key
      break;
    case kLookAtMenuBar:
      if (MenuBarHidden(GetHandle())) PostMessageA(GetHandle(), WM_CANCELMODE, 0, 0);  // the menu loop ends on it
      return 0;
    case WM_QUERYENDSESSION: {
      TMainObj* mainObject = TMainObj::GetMainObject();
      return !mainObject || mainObject->QueryEndSession();
    }
    case WM_ENDSESSION:
      if (wParam) EndWithTheSession();
      return 0;
    case WM_TIMER:
      if (wParam != kDisplayWatchTimer) break;
      WatchDisplay();
      return 0;
    case kDdeExecute:
      return 0;
    default:
      break;
  }
  return FrameWindow::WindowProc(message, wParam, lParam);
}
