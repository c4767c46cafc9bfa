#include "framework/core/window_services.h"

#include <shellapi.h>

#include <algorithm>

#include "framework/core/memory.h"
#include "framework/core/platform_services.h"
#include "framework/core/system_services.h"
#include "outside/appframe/application.h"

namespace {

HWND gMenuWindow;
HWND gMainWindow;
HWND gOwnerWindow;
HWND gScreenCover;
int32_t gNestedLoops;
uint32_t gWindowsInFront;

struct BrushEntry {
  HBRUSH brush;
  COLORREF color;
};
BrushEntry gBrushes[100];

struct ThreadStart {
  QsaThreadProc callback;
  void* userData;
};

DWORD WINAPI ThreadEntry(LPVOID parameter) {
  auto* start = static_cast<ThreadStart*>(parameter);
  ThreadStart copy = *start;
  QsaFreeMemory(start);
  return static_cast<DWORD>(copy.callback(copy.userData));
}

// A message of a nested loop is offered to the program first, as its own
// loop offers every message: the frame's shortcuts (Control+Q) and the
// front dialog's keys work while long work keeps the windows alive, from
// whichever of the program's windows has the focus.
void Deliver(MSG* msg) {
  appframe::Application* program = appframe::Application::Current();
  if (program && program->PreTranslateMessage(msg)) return;
  TranslateMessage(msg);
  DispatchMessageA(msg);
}

}  // namespace

QsaStatus QsaOpenDocument(const char* path) {
  if (!path) return kQsaBadArgument;
  auto result = reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", path, "", ".", SW_SHOW));
  if (result <= 32) return static_cast<QsaStatus>(result);
  return kQsaOk;
}

QsaStatus QsaStartThread(QsaThreadProc callback, void* userData, HANDLE* outThread) {
  if (outThread) *outThread = nullptr;
  auto* start = static_cast<ThreadStart*>(QsaAllocMemory(sizeof(ThreadStart)));
  if (!start) return kQsaOutOfMemory;
  *start = ThreadStart{callback, userData};
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, ThreadEntry, start, 0, &id);
  QsaStatus status = QsaLastErrorStatus(thread != nullptr);
  // Nobody else frees the start record when the thread never ran.
  if (!thread) QsaFreeMemory(start);
  if (outThread) *outThread = thread;
  return status;
}

void QsaBeep(int tenths) { Beep(1000, static_cast<DWORD>(tenths) * 100); }

// A quit request met on the way stays pending for the program's loop
// (a flush while the program closes must not keep it running).
QsaStatus QsaFlushMessageQueue() {
  QsaNestedLoop nested;
  MSG msg;
  bool sawQuit = false;
  WPARAM exitCode = 0;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      sawQuit = true;
      exitCode = msg.wParam;
      continue;
    }
    Deliver(&msg);
  }
  if (sawQuit) PostQuitMessage(int(exitCode));
  return kQsaOk;
}

QsaStatus QsaPumpMessages(bool keepQuit) {
  QsaNestedLoop nested;
  MSG msg;
  bool sawQuit = false;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      sawQuit = true;
      if (keepQuit) continue;
    }
    Deliver(&msg);
  }
  if (!keepQuit || sawQuit) PostQuitMessage(0);
  return kQsaOk;
}

int32_t QsaNestedMessageLoops() { return gNestedLoops; }

QsaNestedLoop::QsaNestedLoop() { ++gNestedLoops; }
QsaNestedLoop::~QsaNestedLoop() { --gNestedLoops; }

uint32_t QsaWindowsInFrontSoFar() { return gWindowsInFront; }
void QsaNoteWindowInFront() { ++gWindowsInFront; }

QsaKeyboardComesBack::QsaKeyboardComesBack(HWND owner) : window_(GetActiveWindow()) {
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM held) {
        if (IsWindowVisible(window) && IsWindowEnabled(window)) reinterpret_cast<std::vector<HWND>*>(held)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&held_));
  held_.erase(std::remove(held_.begin(), held_.end(), owner), held_.end());
  for (HWND window : held_) EnableWindow(window, FALSE);
}

QsaKeyboardComesBack::~QsaKeyboardComesBack() {
  for (HWND window : held_)
    if (IsWindow(window)) EnableWindow(window, TRUE);
  const HWND active = GetActiveWindow();
  if (!active || active == window_ || !IsWindow(window_) || !IsWindowVisible(window_) || !IsWindowEnabled(window_))
    return;
  SetForegroundWindow(window_);
}

int QsaResetScreenSaverTimer() {
  BOOL active = FALSE;
  if (!SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0) || !active) return 0;
  return SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, SPIF_SENDCHANGE) ? 1 : 0;
}

void QsaSetMenuWindow(HWND w) { gMenuWindow = w; }
HWND QsaGetMenuWindow() { return gMenuWindow; }
void QsaSetMainWindow(HWND w) { gMainWindow = w; }
HWND QsaGetMainWindow() { return gMainWindow; }
void QsaSetOwnerWindow(HWND w) { gOwnerWindow = w; }
HWND QsaGetOwnerWindow() { return gOwnerWindow; }
void QsaSetScreenCover(HWND w) { gScreenCover = w; }

HWND QsaBoxOwner(HWND window) {
  if (!gScreenCover || !IsWindow(gScreenCover) || !IsWindowVisible(gScreenCover)) return window;
  for (HWND w = window ? GetAncestor(window, GA_ROOT) : nullptr; w; w = GetWindow(w, GW_OWNER))
    if (w == gScreenCover) return window;
  return gScreenCover;
}

namespace {

// The property by which Wine's X11 driver names a top-level window's X window.
constexpr const char* kDisplayWindowProperty = "__wine_x11_whole_window";

// Whether top-level windows have windows of the display here, as a probe
// window of this process shows once.
bool DisplayKeepsWindows() {
  static const bool keeps = [] {
    HWND probe = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    const bool has = probe && GetPropA(probe, kDisplayWindowProperty);
    if (probe) DestroyWindow(probe);
    return has;
  }();
  return keeps;
}

}  // namespace

bool QsaWindowShowsNowhere(HWND window) {
  return window && IsWindow(window) && DisplayKeepsWindows() && !GetPropA(window, kDisplayWindowProperty);
}

QsaStatus QsaCloseMainWindow() {
  if (gMainWindow) SendMessageA(gMainWindow, WM_CLOSE, 0, 0);
  return kQsaOk;
}

HBRUSH QsaGetSolidBrush(uint32_t colorWord) {
  COLORREF color = QsaToColorRef(colorWord);
  for (BrushEntry& entry : gBrushes) {
    if (!entry.brush) {
      entry.color = color;
      entry.brush = CreateSolidBrush(color);
      return entry.brush;
    }
    if (entry.color == color) return entry.brush;
  }
  return nullptr;
}
