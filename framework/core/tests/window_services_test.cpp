#include "framework/core/window_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "framework/core/main_object.h"
#include "framework/core/messages.h"
#include "framework/core/object_list.h"
#include "framework/core/system_services.h"
#include "framework/core/tests/close_recorder.h"
#include "framework/core/tests/dialog_watcher_win32.h"
#include "outside/appframe/application.h"

namespace {
int CountQuitRequests() {
  int quits = 0;
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
    if (msg.message == WM_QUIT) ++quits;
  return quits;
}

int AddOne(void* data) {
  ++*static_cast<int*>(data);
  return 7;
}

using test_quit::CloseRecorder;

constexpr UINT kAskToQuit = WM_APP, kTryTheQuit = WM_APP + 1;
int tryAnswer = -1;  // what CarryOutPendingQuit answered inside the loop

// A main window whose handlers ask the main object to quit, or to carry a
// waiting quit out, as a menu command or a page's handler would.
LRESULT CALLBACK QuittingWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kAskToQuit) QsaSendCommandTo(TMainObj::GetMainObject(), kQsaCommandQuit, 0);
  if (message == kTryTheQuit) tryAnswer = TMainObj::GetMainObject()->CarryOutPendingQuit() ? 1 : 0;
  if (message == WM_CLOSE) DestroyWindow(window);
  return message == kAskToQuit || message == kTryTheQuit ? 0 : DefWindowProcA(window, message, wParam, lParam);
}

// A program that takes every released key (a shortcut) before dispatching.
class KeyTakingProgram : public appframe::Application {
 public:
  bool PreTranslateMessage(MSG* message) override {
    offered.push_back(message->message);
    return message->message == WM_KEYUP;
  }
  std::vector<UINT> offered;
};

std::vector<UINT> dispatched;
LRESULT CALLBACK RecordingWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYUP || message == WM_APP) dispatched.push_back(message);
  return DefWindowProcA(window, message, wParam, lParam);
}

// A window of a class of its own over the procedure (registered once).
HWND WindowOf(WNDPROC procedure, const char* kindName) {
  WNDCLASSA kind{};
  kind.lpfnWndProc = procedure;
  kind.hInstance = GetModuleHandleA(nullptr);
  kind.lpszClassName = kindName;
  RegisterClassA(&kind);
  return CreateWindowA(kindName, "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, kind.hInstance, nullptr);
}

void DispatchAsTheProgramsLoop() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}
}  // namespace

// Quitting closes every dialog and the main window, which frees what the
// handlers below a nested loop still use: asked inside one of the
// framework's loops the quit waits, the objects and the window stay, and
// the program's own loop carries it out later; asked from a handler that
// the program's own loop runs, it happens at once.
TEST(WindowServices, QuitInsideANestedLoopWaitsForTheProgramsLoop) {
  const struct {
    const char* loop;
    void (*run)();
    bool waits;
  } cases[] = {
      {"QsaPumpMessages", [] { QsaPumpMessages(true); }, true},
      {"QsaFlushMessageQueue", [] { QsaFlushMessageQueue(); }, true},
      {"the program's own loop", DispatchAsTheProgramsLoop, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.loop);
    auto* main = new TMainObj;
    auto* dialog = new CloseRecorder;
    HWND frame = WindowOf(QuittingWindow, "QuitInsideNestedLoop");
    HWND other = WindowOf(QuittingWindow, "QuitInsideNestedLoop");
    ASSERT_TRUE(frame && other);
    QsaSetMainWindow(frame);
    tryAnswer = -1;
    PostMessageA(frame, kAskToQuit, 0, 0);
    PostMessageA(other, kTryTheQuit, 0, 0);
    c.run();
    EXPECT_EQ(IsWindow(frame) != FALSE, c.waits);
    EXPECT_EQ(dialog->closeCause, c.waits ? 0 : kQsaCommandQuit);
    EXPECT_EQ(QsaIsQuitPending(), c.waits);
    EXPECT_EQ(tryAnswer, 0);  // inside the loop a waiting quit stays waiting; without one there is nothing to do
    EXPECT_EQ(main->CarryOutPendingQuit(), c.waits);
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_EQ(dialog->closeCause, kQsaCommandQuit);
    EXPECT_FALSE(QsaIsQuitPending());
    QsaSetMainWindow(nullptr);
    DestroyWindow(other);
    delete dialog;
    delete main;
  }
  CountQuitRequests();  // the pump's own quit request
}

// The program's own loop offers every message to the program first (the
// frame's shortcuts, Control+Q among them); so do the framework's loops
// that run while long work keeps the windows alive, whichever window has
// the focus: a key the program takes is not dispatched, the rest is.
TEST(WindowServices, NestedLoopsOfferEveryMessageToTheProgramFirst) {
  HWND window = WindowOf(RecordingWindow, "NestedLoopKeys");
  ASSERT_NE(window, nullptr);
  const struct {
    const char* loop;
    void (*run)();
  } cases[] = {
      {"QsaPumpMessages", [] { QsaPumpMessages(true); }},
      {"QsaFlushMessageQueue", [] { QsaFlushMessageQueue(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.loop);
    KeyTakingProgram program;
    dispatched.clear();
    PostMessageA(window, WM_KEYUP, 'Q', 0);
    PostMessageA(window, WM_APP, 0, 0);
    c.run();
    EXPECT_EQ(std::count(program.offered.begin(), program.offered.end(), UINT(WM_KEYUP)), 1);
    EXPECT_EQ(std::count(program.offered.begin(), program.offered.end(), UINT(WM_APP)), 1);
    EXPECT_EQ(dispatched, std::vector<UINT>{WM_APP});
  }
  DestroyWindow(window);
}

TEST(WindowServices, BrushCacheKeepsHundredColours) {
  HBRUSH first = QsaGetSolidBrush(0x00010203);
  ASSERT_NE(first, nullptr);
  // Only the low 24 bits count.
  EXPECT_EQ(QsaGetSolidBrush(0xFF010203), first);
  HBRUSH brushes[100] = {first};
  for (uint32_t c = 1; c < 100; ++c) {
    brushes[c] = QsaGetSolidBrush(0x00800000 + c);
    EXPECT_NE(brushes[c], nullptr) << c;
  }
  EXPECT_EQ(QsaGetSolidBrush(0x00123456), nullptr);  // the 101st colour
  // Every earlier colour keeps its own brush.
  EXPECT_EQ(QsaGetSolidBrush(0x00010203), first);
  for (uint32_t c = 1; c < 100; ++c) EXPECT_EQ(QsaGetSolidBrush(0x00800000 + c), brushes[c]) << c;
  LOGBRUSH info{};
  ASSERT_NE(GetObjectA(brushes[50], sizeof info, &info), 0);
  EXPECT_EQ(info.lbColor, 0x00800000u + 50);
  EXPECT_EQ(QsaToColorRef(0xAABBCCDD), 0x00BBCCDDu);
}

TEST(WindowServices, PumpKeepsExactlyOneQuit) {
  CountQuitRequests();
  PostQuitMessage(0);
  QsaPumpMessages(true);
  EXPECT_EQ(CountQuitRequests(), 1);
  // Keep-quit set and no quit pending: none is added.
  QsaPumpMessages(true);
  EXPECT_EQ(CountQuitRequests(), 0);
  // Keep-quit clear: a quit request follows in any case.
  QsaPumpMessages(false);
  EXPECT_EQ(CountQuitRequests(), 1);
}

// A flush while the program closes keeps its quit request (and code).
TEST(WindowServices, FlushKeepsAPendingQuit) {
  CountQuitRequests();
  PostQuitMessage(3);
  QsaFlushMessageQueue();
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, UINT(WM_QUIT));
  EXPECT_EQ(msg.wParam, 3u);
  QsaFlushMessageQueue();
  EXPECT_EQ(CountQuitRequests(), 0);
}

TEST(WindowServices, WindowHandlesAndThreads) {
  EXPECT_EQ(QsaGetMainWindow(), nullptr);
  EXPECT_EQ(QsaCloseMainWindow(), 0);
  HWND w = CreateWindowA("STATIC", "main", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  QsaSetMainWindow(w);
  QsaSetMenuWindow(w);
  QsaSetOwnerWindow(w);
  EXPECT_EQ(QsaGetMainWindow(), w);
  EXPECT_EQ(QsaGetMenuWindow(), w);
  EXPECT_EQ(QsaGetOwnerWindow(), w);
  DestroyWindow(w);
  QsaSetMainWindow(nullptr);
  QsaSetMenuWindow(nullptr);
  QsaSetOwnerWindow(nullptr);

  int counter = 0;
  HANDLE thread = nullptr;
  ASSERT_EQ(QsaStartThread(AddOne, &counter, &thread), 0);
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(thread, &code);
  CloseHandle(thread);
  EXPECT_EQ(code, 7u);
  EXPECT_EQ(counter, 1);
  EXPECT_EQ(QsaOpenDocument(nullptr), 20003);
}

// A box or dialog for the program's frame, for a window inside it, or for
// none, belongs to the window over the whole screen while that shows (it
// would lie hidden behind it, yet take the keyboard); one for the cover
// or for a window in front of it stays where it was asked for; a hidden
// or destroyed cover changes nothing.
TEST(WindowServices, BoxesBelongToTheScreenCoverWhileItShows) {
  auto make = [](const char* name, DWORD style, HWND parent) {
    return CreateWindowA("STATIC", name, style, 0, 0, 50, 50, parent, nullptr, nullptr, nullptr);
  };
  HWND frame = make("frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr);
  HWND page = make("page", WS_CHILD | WS_VISIBLE, frame);
  HWND cover = make("cover", WS_POPUP | WS_VISIBLE, frame);
  HWND indicator = make("indicator", WS_POPUP | WS_VISIBLE, cover);
  HWND box = make("box", WS_POPUP | WS_VISIBLE, indicator);
  QsaSetOwnerWindow(frame);
  QsaSetScreenCover(cover);
  const struct {
    HWND asked, owner;
  } rows[] = {{frame, cover}, {page, cover}, {nullptr, cover}, {cover, cover}, {indicator, indicator}, {box, box}};
  for (const auto& row : rows) EXPECT_EQ(QsaBoxOwner(row.asked), row.owner) << "a box for " << row.asked;

  // A real box asked for the page lies in front of the cover.
  std::atomic<HWND> ownerSeen{nullptr};
  test_boxes::DialogWatcher watcher(20, [&](const std::vector<HWND>& dialogs) {
    for (HWND shown : dialogs) {
      ownerSeen = GetWindow(shown, GW_OWNER);
      PostMessageA(shown, WM_COMMAND, IDOK, 0);
    }
  });
  EXPECT_EQ(QsaMessageBox("In front of the cover", kQsaBoxInformation, nullptr, page, 0), kQsaOk);
  EXPECT_EQ(ownerSeen, cover);

  ShowWindow(cover, SW_HIDE);
  EXPECT_EQ(QsaBoxOwner(page), page);
  EXPECT_EQ(QsaBoxOwner(nullptr), nullptr);
  ShowWindow(cover, SW_SHOW);
  DestroyWindow(cover);
  EXPECT_EQ(QsaBoxOwner(frame), frame);
  QsaSetScreenCover(nullptr);
  QsaSetOwnerWindow(nullptr);
  DestroyWindow(frame);
}
