// Every way the system closes a framework program through its frame,
// under Wine: a close request from anywhere (WM_CLOSE, as Windows' "End
// task" and taskkill send it) is the main object's quit, carried out by the
// program's own loop when it comes while another loop runs inside a
// handler (long work keeping the windows alive, a box, a modal dialog);
// the end of the session is the main object's to agree to and, once it
// ends, closes everything at once; a frame whose window of the display
// another X client destroyed ends the program unasked.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "framework/core/main_object.h"
#include "framework/core/messages.h"
#include "framework/core/object_list.h"
#include "framework/core/tests/close_recorder.h"
#include "framework/core/tests/display_window_win32.h"
#include "framework/core/window_services.h"
#include "framework/dialogs/dialog_win32.h"
#include "framework/dialogs/small_frame_win32.h"

namespace {

constexpr int16_t kClassicDialog = 200;  // of test_dialogs.rc
constexpr DWORD kTimeoutMs = 30000;

using test_quit::CloseRecorder;

// The program's main object: no bars (the test program has no tool bar
// pictures), and an answer to the end of the session as told.
class ProgramMainObj : public TMainObj {
 public:
  ProgramMainObj() { SetStartupFlags(kQsaStartSingleInstance); }
  bool agrees = true;
  bool QueryEndSession() override { return agrees; }
};

// A frame of the small programs, the program's main window, deleting
// itself with its window.
HWND NewMainFrame() {
  auto* frame = new CSmallProgramFrame(nullptr);
  EXPECT_TRUE(frame->LoadFrame(128, WS_OVERLAPPEDWINDOW, nullptr));
  QsaSetMainWindow(frame->GetHandle());
  return frame->GetHandle();
}

// The boxes and dialogs of the thread (a modal one shows once its loop
// first idles).
std::vector<HWND> DialogsOf(DWORD thread) {
  std::vector<HWND> dialogs;
  EnumThreadWindows(
      thread,
      [](HWND window, LPARAM found) {
        char kind[16] = {};
        GetClassNameA(window, kind, sizeof kind);
        if (std::strcmp(kind, "#32770") == 0) reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&dialogs));
  return dialogs;
}

// The box or modal dialog of the thread closed as its user closes it.
void CloseModalWindows(DWORD thread) {
  for (HWND dialog : DialogsOf(thread)) PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
}

// A window whose message WM_APP closes the modal windows in front.
LRESULT CALLBACK ModalCloser(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP) CloseModalWindows(GetCurrentThreadId());
  return DefWindowProcA(window, message, wParam, lParam);
}
HWND MakeModalCloser() {
  WNDCLASSA kind{};
  kind.lpfnWndProc = ModalCloser;
  kind.hInstance = GetModuleHandleA(nullptr);
  kind.lpszClassName = "ProgramFrameModalCloser";
  RegisterClassA(&kind);
  return CreateWindowA(kind.lpszClassName, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, kind.hInstance, nullptr);
}

void DispatchAsTheProgramsLoop() {
  for (MSG msg; PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);) DispatchMessageA(&msg);
}

// The moments a close can come at: the loop that runs when it does.
struct Moment {
  const char* name;
  std::function<void()> run;
  bool waits;  // a loop runs inside a handler
};
const Moment kMoments[] = {
    {"the program's own loop", DispatchAsTheProgramsLoop, false},
    {"long work keeping the windows alive", [] { QsaFlushMessageQueue(); }, true},
    {"a box", [] { QsaMessageBox("A box open", kQsaBoxInformation, nullptr, nullptr, 0); }, true},
    {"a modal dialog",
     [] {
       TDialog dialog(kClassicDialog);
       dialog.DoModal(0, nullptr);
     },
     true},
};

}  // namespace

// A plain WM_CLOSE (another program's) is the quit: the frame stays and
// the main object carries it out, with every object offered the close
// first; while another loop runs inside a handler, which still uses the
// frame and the objects below it, the quit waits for the program's own
// loop, whatever loop that is.
TEST(ProgramFrame, ACloseFromAnywhereIsTheQuitAndWaitsForTheProgramsOwnLoop) {
  HWND closer = MakeModalCloser();
  ASSERT_NE(closer, nullptr);
  for (const Moment& moment : kMoments) {
    SCOPED_TRACE(moment.name);
    ProgramMainObj mainObject;
    CloseRecorder recorder;
    HWND frame = NewMainFrame();
    PostMessageA(frame, WM_CLOSE, 0, 0);
    PostMessageA(closer, WM_APP, 0, 0);  // then the box or dialog is closed
    moment.run();
    EXPECT_EQ(IsWindow(frame) != FALSE, moment.waits);
    EXPECT_EQ(recorder.closeCause, moment.waits ? 0 : kQsaCommandQuit);
    EXPECT_EQ(QsaIsQuitPending(), moment.waits);
    EXPECT_EQ(mainObject.CarryOutPendingQuit(), moment.waits);
    EXPECT_FALSE(IsWindow(frame)) << "the quit closed the frame";
    EXPECT_EQ(recorder.closeCause, kQsaCommandQuit);
    QsaSetMainWindow(nullptr);
    if (IsWindow(frame)) DestroyWindow(frame);
  }
  DestroyWindow(closer);
  for (MSG msg; PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);) {
  }
}

// The session's end, as the system sends it: the query is the main
// object's to answer, and an end called off changes nothing; once the
// session ends every object is closed and the frame with them at once,
// also while a box's loop runs below (the system ends the process after
// the frame's answer, so nothing waits for the program's own loop).
TEST(ProgramFrame, TheSessionsEndIsTheMainObjectsToAgreeToAndClosesAllAtOnce) {
  for (bool agrees : {false, true}) {
    SCOPED_TRACE(agrees ? "agreed" : "refused");
    ProgramMainObj mainObject;
    mainObject.agrees = agrees;
    CloseRecorder recorder;
    HWND frame = NewMainFrame();
    const LRESULT answer = SendMessageA(frame, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
    EXPECT_EQ(answer != 0, agrees);
    if (!agrees) {
      SendMessageA(frame, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
      EXPECT_TRUE(IsWindow(frame));
      EXPECT_EQ(recorder.closeCause, 0);
      QsaSetMainWindow(nullptr);
      DestroyWindow(frame);
      continue;
    }
    // The system's end, sent from outside while the program shows a box.
    const DWORD thread = GetCurrentThreadId();
    std::atomic<bool> ended{false};
    std::thread system([&] {
      while (DialogsOf(thread).empty()) Sleep(10);
      SendMessageA(frame, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
      ended = true;
      CloseModalWindows(thread);
    });
    QsaMessageBox("A box open as the session ends", kQsaBoxInformation, nullptr, nullptr, 0);
    system.join();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_EQ(recorder.closeCause, kQsaCommandQuit);
    EXPECT_FALSE(QsaIsQuitPending());
    QsaSetMainWindow(nullptr);
  }
}

// A frame whose window of the display another X client destroyed shows
// nowhere and takes no input any more: the program ends unasked, as a quit
// agreed to, within a tick of the frame's watch.
TEST(ProgramFrame, AFrameThatShowsNowhereEndsTheProgram) {
  ProgramMainObj mainObject;
  CloseRecorder recorder;
  HWND frame = NewMainFrame();
  ShowWindow(frame, SW_SHOWNOACTIVATE);
  ASSERT_NE(test_display::DisplayWindowOf(frame), 0u) << "Wine's X11 driver gives the frame an X window";
  EXPECT_FALSE(QsaWindowShowsNowhere(frame));
  ASSERT_TRUE(test_display::DestroyFromOutside(frame));
  for (DWORD start = GetTickCount(); IsWindow(frame) && GetTickCount() - start < kTimeoutMs;) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    DispatchAsTheProgramsLoop();
  }
  EXPECT_FALSE(IsWindow(frame));
  EXPECT_EQ(recorder.closeCause, kQsaCommandQuit);
  QsaSetMainWindow(nullptr);
  if (IsWindow(frame)) DestroyWindow(frame);
}
