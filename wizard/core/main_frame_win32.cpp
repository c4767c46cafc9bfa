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

appframe::FrameWindow* QsaCreateMainFrame() { return new (std::nothrow) CMainFrame; }

QsaStatus VxDispatchMenuCommand(int32_t commandId) { return QsaDispatchMenuCommand(commandId); }

bool CMainFrame::PreTranslateMessage(MSG* message) {
  bool handled = FrameWindow::PreTranslateMessage(message);
  if (message->message == WM_KEYUP && message->wParam >= 'A' && message->wParam <= 'Z' &&
      QsaIsKeyDown(3) && !QsaIsAltKeyDown()) {
    HMENU bar = GetMenu(QsaGetMenuWindow());
    int32_t command = 0;
    if (bar && QsaFindMenuShortcut(bar, static_cast<char>(message->wParam), &command)) {
      VxDispatchMenuCommand(command);
      return true;
    }
  }
  return handled;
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
