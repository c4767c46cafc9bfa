// Vxnudge's main object and reminder dialog under Wine: the dialog in the
// small programs' frame, its texts, the start of the profiling program
// through a test starter (and the box when it does not start), and the
// preferences left as they were.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/core/monitor_record.h"
#include "framework/core/object_list.h"
#include "framework/core/registry_tree.h"
#include "framework/core/string_tables.h"
#include "framework/core/system_services.h"
#include "framework/core/tests/message_box_answerer.h"
#include "framework/core/window_services.h"
#include "framework/dialogs/small_frame_win32.h"
#include "outside/appframe/application.h"
#include "tools/remind/tests/reminder_profiles.h"
#include "tools/remind/vxnudge_dialog_win32.h"
#include "tools/remind/vxnudge_main_object_win32.h"

namespace {

std::vector<std::string> started;
QsaStatus startStatus = kQsaOk;
QsaStatus RecordStart(const char* path) {
  started.push_back(path);
  return startStatus;
}

std::string ItemText(HWND dialog, int item) {
  char text[1024] = {};
  GetDlgItemTextA(dialog, item, text, sizeof text);
  return text;
}

bool TakeClose(HWND window) {
  MSG message;
  return PeekMessageA(&message, window, WM_CLOSE, WM_CLOSE, PM_REMOVE) != FALSE;
}

TVxnudgeDialog* ReminderDialog() {
  for (TQsaObject* object = QsaGetFirstObject(); object; object = object->GetNext())
    if (auto* dialog = dynamic_cast<TVxnudgeDialog*>(object)) return dialog;
  return nullptr;
}

class Vxnudge : public testing::Test {
 protected:
  // One application with a hidden frame of the small programs for the
  // whole program, as the framework's start-up makes it.
  static void SetUpTestSuite() {
    static appframe::Application application;
    auto* frame = new CSmallProgramFrame(nullptr);
    ASSERT_TRUE(frame->LoadFrame(128, WS_OVERLAPPEDWINDOW, nullptr));
    application.SetMainWindow(frame);
    frameWindow = frame->GetHandle();
    QsaSetMainWindow(frameWindow);
    QsaSetOwnerWindow(frameWindow);
  }
  void SetUp() override {
    gReminderRecords = QsaNewPropertyTree();
    QsaDateTime now{};
    QsaGetCurrentDateTime(&now);
    gScreenProfilePaths = {ReminderTempPath("vxnudge_nothing_here.icc"), WriteDatedProfile("vxnudge_year.icc", "KESA", now, 400 * 86400.0)};
    std::remove(gScreenProfilePaths[0].c_str());
    sources.screenCount = 2;
    sources.screenNumber = ScreenNumberOf;
    sources.readRecords = CopyReminderRecords;
    sources.profilePath = ScreenProfilePath;
    started.clear();
    startStatus = kQsaOk;
    previousStarter = VxnudgeInstallStarter(RecordStart);
  }
  void TearDown() override {
    if (mainObject) {
      mainObject->Shutdown();
      mainObject->Release();
    }
    VxnudgeInstallStarter(previousStarter);
    QsaDisposePropertyTree(gReminderRecords, true);
    while (TakeClose(frameWindow)) {
    }
  }
  // A main object over two stale screens, run.
  void RunWithTwoStaleScreens() {
    AddReminderRecord(gReminderRecords, 0, true, 0);
    AddReminderRecord(gReminderRecords, 1, true, 30);
    mainObject = new TCPMainObj(sources);
    ASSERT_EQ(mainObject->GetStartupFlags(), kVxnudgeFlagsWithEntries);
    ASSERT_EQ(mainObject->Run(), kQsaOk);
    ASSERT_NE(ReminderDialog(), nullptr);
  }

  // The frame shown and in front, as the program shows it; false when it
  // does not come to the front within ten seconds.
  static bool InFront() {
    ShowWindow(frameWindow, SW_SHOW);
    for (DWORD start = GetTickCount(); GetTickCount() - start < 10000; Sleep(20)) {
      SetForegroundWindow(frameWindow);
      Pump();
      if (GetForegroundWindow() == frameWindow && GetFocus()) return true;
    }
    return false;
  }
  // The program's message loop for what is waiting: the application's
  // translation first (the frame's keys), as the program runs it.  The
  // frame's close request is noted, not carried out.
  static bool Pump() {
    bool closed = false;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_CLOSE && message.hwnd == frameWindow) {
        closed = true;
        continue;
      }
      if (!appframe::Application::Current()->PreTranslateMessage(&message)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
      }
    }
    return closed;
  }
  // The keys pressed one after the other on the keyboard, until the frame
  // is asked to close (at most ten seconds).
  static bool PressUntilClosed(const std::vector<WORD>& keys) {
    std::vector<INPUT> input;
    for (WORD key : keys)
      for (DWORD flags : {DWORD(0), DWORD(KEYEVENTF_KEYUP)}) {
        INPUT stroke{};
        stroke.type = INPUT_KEYBOARD;
        stroke.ki.wVk = key;
        stroke.ki.dwFlags = flags;
        input.push_back(stroke);
      }
    if (SendInput(UINT(input.size()), input.data(), sizeof(INPUT)) != input.size()) return false;
    bool closed = false;
    for (DWORD start = GetTickCount(); !closed && GetTickCount() - start < 10000; Sleep(10)) closed = Pump();
    return closed;
  }

  static HWND frameWindow;
  ReminderSources sources;
  TCPMainObj* mainObject = nullptr;
  VxProgramStarter previousStarter = nullptr;
};
HWND Vxnudge::frameWindow = nullptr;

TEST_F(Vxnudge, NoRemindersShowNoWindow) {
  AddReminderRecord(gReminderRecords, 0, false, 0);
  mainObject = new TCPMainObj(sources);
  char name[64];
  EXPECT_STREQ(mainObject->GetName(name, sizeof name), "Vxnudge");
  EXPECT_EQ(mainObject->GetStartupFlags(), kVxnudgeFlagsWithoutEntries);
  EXPECT_EQ(mainObject->Run(), kQsaCancelled);
  EXPECT_EQ(ReminderDialog(), nullptr);
  EXPECT_FALSE(IsWindowVisible(frameWindow));
}

TEST_F(Vxnudge, TwoStaleScreensAreListedAsOneAndTwoInTheFittedFrame) {
  RunWithTwoStaleScreens();
  HWND dialog = ReminderDialog()->GetHWND();
  EXPECT_EQ(ItemText(dialog, 3),
            "Screen (1): no display profile could be opened.\r\n"
            "Screen (2): the display profile is due for renewal.\r\n");
  EXPECT_EQ(ItemText(dialog, 1), "Calibrate now");
  EXPECT_EQ(ItemText(dialog, 2), "Remind me later");
  EXPECT_EQ(ItemText(dialog, 6), "Your displays need a new profile");
  LOGFONTA list{}, heading{};
  GetObjectA(HFONT(SendDlgItemMessageA(dialog, 3, WM_GETFONT, 0, 0)), sizeof list, &list);
  GetObjectA(HFONT(SendDlgItemMessageA(dialog, 6, WM_GETFONT, 0, 0)), sizeof heading, &heading);
  EXPECT_EQ(list.lfWeight, FW_BOLD);
  EXPECT_EQ(heading.lfHeight, ReminderDialog()->PointsToFontHeight(18));
  // The frame holds the dialog at its size and cannot be resized.
  RECT client{}, hosted{};
  GetClientRect(frameWindow, &client);
  GetWindowRect(dialog, &hosted);
  EXPECT_EQ(client.right, hosted.right - hosted.left);
  EXPECT_EQ(client.bottom, hosted.bottom - hosted.top);
  EXPECT_EQ(GetMenuState(GetSystemMenu(frameWindow, FALSE), SC_MAXIMIZE, MF_BYCOMMAND), UINT(-1));
  // The picture of the program folder's "Screens" is in place 5.
  TDisplayDataPictureCntrl* picture = nullptr;
  for (TQsaObject* object = QsaGetFirstObject(); object && !picture; object = object->GetNext())
    picture = dynamic_cast<TDisplayDataPictureCntrl*>(object);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetItemId(), 5);
  EXPECT_NE(picture->GetBitmap(), nullptr);
}

TEST_F(Vxnudge, CalibrateNowStartsTheProfilingProgramOfTheProgramFolder) {
  RunWithTwoStaleScreens();
  HWND dialog = ReminderDialog()->GetHWND();
  char folder[1024] = {};
  ASSERT_EQ(QsaGetProgramFolder(folder), kQsaOk);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), LPARAM(GetDlgItem(dialog, 1)));
  const std::string program = std::string(folder) + "\\Vxpilot.exe";
  EXPECT_EQ(started, (std::vector<std::string>{program}));
  EXPECT_TRUE(TakeClose(frameWindow));
  // "Remind me later" only closes.
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(2, BN_CLICKED), LPARAM(GetDlgItem(dialog, 2)));
  EXPECT_TRUE(TakeClose(frameWindow));
  EXPECT_EQ(started.size(), 1u);
}

// The shell itself asked to open a program that is not there.
QsaStatus StartMissingProgram(const char* path) {
  started.push_back(path);
  return QsaOpenDocument((std::string(path) + ".missing.exe").c_str());
}

// When the profiling program does not start (the shell finds no program,
// or the start fails), "Calibrate now" tells so in a box that names the
// program and what to do, and the reminder stays open.
TEST_F(Vxnudge, AProgramThatDoesNotStartIsNamedInABox) {
  RunWithTwoStaleScreens();
  HWND dialog = ReminderDialog()->GetHWND();
  char folder[1024] = {};
  ASSERT_EQ(QsaGetProgramFolder(folder), kQsaOk);
  const std::string program = std::string(folder) + "\\Vxpilot.exe";
  const struct {
    const char* what;
    VxProgramStarter starter;
  } cases[] = {{"no program there", StartMissingProgram}, {"the start fails", RecordStart}};
  startStatus = 5;  // access denied
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    VxnudgeInstallStarter(c.starter);
    started.clear();
    test_boxes::BoxAnswerer answerer;
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), LPARAM(GetDlgItem(dialog, 1)));
    EXPECT_EQ(started, (std::vector<std::string>{program}));
    EXPECT_EQ(answerer.Texts(), (std::vector<std::string>{"The profiling program " + program +
                                                           " could not be started. Install Orvix Pilot again, or "
                                                           "start it yourself to make new display profiles."}));
    EXPECT_FALSE(TakeClose(frameWindow));
    EXPECT_NE(ReminderDialog(), nullptr);
  }
}

TEST_F(Vxnudge, ProgramNameComesFromTheConfigFile) {
  const std::string config = ReminderTempPath("vxnudge_config");
  FILE* file = std::fopen(config.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fputs("Language=German\nAppFileNamePC= OrvixPilot2.exe \n", file);
  std::fclose(file);
  EXPECT_EQ(VxnudgeProgramName(config.c_str()), "OrvixPilot2.exe");
  std::remove(config.c_str());
  EXPECT_EQ(VxnudgeProgramName(config.c_str()), "Vxpilot.exe");
  EXPECT_EQ(VxnudgeProgramName(""), "Vxpilot.exe");
}

// Shutting down closes the reminder and writes no preferences.
TEST_F(Vxnudge, ShutdownClosesTheReminderAndLeavesThePreferences) {
  RunWithTwoStaleScreens();
  QsaSetBoolProperty(mainObject->GetPreferences(), "VxnudgeTestMarker", true);
  mainObject->Shutdown();
  EXPECT_EQ(ReminderDialog(), nullptr);
  QsaPropertyTree* stored = QsaNewPropertyTree();
  QsaReadPreferenceTree(stored, "Vxnudge", false);
  EXPECT_FALSE(QsaHasProperty(stored, "VxnudgeTestMarker"));
  QsaDisposePropertyTree(stored, true);
}

// The gReminderRecords come from the monitor wizard's per-user key; a screen number
// that no screen has keeps the running program's reminders untouched.
TEST_F(Vxnudge, SystemSourcesReadTheMonitorWizardsRecords) {
  QsaPropertyTree* written = QsaNewPropertyTree();
  AddReminderRecord(written, 4711, true, 9);
  // That record alone: the records of the other screens stay as they are.
  ASSERT_EQ(VxWriteMonitorRecord(QsaGetSubTree(written, "MonitorID4711"), 4711), kQsaOk);
  QsaDisposePropertyTree(written, true);
  const ReminderSources system = VxnudgeSystemSources();
  EXPECT_GE(system.screenCount, 1);
  QsaPropertyTree* read = QsaNewPropertyTree();
  ASSERT_EQ(system.readRecords(read), kQsaOk);
  QsaPropertyTree* record = QsaGetSubTree(read, "MonitorID4711");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(QsaGetIntegerProperty(record, "MaxDaysCalibrationReminder", 0), 9);
  QsaDisposePropertyTree(read, true);
  QsaDeleteRegistryKey(HKEY_CURRENT_USER, "Software\\Kesa\\KesaCalibration\\MoniCalibration\\MonitorID4711");
  EXPECT_STREQ(system.profilePath(99).CStr(), "");
}

// The keyboard as a user presses it on the reminder in front: "Calibrate
// now", drawn as the default button with the focus, answers Return and
// Space; Tab moves the focus to "Remind me later", which then takes Space
// and Return; Escape dismisses.
TEST_F(Vxnudge, TheKeyboardPressesTheButtonDrawnAsTheDefault) {
  const struct {
    std::vector<WORD> keys;
    bool starts;
  } cases[] = {{{VK_RETURN}, true},         {{VK_SPACE}, true},          {{VK_TAB, VK_RETURN}, false},
               {{VK_TAB, VK_SPACE}, false}, {{VK_TAB, VK_TAB, VK_RETURN}, true}, {{VK_ESCAPE}, false}};
  for (const auto& c : cases) {
    std::string named;
    for (WORD key : c.keys) named += key == VK_RETURN ? "Return " : key == VK_SPACE ? "Space " : key == VK_TAB ? "Tab " : "Escape ";
    SCOPED_TRACE(named);
    ASSERT_NO_FATAL_FAILURE(RunWithTwoStaleScreens());
    HWND dialog = ReminderDialog()->GetHWND();
    EXPECT_EQ(SendDlgItemMessageA(dialog, 1, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON, DLGC_DEFPUSHBUTTON)
        << "\"Calibrate now\" is drawn as the default button";
    ASSERT_TRUE(InFront());
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 1));
    started.clear();
    ASSERT_TRUE(PressUntilClosed(c.keys)) << "the reminder closes";
    EXPECT_EQ(started.size(), c.starts ? 1u : 0u);
    mainObject->Shutdown();
    mainObject->Release();
    mainObject = nullptr;
    ShowWindow(frameWindow, SW_HIDE);
  }
}

// VXNUDGE_SHOWCASE_SECONDS=n shows the reminder for two stale screens for
// n seconds, to look at it.
TEST_F(Vxnudge, Showcase) {
  const char* seconds = std::getenv("VXNUDGE_SHOWCASE_SECONDS");
  if (!seconds) GTEST_SKIP() << "set VXNUDGE_SHOWCASE_SECONDS to look at the reminder";
  RunWithTwoStaleScreens();
  SetWindowTextA(frameWindow, "Vxnudge");
  InFront();
  const DWORD end = GetTickCount() + DWORD(std::atoi(seconds)) * 1000;
  while (GetTickCount() < end) {
    Pump();
    Sleep(20);
  }
  ShowWindow(frameWindow, SW_HIDE);
}

}  // namespace
