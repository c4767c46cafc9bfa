// The frames' tool bar and status bar in a program started with the main
// object's default start-up flags (the bar probe, a separate process),
// driven by window messages from here: both bars, a button enabled as its
// menu item is, a click that reaches the command, the status text, the
// page between the bars, and the bar state (docked or floating) across a
// restart.  Vxpilot's
// frame and the small programs' frame; pictures of the frames land in
// frame_bars/ of the test's output folder.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "framework/core/registry_tree.h"
#include "framework/core/system_services.h"
#include "framework/dialogs/program_frame_win32.h"
#include "wizard/core/tests/process_windows.h"
#include "wizard/core/tests/screen_picture.h"

// Named: the folder's tests share unity sources.
namespace frame_bars_test {

constexpr DWORD kTimeoutMs = 30000;
constexpr const char* kProbeKey = "Software\\Kesa\\KesaBarProbe";
constexpr UINT kViewId = 0xE900;
constexpr int32_t kOpen = 57601, kLock = 57602, kSave = 57603;

std::string ProbePath() {
  char folder[1024];
  QsaGetProgramFolder(folder);
  return std::string(folder) + "\\bar_probe.exe";
}

// True once the condition holds, false when it did not within the time-out.
bool WaitUntil(const std::function<bool()>& condition) {
  const DWORD start = GetTickCount();
  while (!condition()) {
    if (GetTickCount() - start > kTimeoutMs) return false;
    Sleep(20);
  }
  return true;
}

RECT ScreenRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

bool Overlap(const RECT& a, const RECT& b) {
  RECT common{};
  return IntersectRect(&common, &a, &b) != FALSE;
}

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

std::string StatusTextOf(HWND bar) {
  char text[128] = {};
  SendMessageA(bar, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  return text;
}

// A running probe and its windows.
class Probe {
 public:
  explicit Probe(const std::string& arguments) {
    std::string line = "\"" + ProbePath() + "\"" + arguments;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
      startError_ = GetLastError();
      return;
    }
    CloseHandle(started.hThread);
    process_ = started.hProcess;
    id_ = started.dwProcessId;
    WaitForInputIdle(process_, kTimeoutMs);
    WaitUntil([this] { return Page() != nullptr; });
  }
  ~Probe() {
    if (!process_) return;
    if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) TerminateProcess(process_, 1);
    CloseHandle(process_);
  }

  // Why no page is shown, for a start that failed.
  std::string StartFailure() const {
    if (!process_) return "; the process was not created, error " + std::to_string(startError_);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process_, &code);
    if (code != STILL_ACTIVE) return "; the probe ended with " + std::to_string(code);
    return Frame() ? "; its frame shows no page" : "; no frame is shown";
  }

  HWND Frame() const { return TopWindow(appframe::FrameWindow::kClassName); }
  // The small window of a floating tool bar, null while the bar is docked
  // or hidden.
  HWND Floater() const { return TopWindow("KesaFloatingBar"); }
  HWND ToolBar() const {
    HWND holder = Floater() ? Floater() : Frame();
    return holder ? GetDlgItem(holder, kQsaToolBarId) : nullptr;
  }
  HWND StatusBar() const { return Frame() ? GetDlgItem(Frame(), kQsaStatusBarId) : nullptr; }
  HWND View() const { return Frame() ? GetDlgItem(Frame(), kViewId) : nullptr; }
  HWND Page() const { return View() ? GetWindow(View(), GW_CHILD) : nullptr; }

  // The rectangle of a button in the tool bar's client coordinates, read
  // through memory of the probe's own.
  RECT ButtonRect(int32_t command) const {
    RECT rect{};
    HWND bar = ToolBar();
    const LRESULT index = SendMessageA(bar, TB_COMMANDTOINDEX, WPARAM(command), 0);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, id_);
    void* remote = process ? VirtualAllocEx(process, nullptr, sizeof rect, MEM_COMMIT, PAGE_READWRITE) : nullptr;
    if (remote && SendMessageA(bar, TB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(remote)))
      ReadProcessMemory(process, remote, &rect, sizeof rect, nullptr);
    if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    if (process) CloseHandle(process);
    return rect;
  }
  // Presses and releases the left button over the tool bar button.
  void Click(int32_t command) const {
    const RECT button = ButtonRect(command);
    const LPARAM at = MAKELPARAM((button.left + button.right) / 2, (button.top + button.bottom) / 2);
    SendMessageA(ToolBar(), WM_MOUSEMOVE, 0, at);
    SendMessageA(ToolBar(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(ToolBar(), WM_LBUTTONUP, 0, at);
  }
  // A menu item chosen, as the menu sends it.
  void Choose(int32_t command) const { SendMessageA(Frame(), WM_COMMAND, MAKEWPARAM(command, 0), 0); }
  bool ButtonEnabled(int32_t command) const { return SendMessageA(ToolBar(), TB_ISBUTTONENABLED, WPARAM(command), 0) != 0; }

  // Closes the frame as its close box does; the exit code.
  DWORD Quit() const {
    PostMessageA(Frame(), WM_SYSCOMMAND, SC_CLOSE, 0);
    if (WaitForSingleObject(process_, kTimeoutMs) != WAIT_OBJECT_0) return STILL_ACTIVE;
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process_, &code);
    return code;
  }

 private:
  HWND TopWindow(const char* className) const {
    return process_ ? wizard_test::ShownWindow({id_, className, nullptr, nullptr}) : nullptr;
  }

  HANDLE process_ = nullptr;
  DWORD id_ = 0;
  DWORD startError_ = 0;
};

// A picture of the probe's frame as frame_bars/NAME.jpg, and of its
// floating tool bar, if any, as frame_bars/NAME_bar.jpg.
void Picture(const Probe& probe, const std::string& name) {
  const std::string folder = std::string(TEST_OUTPUT_DIR) + "/frame_bars";
  std::filesystem::create_directories(folder);
  wizard_test::SaveScreenPicture(probe.Frame(), folder + "/" + name + ".jpg");
  if (probe.Floater()) wizard_test::SaveScreenPicture(probe.Floater(), folder + "/" + name + "_bar.jpg");
}

std::string FrameName(const char* arguments) { return *arguments ? "small_frame" : "vxpilot_frame"; }

// The page sits whole in the view, and neither bar covers any of it.
void ExpectPageBetweenTheBars(const Probe& probe, const char* frame) {
  RECT page = ScreenRect(probe.Page()), view = ScreenRect(probe.View()), client{};
  GetClientRect(probe.Frame(), &client);
  MapWindowPoints(probe.Frame(), nullptr, reinterpret_cast<POINT*>(&client), 2);
  EXPECT_TRUE(EqualRect(&page, &view)) << frame << ": the frame is fitted to the page";
  EXPECT_TRUE(Inside(page, client)) << frame;
  for (HWND bar : {probe.ToolBar(), probe.StatusBar()}) {
    if (IsWindowVisible(bar)) {
      EXPECT_FALSE(Overlap(ScreenRect(bar), page)) << frame;
    }
  }
}

// Drags the tool bar by a spot beside its buttons and lets it go at the
// screen point.
void DragToolBar(const Probe& probe, POINT to) {
  HWND bar = probe.ToolBar();
  RECT client{};
  GetClientRect(bar, &client);
  ScreenToClient(bar, &to);
  SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.right - 4, client.bottom / 2));
  SendMessageA(bar, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
}

class FrameBars : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { QsaDeleteRegistryKey(HKEY_CURRENT_USER, kProbeKey); }
  void TearDown() override { QsaDeleteRegistryKey(HKEY_CURRENT_USER, kProbeKey); }
};

TEST_P(FrameBars, DefaultFlagsGiveBothBarsWhoseButtonsAreMenuCommands) {
  Probe probe(GetParam());
  ASSERT_NE(probe.Page(), nullptr) << "the probe did not start" << probe.StartFailure();
  ASSERT_TRUE(IsWindowVisible(probe.ToolBar()));
  ASSERT_TRUE(IsWindowVisible(probe.StatusBar()));
  ExpectPageBetweenTheBars(probe, GetParam());
  Picture(probe, FrameName(GetParam()) + "_started");

  // Save follows its menu item: greyed while saving is locked.
  EXPECT_TRUE(probe.ButtonEnabled(kSave));
  probe.Choose(kLock);
  EXPECT_EQ(StatusTextOf(probe.StatusBar()), "Command 57602");
  EXPECT_FALSE(probe.ButtonEnabled(kSave));
  Picture(probe, FrameName(GetParam()) + "_saving_locked");
  EXPECT_TRUE(probe.ButtonEnabled(kOpen));
  probe.Click(kSave);
  EXPECT_EQ(StatusTextOf(probe.StatusBar()), "Command 57602") << "a greyed button sends nothing";
  probe.Choose(kLock);
  EXPECT_TRUE(probe.ButtonEnabled(kSave));
  for (int32_t command : {kSave, kOpen}) {
    probe.Click(command);
    EXPECT_EQ(StatusTextOf(probe.StatusBar()), "Command " + std::to_string(command)) << "the click reaches the command";
  }
  EXPECT_EQ(probe.Quit(), 0u);
}

TEST_P(FrameBars, BarStateSurvivesARestart) {
  {
    Probe probe(GetParam());
    ASSERT_NE(probe.Page(), nullptr) << "the probe did not start" << probe.StartFailure();
    // The status bar hidden, the tool bar dragged by a spot beside its
    // buttons to the frame's left side.
    SendMessageA(probe.Frame(), WM_COMMAND, kQsaCmdToggleStatusBar, 0);
    EXPECT_FALSE(IsWindowVisible(probe.StatusBar()));
    POINT leftSide{4, 80};
    ClientToScreen(probe.Frame(), &leftSide);
    DragToolBar(probe, leftSide);
    ExpectPageBetweenTheBars(probe, GetParam());
    Picture(probe, FrameName(GetParam()) + "_docked_left");
    EXPECT_EQ(probe.Quit(), 0u);
  }
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, (std::string(kProbeKey) + "\\Framework\\WindowBarState").c_str(), 0,
                          KEY_READ, &key),
            ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExA(key, "BarState", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  RegCloseKey(key);

  Probe probe(GetParam());
  ASSERT_NE(probe.Page(), nullptr) << "the probe did not start again" << probe.StartFailure();
  EXPECT_FALSE(IsWindowVisible(probe.StatusBar()));
  ASSERT_TRUE(IsWindowVisible(probe.ToolBar()));
  RECT client{}, bar = ScreenRect(probe.ToolBar());
  GetClientRect(probe.Frame(), &client);
  MapWindowPoints(probe.Frame(), nullptr, reinterpret_cast<POINT*>(&client), 2);
  EXPECT_EQ(bar.left, client.left) << "docked at the left side again";
  EXPECT_GT(bar.bottom - bar.top, bar.right - bar.left) << "standing upright";
  ExpectPageBetweenTheBars(probe, GetParam());
  Picture(probe, FrameName(GetParam()) + "_restarted");
  EXPECT_EQ(probe.Quit(), 0u);
}

TEST_P(FrameBars, AFloatingToolBarFloatsAgainAfterARestart) {
  POINT floatAt{};
  // Let go beside the frame's right edge, the bar floats there; started
  // again, the probe shows it floating there.
  for (bool restarted : {false, true}) {
    Probe probe(GetParam());
    ASSERT_NE(probe.Page(), nullptr) << "the probe did not start; restarted " << restarted << probe.StartFailure();
    if (!restarted) {
      const RECT frame = ScreenRect(probe.Frame());
      floatAt = POINT{frame.right + 24, frame.top + 40};
      DragToolBar(probe, floatAt);
    }
    ASSERT_NE(probe.Floater(), nullptr) << "shown floating; restarted " << restarted;
    const RECT floater = ScreenRect(probe.Floater());
    EXPECT_EQ(floater.left, floatAt.x);
    EXPECT_EQ(floater.top, floatAt.y);
    EXPECT_TRUE(IsWindowVisible(probe.StatusBar()));
    ExpectPageBetweenTheBars(probe, GetParam());
    const int32_t command = restarted ? kOpen : kSave;
    probe.Click(command);
    EXPECT_EQ(StatusTextOf(probe.StatusBar()), "Command " + std::to_string(command))
        << "a floating bar's click reaches the command";
    if (!restarted) Picture(probe, FrameName(GetParam()) + "_floating");
    EXPECT_EQ(probe.Quit(), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Frames, FrameBars, ::testing::Values("", " /small"),
                         [](const auto& info) { return std::string(*info.param ? "SmallProgramFrame" : "VxpilotFrame"); });

}  // namespace frame_bars_test

