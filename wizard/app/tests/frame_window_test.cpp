// Vxpilot started as a process under Wine: without a stored place the
// frame opens at the screen's top-left corner with a client area of
// 1012 x 675 and cannot be maximised or resized; its place stored under
// "Window" when it closes (command 210 through its close command) is where
// the next start puts it; every way Windows ends the program ends it
// cleanly; the data folders exist after a start; the About box of the Help
// menu shows the program's picture.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "framework/core/registry_tree.h"
#include "framework/core/system_services.h"
#include "framework/core/tests/display_window_win32.h"
#include "wizard/core/tests/process_windows.h"
#include "wizard/core/tests/screen_picture.h"

namespace {

constexpr DWORD kTimeoutMs = 30000;
constexpr const char* kFrameworkKey = "Software\\Kesa\\Orvix Pilot\\Framework";

// The window once it is shown; null after the time-out.
HWND WaitForWindow(const wizard_test::WindowSearch& search) {
  HWND found = nullptr;
  for (DWORD start = GetTickCount(); !found && GetTickCount() - start < kTimeoutMs; Sleep(50))
    found = wizard_test::ShownWindow(search);
  return found;
}

class Vxpilot {
 public:
  Vxpilot() {
    char folder[1024];
    QsaGetProgramFolder(folder);
    std::string line = "\"" + std::string(folder) + "\\Vxpilot.exe\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder, &startup, &process_))
      CloseHandle(process_.hThread);
  }
  ~Vxpilot() {
    if (process_.hProcess && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT)
      TerminateProcess(process_.hProcess, 1);
    if (process_.hProcess) CloseHandle(process_.hProcess);
  }
  // The program's shown frame once it exists; null after the time-out.
  HWND Frame() { return WaitForWindow({process_.dwProcessId, "KesaFrameWindow", nullptr, nullptr}); }
  // True once the program waits for input with none pending (what it shows
  // is drawn); false after the time-out.
  bool Idle() { return WaitForInputIdle(process_.hProcess, kTimeoutMs) == 0; }
  // The exit code once the program ended; STILL_ACTIVE after the time-out.
  DWORD Exit() {
    WaitForSingleObject(process_.hProcess, kTimeoutMs);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
  }

 private:
  PROCESS_INFORMATION process_{};
};

// The shown top-level window of the frame's process with the title.
HWND FindWindowOf(HWND frame, const char* title) {
  DWORD process = 0;
  GetWindowThreadProcessId(frame, &process);
  return WaitForWindow({process, nullptr, title, nullptr});
}

// The box gone within the time-out.
bool Closes(HWND box) {
  for (DWORD start = GetTickCount(); IsWindow(box) && GetTickCount() - start < kTimeoutMs;) Sleep(50);
  return !IsWindow(box);
}

// A click of the left mouse button at a point of the window's client area.
void PostClick(HWND window, POINT at) {
  PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
}

std::string StoredWindow() {
  char text[128] = {};
  DWORD size = sizeof text - 1;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kFrameworkKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return "";
  RegQueryValueExA(key, "Window", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(key);
  return text;
}

}  // namespace

TEST(VxpilotFrame, DefaultPlaceFixedSizeAndTheAboutBox) {
  QsaDeleteRegistryKey(HKEY_CURRENT_USER, kFrameworkKey);
  char folder[1024];
  QsaGetProgramFolder(folder);
  const std::string edits = std::string(folder) + "\\Edits";
  RemoveDirectoryA(edits.c_str());
  Vxpilot program;
  HWND frame = program.Frame();
  ASSERT_NE(frame, nullptr);
  RECT outer{}, client{};
  GetWindowRect(frame, &outer);
  GetClientRect(frame, &client);
  EXPECT_EQ(outer.left, 0);
  EXPECT_EQ(outer.top, 0);
  EXPECT_EQ(client.right, 1012);
  EXPECT_EQ(client.bottom, 675);
  EXPECT_EQ(GetWindowLongA(frame, GWL_STYLE) & (WS_MAXIMIZEBOX | WS_THICKFRAME), 0);
  HMENU system = GetSystemMenu(frame, FALSE);
  EXPECT_EQ(GetMenuState(system, SC_MAXIMIZE, MF_BYCOMMAND), UINT(-1));
  EXPECT_EQ(GetMenuState(system, SC_SIZE, MF_BYCOMMAND), UINT(-1));
  SendMessageA(frame, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  EXPECT_FALSE(IsZoomed(frame));
  EXPECT_EQ(GetFileAttributesA(edits.c_str()) & FILE_ATTRIBUTE_DIRECTORY, DWORD(FILE_ATTRIBUTE_DIRECTORY));
  wizard_test::SaveScreenPicture(frame, std::string(TEST_OUTPUT_DIR) + "/vxpilot_main_window.jpg");

  // Every way a user closes the box closes it: the picture clicked, the OK
  // button clicked, Enter.
  enum Closing { kPicture, kOkButton, kEnter };
  for (Closing closing : {kPicture, kOkButton, kEnter}) {
    SCOPED_TRACE(closing);
    PostMessageA(frame, WM_COMMAND, 30103, 0);  // Help > About
    HWND about = FindWindowOf(frame, "About Orvix Pilot");
    ASSERT_NE(about, nullptr);
    ASSERT_TRUE(program.Idle()) << "Vxpilot idle with the About box drawn, within " << kTimeoutMs << " ms";
    RECT aboutClient{}, okRect{};
    GetClientRect(about, &aboutClient);
    EXPECT_EQ(aboutClient.right, 420 + 10) << "the picture and its margin";
    EXPECT_EQ(aboutClient.bottom, 260 + 10 + 60 + 24 + 5) << "the text and the button's row below";
    HWND ok = GetDlgItem(about, 4);
    ASSERT_NE(ok, nullptr);
    char text[32] = {};
    GetWindowTextA(ok, text, sizeof text);
    EXPECT_STREQ(text, "OK");
    EXPECT_TRUE(IsWindowVisible(ok));
    EXPECT_EQ(GetWindowLongA(ok, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    GetWindowRect(ok, &okRect);
    MapWindowPoints(nullptr, about, reinterpret_cast<POINT*>(&okRect), 2);
    EXPECT_GE(okRect.top, 260 + 5 + 60) << "below the text";
    EXPECT_LE(okRect.bottom, aboutClient.bottom);
    if (closing == kPicture) {
      wizard_test::SaveScreenPicture(about, std::string(TEST_OUTPUT_DIR) + "/vxpilot_about_box.jpg");
      PostClick(about, POINT{100, 100});
    } else if (closing == kOkButton) {
      PostClick(ok, POINT{10, 10});
    } else {
      PostMessageA(ok, WM_KEYDOWN, VK_RETURN, 0);
      PostMessageA(ok, WM_KEYUP, VK_RETURN, 0);
    }
    EXPECT_TRUE(Closes(about));
  }
  PostMessageA(frame, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(program.Exit(), 0u);
  // The main wizard window kept the wizard choice in the preferences.
  DWORD type = 0, size = sizeof type;
  EXPECT_EQ(RegGetValueA(HKEY_CURRENT_USER, "Software\\Kesa\\Orvix Pilot", "WizardEasyMode", RRF_RT_REG_DWORD,
                         nullptr, &type, &size),
            ERROR_SUCCESS);
}

TEST(VxpilotFrame, WindowPlaceSurvivesARestart) {
  QsaDeleteRegistryKey(HKEY_CURRENT_USER, kFrameworkKey);
  RECT placed{};
  {
    Vxpilot first;
    HWND frame = first.Frame();
    ASSERT_NE(frame, nullptr);
    RECT opened{};
    GetWindowRect(frame, &opened);
    MoveWindow(frame, 123, 77, opened.right - opened.left, opened.bottom - opened.top, TRUE);
    GetWindowRect(frame, &placed);
    EXPECT_EQ(placed.left, 123);
    PostMessageA(frame, WM_SYSCOMMAND, SC_CLOSE, 0);  // command 210 to the main object
    EXPECT_EQ(first.Exit(), 0u);
  }
  char expected[64];
  std::snprintf(expected, sizeof expected, "%ld %ld %ld %ld", placed.left, placed.top, placed.right, placed.bottom);
  EXPECT_EQ(StoredWindow(), expected);

  Vxpilot second;
  HWND frame = second.Frame();
  ASSERT_NE(frame, nullptr);
  RECT again{};
  GetWindowRect(frame, &again);
  EXPECT_EQ(again.left, placed.left);
  EXPECT_EQ(again.top, placed.top);
  EXPECT_EQ(again.right, placed.right);
  EXPECT_EQ(again.bottom, placed.bottom);
  PostMessageA(frame, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(second.Exit(), 0u);
  QsaDeleteRegistryKey(HKEY_CURRENT_USER, kFrameworkKey);
}

// Every way Windows ends the program from outside, with nothing at stake:
// a plain WM_CLOSE (another program's: "End task", taskkill), the end of
// the session (the query, then the end, as Windows sends them) and its
// frame destroyed by another X client (Wine keeps a frame that shows
// nowhere).  Each ends Vxpilot by itself with exit code 0, its place kept
// as it closed; and the next start shows its own frame, not handing over
// to a process without one.
TEST(VxpilotFrame, EveryWayWindowsEndsItEndsItCleanly) {
  const struct {
    const char* way;
    void (*end)(HWND frame);
  } ways[] = {
      {"WM_CLOSE from another program", [](HWND frame) { PostMessageA(frame, WM_CLOSE, 0, 0); }},
      {"the session's end",
       [](HWND frame) {
         DWORD_PTR agreed = 0;
         SendMessageTimeoutA(frame, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, kTimeoutMs, &agreed);
         EXPECT_EQ(agreed, DWORD_PTR(TRUE)) << "nothing at stake";
         SendMessageTimeoutA(frame, WM_ENDSESSION, agreed, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, kTimeoutMs, &agreed);
       }},
      {"its frame destroyed from outside", [](HWND frame) { EXPECT_TRUE(test_display::DestroyFromOutside(frame)); }},
  };
  int shift = 0;
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    Vxpilot program;
    HWND frame = program.Frame();
    ASSERT_NE(frame, nullptr) << "a start after the one before ended shows its frame";
    ASSERT_TRUE(program.Idle());
    RECT placed{};
    GetWindowRect(frame, &placed);
    OffsetRect(&placed, 40 + 20 * shift++ - placed.left, 30 - placed.top);
    MoveWindow(frame, placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top, TRUE);
    w.end(frame);
    EXPECT_EQ(program.Exit(), 0u);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%ld %ld %ld %ld", placed.left, placed.top, placed.right, placed.bottom);
    EXPECT_EQ(StoredWindow(), expected) << "its place kept as it closed";
  }
  QsaDeleteRegistryKey(HKEY_CURRENT_USER, kFrameworkKey);
}
