// The dialog layer under Wine: dialogs made from the templates of
// test_dialogs.rc, driven with window messages, read back from the windows.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework/core/main_object.h"
#include "framework/core/messages.h"
#include "framework/core/object_list.h"
#include "framework/core/property_tree.h"
#include "framework/core/system_services.h"
#include "framework/dialogs/controls_win32.h"
#include "framework/dialogs/dialog_template.h"
#include "framework/dialogs/dialog_win32.h"
#include "framework/platform/file_system.h"

namespace {
// The id of the dialog template that the tests use unless they name another; the log and warning
// texts further down quote it as "dlg 100" and "dialog 100".
constexpr int16_t kItemsDialog = 100;
// The item ids of template 100. They run from 1 to 15 without a gap, and tests rely on it: the
// item count is expected to equal kRadioOn, and the pixel design test walks from kPress to
// kRadioOn.
enum : int32_t {
  kPress = 1, kRelease = 2, kApply = 3, kCombo = 4, kTrackbar = 5, kScroll = 6, kProgress = 7, kPanel = 8,
  kEdit = 9, kList = 10, kCheck = 11, kMeasured = 12, kOnPanel = 13, kRadioOff = 14, kRadioOn = 15,
};

// Reads byte by byte in binary mode, so zero bytes and line ends come through unchanged, as the
// binary drop block "\0\1\2" needs. A file that cannot be opened gives an empty string, not an
// error.
std::string ContentOf(const char* path) {
  std::string text;
  if (FILE* file = std::fopen(path, "rb")) {
    // The variable is an int because EOF must stay distinct from a byte of value 0xFF.
    for (int c; (c = std::fgetc(file)) != EOF;) text += char(c);
    std::fclose(file);
  }
  return text;
}

// One report to OnCommand. The kind tells a mouse press from a release, which arrive with the same
// item.
struct Call {
  int32_t item;
  int32_t kind;  // -1 for a null event
};

// A dialog that records what reaches its virtual methods and hands control to a hook if one is
// set; without a hook the base class or a plain kQsaOk answers. Hooks often capture a test's
// locals by reference while the fixture's window lives until TearDown, so such a hook must be
// cleared, or its source stopped, before the test body ends.
class TestDialog : public TDialog {
 public:
  explicit TestDialog(int16_t id = kItemsDialog) : TDialog(id) {}
  QsaStatus OnCommand(TQsaEvent* event, int32_t item) override {
    // Recorded before the hook runs, so a command that arrives while the hook is still at work
    // comes after this one in the list.
    calls.push_back({item, event ? event->GetKind() : -1});
    return onCommand ? onCommand(item) : QsaStatus(kQsaOk);
  }
  // Hands over up to 255 characters of the tip, so the cut to 79 that the tooltip test expects has
  // to happen in the dialog, not here.
  QsaStatus GetToolTipText(int32_t, char* buffer, int32_t) override {
    std::snprintf(buffer, 256, "%s", tip.c_str());
    return kQsaOk;
  }
  QsaStatus OnInitDialog() override {
    // The base class sets up first, so the hook finds the items in place; the status returned is
    // the base class's, whatever the hook does.
    QsaStatus status = TDialog::OnInitDialog();
    if (onInit) onInit();
    return status;
  }
  QsaStatus OnDraw(TQsaEvent* event) override { return onDraw ? onDraw() : TDialog::OnDraw(event); }
  // The content is read during the call because the temporary files of a data drop are gone once
  // the event has been handled.
  QsaStatus OnDropFile(TQsaEvent*, const char* path) override {
    dropped.push_back(path);
    contents.push_back(ContentOf(path));
    // Compared after the path was added, so stopAfter 2 fails the second call. The size is at
    // least 1 here, so the default 0 lets every call succeed.
    return dropped.size() == stopAfter ? kQsaBadArgument : kQsaOk;
  }
  QsaStatus OnKeyDown(TQsaEvent* event) override {
    keys.push_back(event->GetKey());
    return kQsaOk;
  }
  QsaStatus OnTimer(TQsaEvent* event) override { return onTimer ? onTimer() : QsaStatus(kQsaOk); }
  // The hook runs before the base class, while the dialog still holds its former size as the
  // reference; MoveItem called from the hook depends on that difference.
  QsaStatus OnSize() override {
    if (onSize) onSize();
    return TDialog::OnSize();
  }
  // With a hook set the base class is not called, so the window stays open unless the hook closes
  // it.
  void OnUserClose() override { onUserClose ? onUserClose() : TDialog::OnUserClose(); }

  std::vector<Call> calls;
  std::function<QsaStatus(int32_t)> onCommand;
  std::function<void()> onInit;
  std::function<QsaStatus()> onDraw;
  std::function<void()> onSize;
  std::function<QsaStatus()> onTimer;
  std::function<void()> onUserClose;
  std::vector<std::string> dropped, contents;
  size_t stopAfter = 0;
  std::vector<int> keys;
  std::string tip;
};

// The middle of the item in the dialog's client coordinates, packed as mouse messages carry it: x
// in the low word, y in the high word.
LPARAM CentreOf(TDialog& dialog, int32_t item) {
  QsaRect rect{};
  dialog.GetItemRect(item, &rect);
  return MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

// Sent, not posted, so the dialog has handled the click when this returns and the recorded calls
// can be checked at once.
void Click(HWND window, UINT message, LPARAM at) { SendMessageA(window, message, MK_LBUTTON, at); }

// Imitates the notification a control sends its parent: the item id in the low word, the
// notification code in the high word, and the control's window as the other parameter.
LRESULT Command(TDialog& dialog, int32_t item, int32_t code) {
  return SendMessageA(dialog.GetHWND(), WM_COMMAND, MAKEWPARAM(item, code), LPARAM(dialog.GetItemWindow(item)));
}

// Counts the message boxes of this process and closes each from a thread of
// its own with OK.
class BoxCloser {
 public:
  BoxCloser() {
    // Started in the constructor's body, after the member initializers have run, so the thread
    // finds boxes at 0 and stop_ false.
    thread_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
  }
  ~BoxCloser() {
    // The thread looks at this flag between its searches, so it ends after its current box, if
    // any; the wait is bounded at five seconds.
    stop_ = true;
    WaitForSingleObject(thread_, 5000);
    CloseHandle(thread_);
  }
  // Counted by the thread before it presses OK. A test reads it after the call that opened the box
  // has returned, so the box is already included.
  volatile int boxes = 0;
  std::vector<std::string> texts;

 private:
  // Called for each child window of the box. It keeps the non-empty texts of the static controls,
  // in the order of enumeration, and leaves out the buttons. Returning TRUE goes on to the next
  // child.
  static BOOL CALLBACK ReadStatic(HWND child, LPARAM data) {
    char name[32] = {}, text[512] = {};
    GetClassNameA(child, name, sizeof name);
    GetWindowTextA(child, text, sizeof text);
    if (lstrcmpiA(name, "Static") == 0 && text[0]) reinterpret_cast<BoxCloser*>(data)->texts.push_back(text);
    return TRUE;
  }
  // A message box of this process only: other test programs share the display.
  static HWND OwnBox() {
    // "#32770" is the window class of Windows dialogs, message boxes included. The title has to
    // match the caption set in SetUpTestSuite; if the two differ, no box is found and a test that
    // opens one waits in it. Each search resumes after the previous hit, passing over boxes of
    // other processes.
    for (HWND box = nullptr; (box = FindWindowExA(nullptr, box, "#32770", "Dialog tests"));) {
      DWORD process = 0;
      GetWindowThreadProcessId(box, &process);
      if (process == GetCurrentProcessId()) return box;
    }
    return nullptr;
  }
  static DWORD WINAPI Run(LPVOID self) {
    auto* closer = static_cast<BoxCloser*>(self);
    while (!closer->stop_) {
      if (HWND box = OwnBox()) {
        closer->boxes = closer->boxes + 1;
        // The texts are read before OK is posted, while the box is still there.
        EnumChildWindows(box, ReadStatic, LPARAM(closer));
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        // Waits up to about two seconds (1000 times 2 ms) for the box to disappear. Without this
        // wait the next round could find the same box again and count it twice.
        for (int n = 0; n < 1000 && IsWindow(box); ++n) Sleep(2);
      }
      Sleep(5);
    }
    return 0;
  }
  HANDLE thread_;
  volatile bool stop_ = false;
};

// Each test gets a new fixture object, so its dialog starts with no recorded calls and no hooks,
// and with the window that SetUp creates.
class Dialogs : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The bar classes include the trackbar and the tooltip. They have to be registered before a
    // template that uses such a class is turned into windows, or creating the dialog fails.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    // This caption is what BoxCloser looks for to tell the tests' message boxes from other
    // windows.
    QsaSetMessageCaption("Dialog tests");
  }
  // Hidden: closing a shown window costs seconds under Wine without a
  // window manager; the tests that look at the screen show it.
  void SetUp() override { ASSERT_EQ(dialog.Create(kQsaDialogHidden, nullptr, 0, 0), kQsaOk); }
  // Runs after tests that closed the dialog themselves as well, so Close has to put up with a
  // dialog that has no window.
  void TearDown() override { dialog.Close(); }
  TestDialog dialog;
};

TEST_F(Dialogs, CreateOnceModalResultIsTheLastStatus) {
  HWND window = dialog.GetHWND();
  ASSERT_TRUE(IsWindow(window));
  EXPECT_FALSE(IsWindowVisible(window));
  dialog.Show();
  EXPECT_TRUE(IsWindowVisible(window));
  // A second Create reports success but leaves the existing window as it is: the handle stays the
  // same although the flags differ from the first call.
  EXPECT_EQ(dialog.Create(0, nullptr, 0, 0), kQsaOk);
  EXPECT_EQ(dialog.GetHWND(), window);
  EXPECT_EQ(dialog.GetDefaultButton(), kApply);
  EXPECT_NE(SendMessageA(window, WM_GETICON, ICON_BIG, 0), 0);  // icon 100 of the resources
  EXPECT_EQ(QsaFindObject(window), &dialog);

  // A modal dialog whose Apply handler cancels and closes it.
  TestDialog modal;
  // Posted, so the click waits in the queue until initialization is over and the modal loop runs.
  modal.onInit = [&] { PostMessageA(modal.GetItemWindow(kApply), BM_CLICK, 0, 0); };
  modal.onCommand = [&](int32_t item) {
    // The dialog is closed inside its own handler, before the handler's status is known. DoModal
    // must still return that status, here kQsaCancelled.
    modal.Close();
    return kQsaCancelled;
  };
  EXPECT_EQ(modal.DoModal(0, nullptr), kQsaCancelled);
  EXPECT_EQ(modal.GetHWND(), nullptr);
  ASSERT_EQ(modal.calls.size(), 1u);
  EXPECT_EQ(modal.calls[0].item, kApply);

  // Command 404 closes the modeless one; 403 makes it anew.
  EXPECT_EQ(QsaSendCommandTo(&dialog, kQsaCmdCloseDialog, 0), kQsaOk);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(dialog.GetHWND(), nullptr);
  EXPECT_EQ(QsaSendCommandTo(&dialog, kQsaCmdCreateDialog, 0), kQsaOk);
  EXPECT_TRUE(IsWindow(dialog.GetHWND()));
}

// The user's close (SC_CLOSE: the close box, Alt+F4, the window manager's
// close) goes to OnUserClose, which closes unless the dialog ends its work
// another way.
TEST_F(Dialogs, UsersCloseClosesUnlessTheDialogAnswersIt) {
  int answered = 0;
  dialog.onUserClose = [&] { ++answered; };
  // Alt+F4 as the keyboard delivers it, to the item and not to the dialog. KF_ALTDOWN is 0x2000;
  // shifted by 16 it becomes bit 29 of the parameter, the mark that Alt is held. The default
  // handling of the key turns it into SC_CLOSE for the top-level window.
  PostMessageA(dialog.GetItemWindow(kPress), WM_SYSKEYDOWN, VK_F4, LPARAM(KF_ALTDOWN) << 16);
  // Drains the queue, so the posted key and what follows from it are handled before the checks.
  for (MSG msg; PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);) DispatchMessageA(&msg);
  EXPECT_EQ(answered, 1);
  EXPECT_TRUE(IsWindow(dialog.GetHWND()));
  // Without the hook the base class's OnUserClose runs, and the same SC_CLOSE now destroys the
  // window.
  dialog.onUserClose = nullptr;
  HWND window = dialog.GetHWND();
  SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(dialog.GetHWND(), nullptr);
}

// Closing is enabled when the dialog has a window and either carries the closable flag or the
// command's parameter is kQsaCmdQuit. The last row has the flag but no window and stays disabled.
// The create command is the reverse: enabled just when there is no window.
TEST_F(Dialogs, CloseCommandNeedsTheClosableFlagOrTheQuitCommand) {
  struct Case {
    uint32_t flags;
    uintptr_t parameter;
    bool withWindow;
    bool enabled;
  } cases[] = {
      {kQsaDialogClosable, 0, true, true},
      {0, 0, true, false},
      {0, kQsaCmdQuit, true, true},
      {kQsaDialogClosable, 0, false, false},
  };
  for (const Case& c : cases) {
    TestDialog other;
    other.SetFlags(c.flags);
    if (c.withWindow) {
      ASSERT_EQ(other.Create(kQsaDialogHidden, nullptr, 0, 0), kQsaOk);
    }
    TQsaEvent event;
    // The same event object is filled twice, first with the close command and its parameter, then
    // with the create command.
    event.SetCommandEvent(nullptr, kQsaCmdCloseDialog, c.parameter);
    EXPECT_EQ(other.IsCommandEnabled(&event), c.enabled) << c.flags << " " << c.parameter;
    event.SetCommandEvent(nullptr, kQsaCmdCreateDialog, 0);
    EXPECT_EQ(other.IsCommandEnabled(&event), !c.withWindow);
    other.Close();
  }
}

// A release is reported if it falls on the item that was pressed. The press is reported by itself,
// so pressing kPress and releasing over kRelease leaves one call, the press.
TEST_F(Dialogs, ClicksReportThePressAndTheReleaseOverTheSameItem) {
  HWND window = dialog.GetHWND();
  Click(window, WM_LBUTTONDOWN, CentreOf(dialog, kPress));
  // The capture is taken on the press even with mouse events off, so that the release arrives
  // wherever the mouse is by then.
  EXPECT_EQ(GetCapture(), window);
  EXPECT_TRUE(QsaIsMouseButtonDown());
  Click(window, WM_LBUTTONUP, CentreOf(dialog, kRelease));
  EXPECT_TRUE(dialog.calls.empty());  // mouse events are off
  EXPECT_FALSE(QsaIsMouseButtonDown());

  dialog.SetMouseEvents(true);
  Click(window, WM_LBUTTONDOWN, CentreOf(dialog, kPress));
  Click(window, WM_LBUTTONUP, CentreOf(dialog, kRelease));
  ASSERT_EQ(dialog.calls.size(), 1u);
  EXPECT_EQ(dialog.calls[0].item, kPress);
  EXPECT_EQ(dialog.calls[0].kind, kQsaEventMouseDown);

  dialog.calls.clear();
  Click(window, WM_LBUTTONDOWN, CentreOf(dialog, kPress));
  Click(window, WM_LBUTTONUP, CentreOf(dialog, kPress));
  Click(window, WM_LBUTTONDBLCLK, CentreOf(dialog, kRelease));
  // Press, release and double click give one call each; the double click on kRelease counts
  // although the last press was on kPress.
  ASSERT_EQ(dialog.calls.size(), 3u);
  EXPECT_EQ(dialog.calls[1].kind, kQsaEventMouseUp);
  EXPECT_EQ(dialog.calls[2].item, kRelease);  // a double click needs no press

  dialog.calls.clear();
  // A disabled item reports neither press nor release, although mouse events are still on.
  dialog.EnableItem(kPress, false);
  Click(window, WM_LBUTTONDOWN, CentreOf(dialog, kPress));
  Click(window, WM_LBUTTONUP, CentreOf(dialog, kPress));
  EXPECT_TRUE(dialog.calls.empty());
}

// The framework counts entries from 1 and the combo box from 0. CB_SETCURSEL 1 therefore picks the
// empty entry 2; it is refused and the selection goes back to 1. CB_SETCURSEL 2 picks "Matte",
// which becomes selection 3.
TEST_F(Dialogs, DisabledComboEntryRestoresTheSelectionYetReports) {
  auto* chooser = new TChooser;
  ASSERT_EQ(chooser->Attach(&dialog, kCombo), kQsaOk);
  chooser->AddItem("Glossy");
  chooser->AddItem("");  // a disabled separator
  chooser->AddItem("Matte");
  chooser->Select(1);
  HWND combo = dialog.GetItemWindow(kCombo);
  SetFocus(combo);  // the combo box reports that it got the focus
  SendMessageA(combo, CB_SETCURSEL, 1, 0);
  Command(dialog, kCombo, CBN_SELENDOK);
  EXPECT_EQ(chooser->GetSelection(), 1);
  EXPECT_EQ(dialog.GetItemValue(kCombo), 1);
  // The refused choice is reported all the same: the handler is called although the selection did
  // not change.
  ASSERT_EQ(dialog.calls.size(), 1u);
  EXPECT_EQ(dialog.calls[0].item, kCombo);

  SendMessageA(combo, CB_SETCURSEL, 2, 0);
  Command(dialog, kCombo, CBN_SELENDOK);
  EXPECT_EQ(chooser->GetSelection(), 3);
  Command(dialog, kCombo, CBN_SELCHANGE);  // combo selection changes alone do not report
  EXPECT_EQ(dialog.calls.size(), 2u);
  // The chooser is deleted while its dialog still has its window; TearDown closes the dialog
  // afterwards.
  delete chooser;
}

// The first call posts a second Apply and fails. Showing that failure opens a message box, whose
// own message loop delivers the posted command, so the handler runs again and fails again inside
// the box. The second failure must not open another box: two calls, one box.
TEST_F(Dialogs, HandlerStatusesAreShownOnceEvenWhenTheBoxRunsTheHandlerAgain) {
  int calls = 0;
  dialog.onCommand = [&](int32_t item) {
    if (++calls == 1)
      PostMessageA(dialog.GetHWND(), WM_COMMAND, MAKEWPARAM(kApply, BN_CLICKED), LPARAM(dialog.GetItemWindow(kApply)));
    return kQsaBadArgument;
  };
  {
    BoxCloser closer;
    Command(dialog, kApply, BN_CLICKED);
    EXPECT_EQ(calls, 2);  // the second ran inside the message box
    EXPECT_EQ(closer.boxes, 1);
    EXPECT_EQ(dialog.GetLastStatus(), kQsaBadArgument);

    // Cancelling is kept as the last status but opens no box, so the count stays at 1.
    dialog.onCommand = [](int32_t) { return kQsaCancelled; };
    Command(dialog, kApply, BN_CLICKED);
    EXPECT_EQ(closer.boxes, 1);
    EXPECT_EQ(dialog.GetLastStatus(), kQsaCancelled);
    dialog.onCommand = [](int32_t) { return kQsaHandled; };
    Command(dialog, kApply, BN_CLICKED);
    EXPECT_EQ(dialog.GetLastStatus(), kQsaCancelled);  // 21305 is never kept
  }
}

// The handler opens a message box in the middle of a paint, and the box's message loop can deliver
// further paint messages to the dialog. The depth counter would reach 2 if one of them entered
// OnDraw again.
TEST_F(Dialogs, PaintThatOpensAMessageBoxIsNotEnteredAgain) {
  int depth = 0, deepest = 0, draws = 0;
  dialog.onDraw = [&] {
    ++draws;
    deepest = std::max(deepest, ++depth);
    QsaMessageBox("Cannot draw", kQsaBoxInformation, nullptr, nullptr, 0);
    --depth;
    return kQsaOk;
  };
  dialog.Show();
  // Has to exist before the paint is forced: UpdateWindow does not return until the box has been
  // closed, and the test's own thread is busy in that call.
  BoxCloser closer;
  InvalidateRect(dialog.GetHWND(), nullptr, TRUE);
  UpdateWindow(dialog.GetHWND());
  // The hook refers to this test's locals, and the window may be painted again until TearDown
  // closes it.
  dialog.onDraw = nullptr;
  EXPECT_EQ(draws, 1);
  EXPECT_EQ(deepest, 1);
  EXPECT_EQ(closer.boxes, 1);
}

TEST_F(Dialogs, BackgroundColourLeavesTheItemsToPaintThemselves) {
  const QsaRGB back{0, 160, 0};
  dialog.SetBackColor(back);
  dialog.Show();
  // Erases and paints the dialog and its items before returning, so the pixels read below are
  // final.
  RedrawWindow(dialog.GetHWND(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  QsaRect apply{};
  dialog.GetItemRect(kApply, &apply);
  HDC dc = GetDC(dialog.GetHWND());
  // Two pixels outside the button's corner the dialog's colour must show. The next check, three
  // pixels inside its left edge at half height, must find another colour, or the background was
  // painted over the button.
  EXPECT_EQ(GetPixel(dc, apply.left - 2, apply.top - 2), QsaRGBToColorRef(back));
  EXPECT_NE(GetPixel(dc, apply.left + 3, (apply.top + apply.bottom) / 2), QsaRGBToColorRef(back));
  ReleaseDC(dialog.GetHWND(), dc);
}

// The first tick opens a message box, whose loop goes on delivering timer messages while the
// handler is still running. Those ticks are dropped, so the depth stays at 1.
TEST_F(Dialogs, TimerTicksDuringTheTimerHandlerAreDropped) {
  int depth = 0, deepest = 0, ticks = 0;
  dialog.onTimer = [&] {
    ++ticks;
    deepest = std::max(deepest, ++depth);
    if (ticks == 1) QsaMessageBox("Tick", kQsaBoxInformation, nullptr, nullptr, 0);
    --depth;
    return kQsaOk;
  };
  BoxCloser closer;
  dialog.StartTimer(5);
  MSG message;
  // Dispatches messages until three ticks have run, for at most 400 rounds of 5 ms, so a timer
  // that stopped after the box fails the check below instead of hanging the test.
  for (int n = 0; n < 400 && ticks < 3; ++n) {
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    Sleep(5);
  }
  // Stopped before the locals that the hook refers to go out of scope.
  dialog.StopTimer();
  EXPECT_EQ(closer.boxes, 1);
  EXPECT_EQ(deepest, 1);
  EXPECT_GE(ticks, 3);  // ticks run again once the box is gone
}

TEST_F(Dialogs, ItemTextInItsOwnColoursIsPaintedAtOnce) {
  dialog.Show();
  // Gets the pending first paint out of the way. No update is asked for after SetItemText, so the
  // pixels counted below come from what the text and colour calls painted themselves.
  UpdateWindow(dialog.GetHWND());
  dialog.SetItemBackColor(kMeasured, QsaRGB{250, 250, 0});
  dialog.SetItemTextColor(kMeasured, QsaRGB{200, 0, 0});
  dialog.SetItemText(kMeasured, "MMMMMMMM", 0);
  QsaRect rect{};
  dialog.GetItemRect(kMeasured, &rect);
  HDC dc = GetDC(dialog.GetHWND());
  int red = 0, yellow = 0;
  for (int x = rect.left; x < rect.right; ++x) {
    for (int y = rect.top; y < rect.bottom; ++y) {
      COLORREF pixel = GetPixel(dc, x, y);
      // Exact colours are counted, so the blended pixels at the edges of smoothed letters belong
      // to neither sum.
      red += pixel == RGB(200, 0, 0);
      yellow += pixel == RGB(250, 250, 0);
    }
  }
  ReleaseDC(dialog.GetHWND(), dc);
  EXPECT_GT(red, 0);  // text pixels in the item's text colour
  EXPECT_GT(yellow, red);
}

TEST_F(Dialogs, ToolTipTextsAreCutTo79Characters) {
  TDummyControl control;
  ASSERT_EQ(control.Attach(&dialog, kApply), kQsaOk);
  // The name is made from the item id; kApply is 3.
  EXPECT_STREQ(control.GetElementName(), "control item 3");
  HWND tips = dialog.GetToolTipWindow();
  EXPECT_EQ(SendMessageA(tips, TTM_GETTOOLCOUNT, 0, 0), 1);
  // Below, at and above the limit: 5 and 79 characters arrive whole, 120 arrive as 79. The
  // structure's own buffer has room for 80 characters, the terminating zero included, and the
  // answer must point to that buffer.
  for (size_t length : {5u, 79u, 120u}) {
    dialog.tip.assign(length, 'x');
    NMTTDISPINFOA info{};
    info.hdr.hwndFrom = tips;
    info.hdr.idFrom = UINT_PTR(dialog.GetItemWindow(kApply));
    info.hdr.code = TTN_GETDISPINFOA;
    SendMessageA(dialog.GetHWND(), WM_NOTIFY, kApply, LPARAM(&info));
    EXPECT_EQ(info.lpszText, info.szText);
    EXPECT_EQ(std::strlen(info.szText), std::min<size_t>(length, 79)) << length;
  }
}

TEST_F(Dialogs, ItemValuesOfEveryKind) {
  HWND trackbar = dialog.GetItemWindow(kTrackbar);
  SendMessageA(trackbar, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
  SendMessageA(trackbar, TBM_SETPOS, TRUE, 30);
  EXPECT_EQ(dialog.GetItemClass(kTrackbar), kQsaItemTrackbar);
  // Position 30 in a range up to 100 reads as 100 - 30 = 70, and setting the value 10 below puts
  // the position at 90. A vertical trackbar counts from the top, so the value grows upwards.
  EXPECT_EQ(dialog.GetItemValue(kTrackbar), 70);  // vertical: maximum - position
  dialog.SetItemValue(kTrackbar, 10);
  EXPECT_EQ(SendMessageA(trackbar, TBM_GETPOS, 0, 0), 90);

  EXPECT_EQ(dialog.GetItemValue(kCombo), 0);  // no selection
  SendDlgItemMessageA(dialog.GetHWND(), kList, LB_ADDSTRING, 0, LPARAM("one"));
  SendDlgItemMessageA(dialog.GetHWND(), kList, LB_ADDSTRING, 0, LPARAM("two"));
  // The value of a list box is its index from 0, so 1 selects "two". A combo box counts from 1 and
  // uses 0 for no selection, as the check above shows.
  dialog.SetItemValue(kList, 1);
  EXPECT_EQ(SendDlgItemMessageA(dialog.GetHWND(), kList, LB_GETCURSEL, 0, 0), 1);
  // The second argument names the button that is to be on: an item equal to it is checked, another
  // one is unchecked. A group is therefore set by calling this for each of its buttons with the
  // same second argument.
  dialog.SetRadioValue(kRadioOn, kRadioOn);
  dialog.SetRadioValue(kRadioOff, kRadioOn);
  EXPECT_EQ(IsDlgButtonChecked(dialog.GetHWND(), kRadioOn), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog.GetHWND(), kRadioOff), BST_UNCHECKED);
  // An edit field has no numeric value: reading gives -1, and setting answers with a number
  // derived from the item's class, not with kQsaOk.
  EXPECT_EQ(dialog.GetItemValue(kEdit), -1);
  EXPECT_EQ(dialog.SetItemValue(kEdit, 3), kQsaItemEdit - 1);

  // The items are numbered from 1 without a gap, so the count equals the last id, 15. Template
  // 200, with ids 201 and 202, gives -1.
  EXPECT_EQ(dialog.GetItemCount(), kRadioOn);
  dialog.Show();
  SetFocus(dialog.GetItemWindow(kRadioOn));
  EXPECT_EQ(dialog.GetFocusItem(), kRadioOn);
  TestDialog classic(200);  // items 201 and 202 only
  ASSERT_EQ(classic.Create(0, nullptr, 0, 0), kQsaOk);
  EXPECT_EQ(classic.GetItemCount(), -1);
  classic.Close();
}

TEST_F(Dialogs, ChooserEntriesAndTheExactTextSearch) {
  TChooser chooser;
  ASSERT_EQ(chooser.Attach(&dialog, kCombo), kQsaOk);
  for (const char* text : {"Paper Big", "Paper", "Film"}) chooser.AddItem(text);
  // "Paper Big" comes first and begins with the same letters; a search by prefix would stop at
  // entry 1. The whole text and its case have to match, so "paper" finds nothing and leaves the
  // selection at 2.
  EXPECT_EQ(chooser.SelectByText("Paper"), kQsaOk);
  EXPECT_EQ(chooser.GetSelection(), 2);
  EXPECT_EQ(chooser.SelectByText("paper"), kQsaCancelled);
  EXPECT_EQ(chooser.GetSelection(), 2);
  EXPECT_EQ(chooser.SelectByText(nullptr), kQsaCancelled);
  EXPECT_EQ(chooser.FindItem("Film"), 3);
  EXPECT_EQ(chooser.FindItem("Fil"), -1);

  // The selected entry itself is exchanged, and the selection must survive that.
  chooser.ReplaceItem(2, "Canvas");
  EXPECT_EQ(chooser.GetSelection(), 2);
  // Eight bytes hold "Canvas" with its terminating zero (7), but not "Paper Big" (10), which gives
  // kQsaOutOfMemory. Entry 4 of 3 gives a different status.
  char text[8];
  EXPECT_EQ(chooser.GetSelectedText(text, sizeof text), kQsaOk);
  EXPECT_STREQ(text, "Canvas");
  EXPECT_EQ(chooser.GetItemText(1, text, sizeof text), kQsaOutOfMemory);  // "Paper Big" does not fit
  EXPECT_EQ(chooser.GetItemText(4, text, sizeof text), kQsaOleFailed);
  // Selecting 0 clears the selection.
  chooser.Select(0);
  EXPECT_EQ(chooser.GetSelection(), 0);
  chooser.Select(3);
  EXPECT_EQ(dialog.GetItemValue(kCombo), 3);
}

// With a range of 0 to 100 and a page of 10 the highest position is 100 - 10 + 1 = 91, so a line
// down from 91 stays there. A page up from 5 stops at 0, a page down from 50 gives 60, and the end
// of scrolling moves nothing.
TEST_F(Dialogs, ScrollBarStaysWithinItsRangeAndReports) {
  TScrollBar bar;
  ASSERT_EQ(bar.Attach(&dialog, kScroll), kQsaOk);
  bar.SetRange(0, 100);
  struct Case {
    int32_t from;
    WORD code;
    int32_t expected;
  } cases[] = {{91, SB_LINEDOWN, 91}, {50, SB_LINEDOWN, 51}, {5, SB_PAGEUP, 0}, {50, SB_PAGEDOWN, 60},
               {1, SB_LINEUP, 0}, {50, SB_ENDSCROLL, 50}};
  for (const Case& c : cases) {
    // Position and page end are set together, and their distance is the page. It has to be 10
    // again after each scroll, also where the position was stopped at a limit.
    bar.SetPosition(c.from, c.from + 10);
    SendMessageA(dialog.GetHWND(), WM_HSCROLL, MAKEWPARAM(c.code, 0), LPARAM(dialog.GetItemWindow(kScroll)));
    EXPECT_EQ(GetScrollPos(dialog.GetItemWindow(kScroll), SB_CTL), c.expected) << c.from << " " << c.code;
    int32_t position = 0, pageEnd = 0;
    bar.ReadPosition(&position, &pageEnd);
    EXPECT_EQ(pageEnd - position, 10);
  }
  // Each scroll message is reported once, also those that did not move the bar.
  EXPECT_EQ(dialog.calls.size(), std::size(cases));
  EXPECT_EQ(dialog.calls.back().item, kScroll);
}

TEST_F(Dialogs, ProgressBarDrawsStepsAboveAThousandth) {
  TProgressBar bar;
  ASSERT_EQ(bar.Attach(&dialog, kProgress), kQsaOk);
  dialog.Show();
  UpdateWindow(dialog.GetHWND());
  bar.SetMaximum(100);
  bar.SetPosition(1, false);
  EXPECT_EQ(bar.GetPosition(), 1u);
  // A thousandth of 65535 is about 65. From 100 to 150 is a step of 50, which is ignored, so the
  // position still reads 100; from 100 to 200 is a step of 100 and is taken. Passing true takes
  // the position regardless of the step.
  bar.SetMaximum(65535);
  bar.SetPosition(100, true);
  bar.SetPosition(150, false);
  EXPECT_EQ(bar.GetPosition(), 100u);
  bar.SetPosition(200, false);
  EXPECT_EQ(bar.GetPosition(), 200u);
  bar.SetPosition(199, false);  // every step back draws
  EXPECT_EQ(bar.GetPosition(), 199u);

  // Half of a bar drawn: highlight on the left, the dialog colour on the right.
  bar.SetMaximum(100);
  // At 50 of 100 the bar ends in the middle, so a quarter of the width lies in the filled part and
  // three quarters in the empty one, both well away from the edge between them.
  bar.SetPosition(50, true);
  QsaRect rect{};
  dialog.GetItemRect(kProgress, &rect);
  HDC dc = GetDC(dialog.GetHWND());
  int middle = (rect.top + rect.bottom) / 2;
  int width = rect.right - rect.left;
  EXPECT_EQ(GetPixel(dc, rect.left + width / 4, middle), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(GetPixel(dc, rect.left + 3 * width / 4, middle), QsaRGBToColorRef(kQsaDefaultDialogColor));
  ReleaseDC(dialog.GetHWND(), dc);
}

// The bar stays what the screen shows when the dialog is drawn again, its
// item's own window out of the way.
TEST_F(Dialogs, ProgressBarSurvivesARepaintOfItsDialog) {
  TProgressBar bar;
  ASSERT_EQ(bar.Attach(&dialog, kProgress), kQsaOk);
  EXPECT_FALSE(IsWindowVisible(dialog.GetItemWindow(kProgress)));
  dialog.SetBackColor(QsaRGB{230, 230, 230});  // the dialog paints its own background
  dialog.Show();
  bar.SetMaximum(100);
  bar.SetPosition(50, true);
  // Erases the dialog and paints it again with its items. The bar was drawn before this, so it has
  // to be drawn anew as part of the repaint.
  RedrawWindow(dialog.GetHWND(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  QsaRect rect{};
  dialog.GetItemRect(kProgress, &rect);
  POINT left{rect.left + (rect.right - rect.left) / 4, (rect.top + rect.bottom) / 2};
  ClientToScreen(dialog.GetHWND(), &left);
  RECT frame{};
  GetWindowRect(dialog.GetHWND(), &frame);
  // This device context covers the whole window with its frame, and its origin is the frame's
  // corner. The point therefore goes from client to screen coordinates and then has the window's
  // left and top taken off.
  HDC surface = GetDCEx(dialog.GetHWND(), nullptr, DCX_WINDOW | DCX_CACHE);
  EXPECT_EQ(GetPixel(surface, left.x - frame.left, left.y - frame.top), GetSysColor(COLOR_HIGHLIGHT));
  ReleaseDC(dialog.GetHWND(), surface);
}

TEST_F(Dialogs, HiddenControlsKeepTheirRectangle) {
  TDummyControl control;
  ASSERT_EQ(control.Attach(&dialog, kEdit), kQsaOk);
  QsaRect before{}, now{};
  dialog.GetItemRect(kEdit, &before);
  control.Show(false);
  // Hiding twice is deliberate: the second call must not replace the remembered rectangle with
  // that of an item already hidden.
  control.Show(false);
  // The style bit is read because the dialog itself is hidden here; IsWindowVisible would be false
  // for every item, shown or not.
  EXPECT_FALSE(GetWindowLongA(dialog.GetItemWindow(kEdit), GWL_STYLE) & WS_VISIBLE);
  control.Show(true);
  dialog.GetItemRect(kEdit, &now);
  EXPECT_EQ(std::memcmp(&before, &now, sizeof now), 0);
  EXPECT_TRUE(GetWindowLongA(dialog.GetItemWindow(kEdit), GWL_STYLE) & WS_VISIBLE);
  // Item 0 finds the control attached to this dialog without naming its item; an item that has no
  // control gives null.
  EXPECT_EQ(QsaFindControl(dialog.GetHWND(), 0), &control);
  EXPECT_EQ(QsaFindControl(dialog.GetHWND(), kList), nullptr);
}

TEST_F(Dialogs, PanelsLendTheirColourToTheItemsOnThem) {
  TLightweightControl panel;
  panel.SetBackgroundColor(QsaRGB{40, 120, 200});
  ASSERT_EQ(panel.Attach(&dialog, kPanel), kQsaOk);
  QsaRGB color{};
  // Asked for an item, the dialog answers with the colour of the panel the item lies on; kCheck
  // lies on none and gets the default dialog colour.
  dialog.GetItemBackColor(&color, kOnPanel);
  EXPECT_EQ(QsaRGBToColorRef(color), RGB(40, 120, 200));
  dialog.GetItemBackColor(&color, kCheck);  // not on the panel
  EXPECT_EQ(QsaRGBToColorRef(color), QsaRGBToColorRef(kQsaDefaultDialogColor));
  // The label's colour message answers with the panel's colour.
  HDC dc = GetDC(dialog.GetItemWindow(kOnPanel));
  // The answer has two parts that must agree: the background colour set in the device context,
  // used behind the letters, and the brush returned, used for the rest of the label. If they
  // differed, the text would stand in a box of another colour.
  HBRUSH brush = HBRUSH(SendMessageA(dialog.GetHWND(), WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(dialog.GetItemWindow(kOnPanel))));
  EXPECT_EQ(GetBkColor(dc), RGB(40, 120, 200));
  LOGBRUSH fill{};
  GetObjectA(brush, sizeof fill, &fill);
  EXPECT_EQ(fill.lbColor, RGB(40, 120, 200));
  ReleaseDC(dialog.GetItemWindow(kOnPanel), dc);
}

TEST_F(Dialogs, TextChangesOfTheFrameworkAreNotReported) {
  // Setting the text makes the edit field send its change notification too; the dialog has to tell
  // its own change from the user's and report the latter alone.
  dialog.SetItemText(kEdit, "typed by the program", 0);
  char text[64];
  dialog.GetItemText(kEdit, text, sizeof text);
  EXPECT_STREQ(text, "typed by the program");
  EXPECT_TRUE(dialog.calls.empty());
  SendMessageA(dialog.GetItemWindow(kEdit), WM_CHAR, 'a', 0);  // typed by the user
  ASSERT_EQ(dialog.calls.size(), 1u);
  EXPECT_EQ(dialog.calls[0].item, kEdit);

  // The numbers are written with two decimals here, so 123.456 comes back as 123.46. Asking for
  // four numbers where the field holds three gives kQsaCancelled.
  double values[3] = {1.5, -2, 123.456};
  dialog.SetItemNumbers(kEdit, 3, values, nullptr);
  double back[3] = {};
  EXPECT_EQ(dialog.GetItemNumbers(kEdit, 3, back), kQsaOk);
  EXPECT_NEAR(back[0], 1.5, 1e-5);
  EXPECT_NEAR(back[2], 123.46, 1e-5);
  EXPECT_EQ(dialog.GetItemNumbers(kEdit, 4, back), kQsaCancelled);
}

// A read without a size never writes past the documented 1024 bytes,
// whatever negative size stands for "unknown".
TEST_F(Dialogs, UnsizedTextReadsStopAtTheirBound) {
  const std::string longText(3000, 'x');
  SendMessageA(dialog.GetItemWindow(kEdit), EM_LIMITTEXT, 0, 0);
  dialog.SetItemText(kEdit, longText.c_str(), 0);
  for (int32_t size : {-1, -2, -1000}) {
    // Longer than the bound and filled with a marker, so a write past the bound shows as a missing
    // '#'. With the bound at 1024, 1023 characters and the terminating zero are written and 3072
    // markers remain.
    std::vector<char> buffer(4096, '#');
    dialog.GetItemText(kEdit, buffer.data(), size);
    const size_t kept = TDialog::kUnsizedItemText;
    EXPECT_EQ(std::string(buffer.data()), longText.substr(0, kept - 1)) << size;
    EXPECT_EQ(std::count(buffer.begin() + kept, buffer.end(), '#'), long(buffer.size() - kept)) << size;
  }
}

TEST_F(Dialogs, ItemsFollowTheGrownWindow) {
  QsaRect window{}, before{}, after{};
  dialog.GetWindowRect(&window);
  dialog.GetItemRect(kList, &before);
  // QsaPoint takes its vertical value first: the height grows by 10, the width by 20. SetWindowPos
  // below wants the width first, hence h before v.
  QsaPoint size{int16_t(window.bottom - window.top + 10), int16_t(window.right - window.left + 20)};
  // The 3 moves the item in both directions, by as much as the window has grown: 20 to the right
  // and 10 down.
  dialog.onSize = [&] { dialog.MoveItem(kList, 3); };  // before the new size becomes the reference
  SetWindowPos(dialog.GetHWND(), nullptr, 0, 0, size.h, size.v, SWP_NOMOVE | SWP_NOZORDER);
  dialog.onSize = nullptr;
  dialog.GetItemRect(kList, &after);
  EXPECT_EQ(after.left - before.left, 20);
  EXPECT_EQ(after.top - before.top, 10);
  dialog.StretchItem(kEdit, 1);
  // No minimum was set in this test, yet a size of 0 is raised to a width of 40. A null pointer is
  // refused.
  QsaPoint tiny{0, 0};
  EXPECT_EQ(dialog.ClampSize(&tiny), kQsaOk);
  EXPECT_EQ(tiny.h, 40);
  EXPECT_EQ(dialog.ClampSize(nullptr), kQsaBadArgument);
}

TEST_F(Dialogs, EqualFontsShareOneCacheEntry) {
  LOGFONTA bold{};
  GetObjectA(HFONT(SendMessageA(dialog.GetHWND(), WM_GETFONT, 0, 0)), sizeof bold, &bold);
  bold.lfWeight = FW_BOLD;
  // A copy at another address: entries must be matched by the font's description, not by its
  // pointer. The larger one differs in height alone and needs an entry of its own.
  LOGFONTA same = bold;
  LOGFONTA larger = bold;
  larger.lfHeight = dialog.PointsToFontHeight(20);
  HFONT first = dialog.GetCachedFont(&bold);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(dialog.GetCachedFont(&same), first);
  EXPECT_NE(dialog.GetCachedFont(&larger), first);
}

TEST_F(Dialogs, CursorShapesOutsideTheTableBecomeTheArrow) {
  // One value below the code for a hidden cursor, which is -2, and two above the shapes the dialog
  // knows.
  for (int32_t shape : {-3, 18, 100}) {
    dialog.SetCursorShape(shape);
    EXPECT_EQ(dialog.GetCursorShape(), 0) << shape;
  }
  // Shapes 3 and 12 show the program's cursor resource 901.
  HCURSOR program = LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(901));
  ASSERT_NE(program, nullptr);
  dialog.SetCursorShape(3);
  EXPECT_EQ(GetCursor(), program);
  dialog.SetCursorShape(2);
  // The system's cursors are shared, so loading one again gives the same handle and the handles
  // can be compared.
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_CROSS));
  dialog.SetCursorShape(12);
  EXPECT_EQ(GetCursor(), program);
  // Hiding sets the shape to -2 and takes the cursor away but remembers the shape before it;
  // RestoreCursor brings back 12.
  dialog.HideCursor();
  EXPECT_EQ(dialog.GetCursorShape(), -2);
  EXPECT_EQ(GetCursor(), nullptr);
  dialog.RestoreCursor();
  EXPECT_EQ(dialog.GetCursorShape(), 12);
  EXPECT_NE(GetCursor(), nullptr);
}

// The function keys follow one another from F1 as 22, so F12 is 22 + 11 = 33, and the Help key
// shares the code of F1. A key without a framework code, such as the letter A, still reaches
// OnKeyDown, with code 0.
TEST_F(Dialogs, KeysBecomeFrameworkKeyCodes) {
  struct Case {
    WPARAM virtualKey;
    int key;
  } cases[] = {{VK_LEFT, 14}, {VK_RIGHT, 15}, {VK_UP, 16}, {VK_DOWN, 17}, {VK_PRIOR, 18}, {VK_NEXT, 19},
               {VK_DELETE, 20}, {VK_F1, 22}, {VK_HELP, 22}, {VK_F2, 23}, {VK_F3, 24}, {VK_F12, 33}, {VK_TAB, 34},
               {'A', 0}};
  for (const Case& c : cases) {
    dialog.keys.clear();
    EXPECT_EQ(dialog.OnKeyMessage(WM_KEYDOWN, c.virtualKey, 0), kQsaOk);
    ASSERT_EQ(dialog.keys.size(), 1u);
    EXPECT_EQ(dialog.keys[0], c.key) << c.virtualKey;
  }
  dialog.keys.clear();
  dialog.OnKeyMessage(WM_KEYUP, VK_LEFT, 0);  // key-ups go to OnKeyUp
  EXPECT_TRUE(dialog.keys.empty());
}

// The edge that is dragged gives way and the opposite one stays. At the bottom right, 40 by 40
// becomes 200 by 100 by moving right to 210 and bottom to 110; at the top left, the same size
// moves left to 50 - 200 = -150 and top to 50 - 100 = -50. A width of 900 is cut to 400, and a
// size within the limits is left alone.
TEST_F(Dialogs, SizingStaysWithinTheLimits) {
  dialog.SetMinSize(200, 100);
  dialog.SetMaxSize(400, 300);
  struct Case {
    WPARAM edge;
    RECT dragged;
    RECT expected;
  } cases[] = {
      {WMSZ_BOTTOMRIGHT, {10, 10, 50, 50}, {10, 10, 210, 110}},
      {WMSZ_TOPLEFT, {10, 10, 50, 50}, {-150, -50, 50, 50}},
      {WMSZ_RIGHT, {0, 0, 900, 200}, {0, 0, 400, 200}},
      {WMSZ_TOP, {0, 0, 300, 150}, {0, 0, 300, 150}},
  };
  // The reference is not const because WM_SIZING corrects the rectangle in place; TRUE says that
  // the message was processed.
  for (Case& c : cases) {
    EXPECT_EQ(SendMessageA(dialog.GetHWND(), WM_SIZING, c.edge, LPARAM(&c.dragged)), TRUE);
    EXPECT_TRUE(EqualRect(&c.dragged, &c.expected)) << c.edge << ": " << c.dragged.left << " " << c.dragged.top
                                                    << " " << c.dragged.right << " " << c.dragged.bottom;
  }
}

TEST_F(Dialogs, ChildDialogTakesThePlaceholderRectangle) {
  TestDialog child(400);
  // For a child dialog the third argument names the item of the parent whose rectangle it takes.
  ASSERT_EQ(child.Create(kQsaDialogChild, dialog.GetHWND(), kPanel, 0), kQsaOk);
  EXPECT_EQ(GetParent(child.GetHWND()), dialog.GetHWND());
  QsaRect placeholder{};
  dialog.GetItemRect(kPanel, &placeholder);
  RECT rect{};
  GetWindowRect(child.GetHWND(), &rect);
  // A RECT is converted as its two corner points, from screen coordinates to the parent's client
  // area, where the placeholder's rectangle is given.
  MapWindowPoints(nullptr, dialog.GetHWND(), reinterpret_cast<POINT*>(&rect), 2);
  EXPECT_EQ(rect.left, placeholder.left);
  EXPECT_EQ(rect.top, placeholder.top);
  EXPECT_EQ(rect.right, placeholder.right);
  EXPECT_EQ(rect.bottom, placeholder.bottom);
  EXPECT_TRUE(GetWindowLongA(child.GetHWND(), GWL_STYLE) & WS_VISIBLE);
  EXPECT_EQ(child.GetParentDialog(), &dialog);
  // It lies just above its placeholder, which is clipped by it: a repaint
  // of the placeholder does not paint over the child.
  HWND item = GetDlgItem(dialog.GetHWND(), kPanel);
  // The next window is the one directly below in the stacking order.
  EXPECT_EQ(GetWindow(child.GetHWND(), GW_HWNDNEXT), item);
  EXPECT_TRUE(GetWindowLongA(item, GWL_STYLE) & WS_CLIPSIBLINGS);
  // The placeholder moved: the child follows it on request.
  QsaRect moved{20, 30, 60, 130};
  dialog.SetItemRect(kPanel, &moved);
  EXPECT_EQ(child.FitToPlaceholder(), kQsaOk);
  GetWindowRect(child.GetHWND(), &rect);
  MapWindowPoints(nullptr, dialog.GetHWND(), reinterpret_cast<POINT*>(&rect), 2);
  EXPECT_EQ(rect.left, 30);
  EXPECT_EQ(rect.bottom, 60);
  child.Close();
}

// A drop of files as the shell delivers it: a DROPFILES block with the
// paths one after the other and an empty one at the end.
HGLOBAL DropOf(const std::vector<std::string>& paths) {
  // The header, each path with its terminating zero, and one more zero for the empty path that
  // ends the list.
  size_t size = sizeof(DROPFILES) + 1;
  for (const std::string& path : paths) size += path.size() + 1;
  // GHND clears the block. The list's end is therefore already in place, and the header's wide
  // flag is zero, which marks the paths as single-byte text.
  HGLOBAL block = GlobalAlloc(GHND, size);
  auto* drop = static_cast<DROPFILES*>(GlobalLock(block));
  drop->pFiles = sizeof(DROPFILES);
  char* text = reinterpret_cast<char*>(drop + 1);
  // snprintf returns the length without the terminating zero, so 1 is added to reach the next
  // path: after the 8 characters of the first path the second starts 9 bytes on.
  for (const std::string& path : paths) text += std::snprintf(text, path.size() + 1, "%s", path.c_str()) + 1;
  GlobalUnlock(block);
  return block;
}

TEST_F(Dialogs, DroppedFilesReachOnDropFileInOrderUntilOneFails) {
  SendMessageA(dialog.GetHWND(), WM_DROPFILES, WPARAM(DropOf({"C:\\a.icc", "C:\\b.tif", "C:\\c.txt"})), 0);
  EXPECT_EQ(dialog.dropped, (std::vector<std::string>{"C:\\a.icc", "C:\\b.tif", "C:\\c.txt"}));
  dialog.dropped.clear();
  // The second path fails, so the third is not delivered. The failure becomes the last status and
  // is shown in one message box, which the closer below has to be ready for.
  dialog.stopAfter = 2;
  BoxCloser closer;
  SendMessageA(dialog.GetHWND(), WM_DROPFILES, WPARAM(DropOf({"C:\\a.icc", "C:\\b.tif", "C:\\c.txt"})), 0);
  EXPECT_EQ(dialog.dropped.size(), 2u);
  EXPECT_EQ(dialog.GetLastStatus(), kQsaBadArgument);
  EXPECT_EQ(closer.boxes, 1);
}

// A data-drop record as its producer hands it over: one word not read, the
// count, then per block its address (low half first) and its byte count.
std::vector<uint32_t> DataDropOf(const std::vector<QsaDropDataBlock>& blocks) {
  // Two words and then three for each block, so two blocks make eight words. The record holds the
  // addresses of the blocks' data, not copies, so the data has to stay alive until the event has
  // been handled.
  std::vector<uint32_t> record{0, uint32_t(blocks.size())};
  for (const QsaDropDataBlock& block : blocks) {
    // Widened to 64 bits first, so that the shift by 32 is valid where pointers have 32 bits as
    // well; the high half is then 0.
    const uint64_t address = reinterpret_cast<uintptr_t>(block.data);
    record.insert(record.end(), {uint32_t(address), uint32_t(address >> 32), block.size});
  }
  return record;
}

// Unlike dropped files, a failing OnDropFile does not stop a data drop: in the second row the
// first call fails, yet both blocks arrive and the status is kQsaOk. A block with a null address
// does stop it: in the third row the first text has been delivered, the last block is not, and the
// event fails.
TEST_F(Dialogs, DroppedDataReachesOnDropFileAsTemporaryFiles) {
  // The sizes are given apart from the texts because the binary block starts with a zero byte and
  // would otherwise count as empty.
  const QsaDropDataBlock text{"CGATS.17\n", 9}, binary{"\0\1\2", 3}, lost{nullptr, 4};
  const struct {
    std::vector<QsaDropDataBlock> blocks;
    size_t stopAfter;  // OnDropFile fails at this call; its status does not end the drop
    QsaStatus status;
    std::vector<std::string> contents;
  } cases[] = {
      {{text, binary}, 0, kQsaOk, {"CGATS.17\n", std::string("\0\1\2", 3)}},
      {{binary, text}, 1, kQsaOk, {std::string("\0\1\2", 3), "CGATS.17\n"}},
      {{text, lost, binary}, 0, kQsaBadArgument, {"CGATS.17\n"}},  // a block without bytes ends it
  };
  for (const auto& c : cases) {
    std::vector<uint32_t> record = DataDropOf(c.blocks);
    TQsaEvent event;
    event.SetKind(kQsaEventDropData);
    event.SetParam(reinterpret_cast<uintptr_t>(record.data()));
    dialog.dropped.clear();
    dialog.contents.clear();
    dialog.stopAfter = c.stopAfter;
    EXPECT_EQ(dialog.HandleEvent(&event), c.status);
    EXPECT_EQ(dialog.contents, c.contents);
    // The temporary files must be gone when the event has been handled, also the one whose call
    // failed.
    for (const std::string& path : dialog.dropped) EXPECT_FALSE(QsaFileExists(path.c_str())) << path;
  }
}

TEST_F(Dialogs, ActivationMakesTheActiveDialog) {
  dialog.OnActivate(nullptr);
  EXPECT_EQ(QsaGetActiveDialog(), &dialog);
  EXPECT_FALSE(QsaIsModalDialogActive());
  // The flag is added to the dialog that is already active; this alone makes a modal dialog count
  // as active, without DoModal.
  dialog.SetFlags(dialog.GetFlags() | kQsaDialogModal);
  EXPECT_TRUE(QsaIsModalDialogActive());
  TestDialog other;
  EXPECT_EQ(other.Activate(), kQsaCancelled);  // refused while a modal dialog is active
  // Taken off again before the dialog closes; closing the active dialog leaves none active.
  dialog.SetFlags(dialog.GetFlags() & ~kQsaDialogModal);
  dialog.Close();
  EXPECT_EQ(QsaGetActiveDialog(), nullptr);
}

// A text of a known width in pixels, built from characters of the item's font.
std::string TextOfWidth(HWND item, int width) {
  HDC dc = GetDC(item);
  HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessageA(item, WM_GETFONT, 0, 0)));
  std::string text;
  SIZE size{};
  for (bool grown = true; grown;) {
    grown = false;
    for (char c : std::string("MWmwHDkxnaeoil.")) {
      // The whole text is measured with the new character, not the character alone, since widths
      // need not simply add up.
      GetTextExtentPoint32A(dc, (text + c).c_str(), int(text.size() + 1), &size);
      if (size.cx <= width) {
        text += c;
        grown = true;
        break;
      }
    }
  }
  GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(item, dc);
  return size.cx == width ? text : std::string();
}

// Adds to the dialog what the check of text lengths needs: a main object with preferences, a
// language, and the log file that the check writes.
class TextChecks : public Dialogs {
 protected:
  void SetUp() override {
    Dialogs::SetUp();
    main = new TMainObj;
    main->LoadPreferences();
    ASSERT_NE(main->GetPreferences(), nullptr);
    QsaSetStringProperty(main->GetPreferences(), "Language", "Deutsch");
    // The log's name consists of the application's caption, the language set above and the
    // dialog's id 100. With another language or template the tests would look for a file that is
    // not written.
    log = std::string(QsaGetApplicationCaption()) + "Deutsch100StringLength.log";
    // A log left over from an earlier run would fail the checks that expect no entries.
    std::remove(log.c_str());
  }
  void TearDown() override {
    std::remove(log.c_str());
    // The dialog is closed while the main object with its preferences still exists; the main
    // object goes last.
    Dialogs::TearDown();
    delete main;
  }
  // A missing file reads as an empty string, so "nothing logged" and "no log made" look the same
  // to the tests. At most 1024 bytes are read.
  std::string ReadLog() {
    std::string text;
    if (FILE* file = std::fopen(log.c_str(), "rb")) {
      char buffer[1024];
      size_t n = std::fread(buffer, 1, sizeof buffer, file);
      text.assign(buffer, n);
      std::fclose(file);
    }
    return text;
  }
  // Makes the item the given number of pixels wide and as high as the given number of lines in its
  // own font, so that a test decides how much text fits.
  void SizeItem(int width, int lines) {
    HWND item = dialog.GetItemWindow(kMeasured);
    HDC dc = GetDC(item);
    HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessageA(item, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32A(dc, "x", 1, &size);
    SelectObject(dc, old);
    ReleaseDC(item, dc);
    QsaRect rect{};
    dialog.GetItemRect(kMeasured, &rect);
    rect.right = int16_t(rect.left + width);
    rect.bottom = int16_t(rect.top + lines * size.cy);
    dialog.SetItemRect(kMeasured, &rect);
  }
  TMainObj* main = nullptr;
  std::string log;
};

TEST_F(TextChecks, TooLongTextsAreLoggedWithTheirExcess) {
  // Exactly 300 pixels wide, so that the excess over an item of 100 pixels is a round number in
  // the expected texts.
  std::string text = TextOfWidth(dialog.GetItemWindow(kMeasured), 300);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(dialog.CheckTextLength(kMeasured, nullptr), kQsaBadArgument);
  SizeItem(100, 1);
  EXPECT_EQ(dialog.SetItemText(kMeasured, text.c_str(), 0), kQsaOk);
  EXPECT_EQ(ReadLog(), "");  // neither preference is on

  QsaSetBoolProperty(main->GetPreferences(), "LogTextLengthWarning", true);
  SizeItem(100, 3);
  dialog.SetItemText(kMeasured, text.c_str(), 0);
  EXPECT_EQ(ReadLog(), "");  // 300 pixels over three lines fit

  SizeItem(100, 1);
  std::string padded = text + "   ";
  dialog.SetItemText(kMeasured, padded.c_str(), 0);
  // 300 pixels in one line of 100 leave 200 too many. The three trailing spaces do not count
  // towards the width but do appear in the logged text.
  EXPECT_EQ(ReadLog(), "dlg 100, item 12, diff = 200, str \"" + padded + "\", dialog title \"Dialog test\"\n");

  QsaSetBoolProperty(main->GetPreferences(), "LogTextLengthWarning", false);
  // With this preference alone the warning comes as a message box instead of a log entry. The
  // box's message is the last static text that the closer has read.
  QsaSetBoolProperty(main->GetPreferences(), "ShowTextLengthWarning", true);
  BoxCloser closer;
  dialog.SetItemText(kMeasured, text.c_str(), 0);
  EXPECT_EQ(closer.boxes, 1);
  ASSERT_FALSE(closer.texts.empty());
  EXPECT_EQ(closer.texts.back(), "To long string in dialog 100, item 12, String \"" + text +
                                     "\", differenz = 200, language: Deutsch.");
}

TEST(DialogTemplates, FontsExchangedInTemplatesMadeByTheResourceCompiler) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  for (int id : {100, 200}) {
    HRSRC resource = FindResourceA(nullptr, MAKEINTRESOURCEA(id), RT_DIALOG);
    ASSERT_NE(resource, nullptr);
    // A locked resource is memory to be read, not written, so the exchanged template goes to a
    // buffer of its own.
    auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(nullptr, resource)));
    std::vector<uint8_t> exchanged;
    ASSERT_EQ(QsaReplaceTemplateFont(data, SizeofResource(nullptr, resource), "Courier New", 10, &exchanged), kQsaOk);
    // The dialog procedure answers FALSE to everything, which leaves all handling to the dialog
    // manager. The window therefore shows how Windows itself reads the exchanged template.
    HWND window = CreateDialogIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(exchanged.data()), nullptr,
                                             [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_NE(window, nullptr) << id;
    LOGFONTA font{};
    GetObjectA(HFONT(SendMessageA(window, WM_GETFONT, 0, 0)), sizeof font, &font);
    EXPECT_STREQ(font.lfFaceName, "Courier New") << id;
    char text[32] = {};
    // A text from among the items shows that they are still found behind a font entry of another
    // length: item 3 in template 100, item 202 in template 200.
    GetDlgItemTextA(window, id == 100 ? 3 : 202, text, sizeof text);
    EXPECT_STREQ(text, id == 100 ? "Apply" : "Second");
    DestroyWindow(window);
  }
  HRSRC plain = FindResourceA(nullptr, MAKEINTRESOURCEA(300), RT_DIALOG);
  auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(nullptr, plain)));
  std::vector<uint8_t> exchanged;
  EXPECT_EQ(QsaReplaceTemplateFont(data, SizeofResource(nullptr, plain), "Courier New", 10, &exchanged),
            kQsaNotImplemented);
}

// A drop-down list is as high as its field, a list box as whole entries.
bool SetsItsOwnHeight(HWND item) {
  char kind[32] = {};
  GetClassNameA(item, kind, sizeof kind);
  return lstrcmpiA(kind, "ComboBox") == 0 || lstrcmpiA(kind, "ListBox") == 0;
}

// The layout read from a template, at the dialog's units, is where the
// dialog manager put the template's windows.
TEST(DialogTemplates, LayoutReadIsWhereTheDialogManagerPutsTheItems) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  struct Case {
    int id;
    int16_t points;
    const char* face;
  } cases[] = {{100, 8, "MS Shell Dlg"}, {200, 9, "Tahoma"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    HRSRC resource = FindResourceA(nullptr, MAKEINTRESOURCEA(c.id), RT_DIALOG);
    ASSERT_NE(resource, nullptr);
    auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(nullptr, resource)));
    QsaTemplateLayout layout;
    ASSERT_EQ(QsaReadTemplateLayout(data, SizeofResource(nullptr, resource), &layout), kQsaOk);
    EXPECT_EQ(layout.points, c.points);
    EXPECT_EQ(layout.face, c.face);
    HWND window = CreateDialogIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(data), nullptr,
                                             [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(layout.items.empty());
    for (const QsaTemplateItem& item : layout.items) {
      // The template gives a position and a size in dialog units; they become two corners here,
      // and MapDialogRect turns these into pixels with the font of this window.
      RECT expected{item.x, item.y, item.x + item.width, item.y + item.height}, shown{};
      MapDialogRect(window, &expected);
      HWND itemWindow = GetDlgItem(window, int(item.id));
      ASSERT_NE(itemWindow, nullptr) << item.id;
      GetWindowRect(itemWindow, &shown);
      MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&shown), 2);
      if (SetsItsOwnHeight(itemWindow)) expected.bottom = shown.bottom;
      EXPECT_TRUE(EqualRect(&shown, &expected)) << item.id << ": (" << shown.left << ", " << shown.top << ")-("
                                                << shown.right << ", " << shown.bottom << ")";
    }
    DestroyWindow(window);
  }
}

int ScreenPixelsPerInch() {
  HDC screen = GetDC(nullptr);
  const int pixels = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return pixels;
}

// Converts by name, since QsaRect keeps top before left and RECT left before top.
RECT ItemPlace(TDialog& dialog, int32_t item) {
  QsaRect rect{};
  dialog.GetItemRect(item, &rect);
  return RECT{rect.left, rect.top, rect.right, rect.bottom};
}

LOGFONTA FontOf(HWND window) {
  LOGFONTA font{};
  GetObjectA(HFONT(SendMessageA(window, WM_GETFONT, 0, 0)), sizeof font, &font);
  return font;
}

// A pixel design lays its template out in the template's font made for 96
// pixels an inch, whatever the screen's scale: its window and items where
// the dialog manager puts them on such a screen, which the tree's Wine
// session is, and every item in that font.
TEST_F(Dialogs, APixelDesignIsLaidOutAsAt96PixelsAnInch) {
  // The comparison with a plain dialog holds at 96 pixels an inch alone: at another scale the
  // plain dialog would be laid out larger while the pixel design keeps its size.
  ASSERT_EQ(ScreenPixelsPerInch(), kQsaDesignPixelsPerInch) << "the tree's session's scale";
  TestDialog design;
  // Set before Create, which lays out the window and its items.
  design.SetPixelDesign(true);
  ASSERT_EQ(design.Create(kQsaDialogHidden, nullptr, 0, 0), kQsaOk);
  RECT plain{}, laidOut{};
  GetClientRect(dialog.GetHWND(), &plain);
  GetClientRect(design.GetHWND(), &laidOut);
  EXPECT_TRUE(EqualRect(&laidOut, &plain));
  // The items are compared with this handle, so they must use the dialog's very font and not just
  // an equal one.
  const HFONT own = HFONT(SendMessageA(design.GetHWND(), WM_GETFONT, 0, 0));
  for (int32_t item = kPress; item <= kRadioOn; ++item) {
    RECT expected = ItemPlace(dialog, item);
    const RECT shown = ItemPlace(design, item);
    if (SetsItsOwnHeight(dialog.GetItemWindow(item))) expected.bottom = shown.bottom;
    EXPECT_TRUE(EqualRect(&shown, &expected)) << item << ": (" << shown.left << ", " << shown.top << ")-("
                                              << shown.right << ", " << shown.bottom << ")";
    if (SendMessageA(dialog.GetItemWindow(item), WM_GETFONT, 0, 0))  // the items that keep a font
      EXPECT_EQ(HFONT(SendMessageA(design.GetItemWindow(item), WM_GETFONT, 0, 0)), own) << item;
  }
  const LOGFONTA font = FontOf(design.GetHWND()), template_ = FontOf(dialog.GetHWND());
  // 8 points are 8 * 96 / 72 = 10.67 pixels, which MulDiv rounds to 11, so the height is -11. The
  // 12 points below give exactly 16.
  EXPECT_EQ(font.lfHeight, -MulDiv(8, kQsaDesignPixelsPerInch, 72));
  EXPECT_STREQ(font.lfFaceName, template_.lfFaceName);
  EXPECT_EQ(design.PointsToFontHeight(12), -16);
  design.Close();
}

// A plain drop-down list, as the wizard pages' templates make them, in the
// dialog's font at the place given (in the dialog's client coordinates).
HWND MakePlainChooserBox(TDialog& dialog, int32_t item, const RECT& place) {
  // The height of a drop-down list's window includes its dropped part, so the place given must be
  // far higher than the field. The id goes in the menu argument, as for any child window.
  HWND box = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST,
                             place.left, place.top, place.right - place.left, place.bottom - place.top,
                             dialog.GetHWND(), HMENU(INT_PTR(item)), nullptr, nullptr);
  // A window made by hand starts with the system font; without this message it would not match the
  // items the dialog manager makes.
  SendMessageA(box, WM_SETFONT, WPARAM(SendMessageA(dialog.GetHWND(), WM_GETFONT, 0, 0)), FALSE);
  return box;
}

// Dark means an average below 128 over the three channels: a grey of 127 sums to 381 and is dark,
// one of 128 sums to 384 and is not.
bool Dark(COLORREF pixel) { return GetRValue(pixel) + GetGValue(pixel) + GetBValue(pixel) < 3 * 128; }

// The width of the dark ink in the area of the device context: from its
// first column to its last.
int InkSpanIn(HDC dc, const RECT& area) {
  // Each column is searched until its first dark pixel. With ink from column 12 to column 40 the
  // result is 40 - 12 + 1 = 29; without ink it is 0.
  int first = -1, last = -1;
  for (int x = area.left; x < area.right; ++x)
    for (int y = area.top; y < area.bottom; ++y)
      if (Dark(GetPixel(dc, x, y))) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return first < 0 ? 0 : last - first + 1;
}

// The same in the area of the window's client.
int InkSpan(HWND window, const RECT& area) {
  HDC dc = GetDC(window);
  const int span = InkSpanIn(dc, area);
  ReleaseDC(window, dc);
  return span;
}

// The width of the text's ink drawn alone, black on white, in the font of the window.
int InkSpanAlone(HWND window, const std::string& text) {
  HDC screen = GetDC(window);
  HDC memory = CreateCompatibleDC(screen);
  const RECT all{0, 0, 2000, 60};
  // Made to match the window's device context, because a new memory context holds a one-colour
  // bitmap and would give a bitmap of that kind.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, all.right, all.bottom);
  HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
  HGDIOBJ oldFont = SelectObject(memory, HGDIOBJ(SendMessageA(window, WM_GETFONT, 0, 0)));
  FillRect(memory, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
  SetTextColor(memory, RGB(0, 0, 0));
  SetBkMode(memory, TRANSPARENT);
  TextOutA(memory, 10, 10, text.c_str(), int(text.size()));
  const int span = InkSpanIn(memory, all);
  // The former objects go back first: a bitmap still selected into a device context cannot be
  // deleted.
  SelectObject(memory, oldFont);
  SelectObject(memory, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(window, screen);
  return span;
}

// The pixels of the box's field where the text chosen in it is drawn, the
// field made `extra` pixels wider than the text: the text's own width from
// the field's left, beyond the field's first pixels, every row.
std::vector<COLORREF> FieldTextPixels(HWND box, const std::string& text, int extra) {
  HDC dc = GetDC(box);
  HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessageA(box, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
  SelectObject(dc, old);
  COMBOBOXINFO parts{};
  parts.cbSize = sizeof parts;
  GetComboBoxInfo(box, &parts);
  RECT outer{};
  GetWindowRect(box, &outer);
  // The box has a border and an arrow beside its field, so the change wanted in the field is added
  // to the box's width. With a box of 180, a field of 160, a text of 300 and extra 5 this is 180 +
  // 305 - 160 = 325. The box keeps this width afterwards.
  const int width = outer.right - outer.left + size.cx + extra - (parts.rcItem.right - parts.rcItem.left);
  SetWindowPos(box, nullptr, 0, 0, width, outer.bottom - outer.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  // Asked again, since the field changed with the box. The number of pixels taken depends on the
  // text's width and not on extra, so the results for different widths can be compared one to one.
  GetComboBoxInfo(box, &parts);
  std::vector<COLORREF> pixels;
  for (int y = parts.rcItem.top; y < parts.rcItem.bottom; ++y)
    for (int x = parts.rcItem.left + 2; x < parts.rcItem.left + 2 + size.cx; ++x) pixels.push_back(GetPixel(dc, x, y));
  ReleaseDC(box, dc);
  return pixels;
}

// The tooltip's text for the item's window, asked of the dialog as the
// tooltip asks it.
std::string ToolTipOf(TDialog& dialog, int32_t item) {
  NMTTDISPINFOA info{};
  info.hdr.hwndFrom = dialog.GetToolTipWindow();
  info.hdr.idFrom = UINT_PTR(dialog.GetItemWindow(item));
  info.hdr.code = TTN_GETDISPINFOA;
  SendMessageA(dialog.GetHWND(), WM_NOTIFY, WPARAM(item), LPARAM(&info));
  // The text is taken from the pointer and not from the structure's own buffer, because a
  // chooser's tip can be longer than that buffer holds.
  return info.lpszText ? info.lpszText : "";
}

// A chooser keeps its box where the dialog put it, however wide its
// entries.  Its list, dropped, shows each entry whole, the widest too with
// more entries than the list has rows (its scroll bar shown), and within
// the screen; it narrows to the box again once emptied.  The entry chosen
// shows whole in the field beside the arrow, or else the box's tooltip
// gives it whole, however long (the dialog's own tip otherwise): so for
// fields of a few pixels either side of the text's width, with the box
// focused (its mark drawn inside the field) and not.
TEST_F(Dialogs, AChoosersEntriesShowWholeInItsListOrItsTipAndItsBoxKeepsItsPlace) {
  dialog.Show();
  dialog.tip = "the dialog's tip";
  constexpr int32_t kPlain = 40;
  HWND box = MakePlainChooserBox(dialog, kPlain, RECT{10, 250, 190, 350});  // below the template's items
  TChooser chooser;
  ASSERT_EQ(chooser.Attach(&dialog, int16_t(kPlain)), kQsaOk);
  RECT before{};
  GetWindowRect(box, &before);
  const std::string wide = "Kestrel ImageJet CX9450 Series (Network) Studio 2  (CMYK)";
  const std::string longest = wide + " on the second floor, beside the stairs, by the window";
  chooser.AddItem("Paper");
  chooser.AddItem("");
  // As long as the entries fit, the dropped list is no wider than the box.
  EXPECT_EQ(SendMessageA(box, CB_GETDROPPEDWIDTH, 0, 0), before.right - before.left) << "entries that fit";
  chooser.AddItem(wide.c_str());
  for (int i = 0; i < 24; ++i) chooser.AddItem(("Sheet " + std::to_string(i)).c_str());
  chooser.AddItem(longest.c_str());
  RECT now{};
  GetWindowRect(box, &now);
  EXPECT_TRUE(EqualRect(&now, &before)) << "the box moved or grew";

  // The list's highlight then lies on "Paper", so the rows measured below keep their plain
  // background; a dark highlight would be counted as ink.
  chooser.Select(1);
  SetFocus(dialog.GetItemWindow(kEdit));
  SendMessageA(box, CB_SHOWDROPDOWN, TRUE, 0);
  COMBOBOXINFO parts{};
  parts.cbSize = sizeof parts;
  ASSERT_TRUE(GetComboBoxInfo(box, &parts));
  ASSERT_TRUE(IsWindowVisible(parts.hwndList));
  EXPECT_TRUE(GetWindowLongA(parts.hwndList, GWL_STYLE) & WS_VSCROLL) << "the list shows its scroll bar";
  const int32_t count = chooser.GetCount();
  for (int32_t index : {3, count}) {  // the wide entry, scrolled into the list's view, and the longest
    // The list counts from 0, the chooser from 1. The last entry cannot become the top row, but it
    // is scrolled into view.
    SendMessageA(parts.hwndList, LB_SETTOPINDEX, WPARAM(index - 1), 0);
    UpdateWindow(parts.hwndList);
    RECT row{};
    SendMessageA(parts.hwndList, LB_GETITEMRECT, WPARAM(index - 1), LPARAM(&row));
    const std::string text = index == 3 ? wide : longest;
    // Equal spans mean that the row shows the text from its first column of ink to its last; a cut
    // text would have the shorter span.
    EXPECT_EQ(InkSpan(parts.hwndList, row), InkSpanAlone(box, text)) << text;
  }
  RECT list{};
  GetWindowRect(parts.hwndList, &list);
  EXPECT_LE(list.right, GetSystemMetrics(SM_CXSCREEN));
  SendMessageA(box, CB_SHOWDROPDOWN, FALSE, 0);

  EXPECT_EQ(ToolTipOf(dialog, kPlain), "the dialog's tip") << "an entry shown whole";
  chooser.Select(count);
  EXPECT_EQ(ToolTipOf(dialog, kPlain), longest) << "longer than the 79 characters of a dialog's tip";
  chooser.Select(3);
  for (bool focused : {false, true}) {
    SetFocus(focused ? box : dialog.GetItemWindow(kEdit));
    // The field's mark is dotted from its far end: the text whole in
    // fields far wider, of either parity.
    const std::vector<COLORREF> whole[2] = {FieldTextPixels(box, wide, 50), FieldTextPixels(box, wide, 51)};
    for (int extra = -4; extra <= 5; ++extra) {
      // The bit picks the reference of the same parity, also for negative values: -3 & 1 is 1. The
      // call also sets the box to the width for which the tip is asked next, so the order of these
      // two lines matters.
      const bool cut = FieldTextPixels(box, wide, extra) != whole[extra & 1];
      const bool tip = ToolTipOf(dialog, kPlain) == wide;
      // A cut text must have its tip in either state. The reverse, no tip for a whole text, is
      // asked for just when the box is focused; without focus a tip is allowed near the limit.
      if (cut) EXPECT_TRUE(tip) << "cut in a field " << extra << " pixels wider than the text, focused " << focused;
      if (focused && !cut) EXPECT_FALSE(tip) << "whole in a field " << extra << " pixels wider than the text";
    }
  }

  chooser.Clear();
  GetWindowRect(box, &now);
  // The box was resized many times above, so the list's width is compared with the box's present
  // one.
  EXPECT_EQ(SendMessageA(box, CB_GETDROPPEDWIDTH, 0, 0), now.right - now.left);
  DestroyWindow(box);
}

// Shows the dialog with a control of every kind for the given number of
// seconds when DIALOG_SHOWCASE_SECONDS is set, for a screenshot.
TEST_F(Dialogs, Showcase) {
  const char* seconds = std::getenv("DIALOG_SHOWCASE_SECONDS");
  // Skipping also leaves the test body here, so an ordinary run opens no window for it.
  if (!seconds) GTEST_SKIP() << "set DIALOG_SHOWCASE_SECONDS to look at the dialog";
  dialog.Show();
  dialog.SetBackColor(QsaRGB{230, 230, 220});
  TLightweightControl panel;
  panel.SetBackgroundColor(QsaRGB{40, 120, 200});
  panel.Attach(&dialog, kPanel);
  dialog.SetItemTextColor(kOnPanel, QsaRGB{255, 255, 255});
  TChooser chooser;
  chooser.Attach(&dialog, kCombo);
  for (const char* text : {"Paper Big", "", "Paper"}) chooser.AddItem(text);
  // Entry 3 is "Paper"; the empty entry 2 is a separator that cannot be chosen.
  chooser.Select(3);
  TScrollBar scroll;
  scroll.Attach(&dialog, kScroll);
  scroll.SetRange(0, 100);
  scroll.SetPosition(40, 50);
  SendDlgItemMessageA(dialog.GetHWND(), kTrackbar, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
  dialog.SetItemValue(kTrackbar, 70);
  SendDlgItemMessageA(dialog.GetHWND(), kList, LB_ADDSTRING, 0, LPARAM("List entry"));
  dialog.SetItemText(kEdit, "Edit text", 0);
  dialog.SetItemValue(kCheck, 1);
  dialog.SetRadioValue(kRadioOn, kRadioOn);
  TProgressBar progress;
  progress.Attach(&dialog, kProgress);
  progress.SetMaximum(100);
  SetWindowPos(dialog.GetHWND(), nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  DWORD end = GetTickCount() + DWORD(std::atoi(seconds) * 1000);
  while (GetTickCount() < end) {
    // Drawn again in each round, whatever has been painted in between; passing true draws although
    // the position has not changed.
    progress.SetPosition(60, true);
    MSG message;
    // Messages are handled between the draws, so the dialog can be used while it is shown.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    Sleep(20);
  }
}
}  // namespace
