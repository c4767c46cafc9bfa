/*
 * Runs a Windows message loop around the overridable start-up, idle and exit steps of the
 * application object. The newest object registers itself in gCurrent, through which frames find
 * it. Idle passes and message filtering are handed on to the main window, and the loop ends when
 * that window posts the quit message.
 */
#include "outside/appframe/application.h"

#include "outside/appframe/frame_window.h"

namespace appframe {

namespace {
Application* gCurrent;

std::string ProgramBaseName() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, sizeof path);
  std::string name = path;
  size_t slash = name.find_last_of("\\/");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  // Only the last extension goes: "tool.v2.exe" gives "tool.v2".
  size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

// Messages that do not end an idle phase: they come on their own while
// nothing happens.
bool IsIdleMessage(const MSG& message) {
  return message.message != WM_PAINT && message.message != WM_TIMER &&
         message.message != WM_MOUSEMOVE && message.message != WM_NCMOUSEMOVE;
}
}  // namespace

Application::Application() : appName_(ProgramBaseName()) { gCurrent = this; }

Application::~Application() {
  // A newer object may have taken the place, and its registration must survive.
  if (gCurrent == this) gCurrent = nullptr;
}

Application* Application::Current() { return gCurrent; }

bool Application::OnIdle(long count) {
  if (count == 0 && mainWindow_ && mainWindow_->GetHandle()) mainWindow_->OnIdleUpdate();
  return false;
}

bool Application::PreTranslateMessage(MSG* message) {
  return mainWindow_ && mainWindow_->PreTranslateMessage(message);
}

int Application::Run() {
  if (!InitInstance()) {
    if (mainWindow_ && mainWindow_->GetHandle()) DestroyWindow(mainWindow_->GetHandle());
    return ExitInstance();
  }
  long idleCount = 0;
  bool idle = true;
  for (;;) {
    MSG message;
    // PM_NOREMOVE leaves the message for GetMessageA below, which blocks once OnIdle has returned
    // false.
    while (idle && !PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!OnIdle(idleCount++)) idle = false;
    }
    BOOL got = GetMessageA(&message, nullptr, 0, 0);
    // Zero is WM_QUIT and -1 a failed call, which leaves no message to dispatch.
    if (got == 0 || got == -1) break;
    if (!PreTranslateMessage(&message)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    if (IsIdleMessage(message)) {
      idle = true;
      idleCount = 0;
    }
  }
  return ExitInstance();
}

}  // namespace appframe
