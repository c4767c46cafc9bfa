// The application shell, through the probe program started as separate
// processes: the single instance and its command-line hand-over (never to
// an instance without a frame that shows), the end of the session, and the
// settings trees across a quit and the next start.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "framework/core/instance_section.h"
#include "framework/core/kesa_app.h"
#include "framework/core/registry_tree.h"
#include "framework/core/system_services.h"
#include "framework/core/tests/display_window_win32.h"

namespace {

constexpr DWORD kTimeoutMs = 30000;
constexpr const char* kProbeKey = "Software\\Kesa\\KesaShellProbe";

std::string ProbePath() {
  char folder[1024];
  QsaGetProgramFolder(folder);
  return std::string(folder) + "\\shell_probe.exe";
}

std::string RecordPath() {
  char folder[256];
  QsaGetTempPath(folder);
  return std::string(folder) + "shell_probe_record.txt";
}

std::vector<std::string> ReadRecords() {
  std::vector<std::string> lines;
  std::ifstream file(RecordPath(), std::ios::binary);
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// Waits for the process while this thread's windows get their messages;
// the exit code, or STILL_ACTIVE after the time-out.
DWORD WaitForExit(HANDLE process) {
  DWORD start = GetTickCount();
  while (GetTickCount() - start < kTimeoutMs) {
    DWORD woken = MsgWaitForMultipleObjects(1, &process, FALSE, 100, QS_ALLINPUT);
    if (woken == WAIT_OBJECT_0) break;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  }
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  return code;
}

// Windows of this process that count the hand-over messages they get.
int gHandOverMessages;
LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == QsaCommandLineMessage()) ++gHandOverMessages;
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND MakeCountingWindow(const char* className) {
  WNDCLASSA info{};
  info.lpfnWndProc = CountingProc;
  info.hInstance = GetModuleHandleA(nullptr);
  info.lpszClassName = className;
  // The frame class may be registered already by the frame layer.
  UnregisterClassA(className, info.hInstance);
  RegisterClassA(&info);
  return CreateWindowA(className, "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, info.hInstance, nullptr);
}

class AppShell : public ::testing::Test {
 protected:
  void SetUp() override {
    std::remove(RecordPath().c_str());
    SetEnvironmentVariableA("KESA_PROBE_RECORD", RecordPath().c_str());
    section_ = QsaOpenInstanceSection(ProbePath().c_str());
    ASSERT_NE(section_, nullptr);
    ClearSection();
  }
  void TearDown() override {
    // A probe that a failed test left running must not outlive it.
    for (HANDLE process : started_) {
      if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) TerminateProcess(process, 1);
      CloseHandle(process);
    }
    if (section_) ClearSection();
    QsaDeleteRegistryKey(HKEY_CURRENT_USER, kProbeKey);
    QsaDeleteRegistryKey(HKEY_LOCAL_MACHINE, kProbeKey);
    std::remove(RecordPath().c_str());
  }
  void ClearSection() {
    section_->instanceFlag = 0;
    section_->frameWindow = 0;
  }

  // Starts the probe with the text after its quoted path; the whole
  // command line in commandLine.
  HANDLE StartProbe(const std::string& arguments, std::string* commandLine = nullptr) {
    std::string line = "\"" + ProbePath() + "\"" + arguments;
    if (commandLine) *commandLine = line;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
      return nullptr;
    CloseHandle(process.hThread);
    HANDLE kept = nullptr;
    DuplicateHandle(GetCurrentProcess(), process.hProcess, GetCurrentProcess(), &kept, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    started_.push_back(kept);
    return process.hProcess;
  }

  // The first instance, once it runs (it recorded its command line), and
  // its frame as the section names it (null when it does not run).
  HANDLE StartFirst(HWND* frame) {
    HANDLE first = StartProbe(" /first");
    const bool runs = first && RecordsWhenThere(1).size() == 1;
    *frame = runs ? reinterpret_cast<HWND>(static_cast<uintptr_t>(section_->frameWindow)) : nullptr;
    return first;
  }

  // The records once there are at least count of them (or the time-out).
  std::vector<std::string> RecordsWhenThere(size_t count) {
    DWORD start = GetTickCount();
    std::vector<std::string> records = ReadRecords();
    while (records.size() < count && GetTickCount() - start < kTimeoutMs) {
      Sleep(100);
      records = ReadRecords();
    }
    return records;
  }

  QsaInstanceSection* section_ = nullptr;
  std::vector<HANDLE> started_;
};

TEST_F(AppShell, SecondInstanceHandsItsCommandLineToTheFirst) {
  HANDLE first = StartProbe(" /first");
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(RecordsWhenThere(1).size(), 1u);

  std::string handed;
  HANDLE second = StartProbe(" \"some file.txt\" /quit", &handed);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(WaitForExit(second), 0u);
  // The first instance takes the line, and its /quit ends it.
  EXPECT_EQ(WaitForExit(first), 0u);
  // The second instance opened nothing of its own: it made no main object.
  std::vector<std::string> records = ReadRecords();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1], handed);
  EXPECT_EQ(section_->instanceFlag, 0) << "the ended instance leaves the section free";
}

TEST_F(AppShell, CommandLineOf4096CharactersArrivesAsItsFirst4095AndRestoresTheFirst) {
  HWND frame = nullptr;
  HANDLE first = StartFirst(&frame);
  ASSERT_TRUE(first && IsWindow(frame));
  ShowWindow(frame, SW_SHOWMINIMIZED);
  ASSERT_TRUE(IsIconic(frame));

  std::string prefix = "\"" + ProbePath() + "\" ";
  std::string handed;
  HANDLE second = StartProbe(" " + std::string(4096 - prefix.size(), 'x'), &handed);
  ASSERT_EQ(handed.size(), 4096u);
  EXPECT_EQ(WaitForExit(second), 0u);
  std::vector<std::string> records = RecordsWhenThere(2);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1], handed.substr(0, 4095));
  EXPECT_FALSE(IsIconic(frame)) << "the hand-over restores a minimised first instance";

  EXPECT_EQ(WaitForExit(StartProbe(" /quit")), 0u);
  EXPECT_EQ(WaitForExit(first), 0u);
}

// The section names a window that is no frame of the program, or one that
// is gone (its process lost its frame): no hand-over goes there, and the
// start runs as the instance itself, which the next start finds.
TEST_F(AppShell, AStartHandsOverOnlyToAFrameOfTheProgramAndElseRunsItself) {
  const struct {
    const char* what;
    const char* className;
    bool gone;
  } windows[] = {
      {"a window of another class", "ProbeForeignWindow", false},
      {"a frame of another program", "KesaFrameWindow", false},
      {"a frame that is gone", "KesaFrameWindow", true},
  };
  for (const auto& stored : windows) {
    SCOPED_TRACE(stored.what);
    std::remove(RecordPath().c_str());
    HWND window = MakeCountingWindow(stored.className);
    ASSERT_NE(window, nullptr);
    if (stored.gone) DestroyWindow(window);
    gHandOverMessages = 0;
    section_->instanceFlag = 1;
    section_->frameWindow = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
    std::string line;
    EXPECT_EQ(WaitForExit(StartProbe(" forged.txt /quit", &line)), 0u);
    EXPECT_EQ(gHandOverMessages, 0);
    EXPECT_EQ(ReadRecords(), std::vector<std::string>{line}) << "the start ran as the instance";
    EXPECT_EQ(section_->instanceFlag, 0) << "and left the section free as it ended";
    if (!stored.gone) DestroyWindow(window);
    UnregisterClassA(stored.className, GetModuleHandleA(nullptr));
  }
}

// A first instance whose frame another X client destroyed (Wine keeps the
// frame, which shows nowhere) ends by itself, and the next start runs
// rather than hand its command line to a process nobody sees.
TEST_F(AppShell, AnInstanceWhoseFrameShowsNowhereEndsAndTheNextStartRuns) {
  HWND frame = nullptr;
  HANDLE first = StartFirst(&frame);
  ASSERT_TRUE(first && IsWindow(frame));
  ASSERT_TRUE(test_display::DestroyFromOutside(frame));
  EXPECT_EQ(WaitForExit(first), 0u);
  std::string line;
  EXPECT_EQ(WaitForExit(StartProbe(" /quit", &line)), 0u);
  const std::vector<std::string> records = ReadRecords();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1], line);
}

// The end of the session, as Windows sends it to the frame: the program
// agrees (it holds no work) and, once the session ends, shuts down there
// and then, its settings written, before the system ends the process.
TEST_F(AppShell, TheSessionsEndShutsTheProgramDownBeforeItEnds) {
  const std::string frameworkKey = std::string(kProbeKey) + "\\Framework";
  HWND frame = nullptr;
  HANDLE first = StartFirst(&frame);
  ASSERT_TRUE(first && IsWindow(frame));
  QsaDeleteRegistryKey(HKEY_CURRENT_USER, kProbeKey);
  DWORD_PTR agreed = 0;
  ASSERT_TRUE(SendMessageTimeoutA(frame, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, kTimeoutMs,
                                  &agreed));
  EXPECT_EQ(agreed, DWORD_PTR(TRUE));
  DWORD_PTR ignored = 0;
  SendMessageTimeoutA(frame, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, kTimeoutMs, &ignored);
  EXPECT_EQ(WaitForExit(first), 0u);
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, frameworkKey.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS)
      << "the settings written as the program shut down";
  if (key) RegCloseKey(key);
}

TEST(InstanceSection, HandedCommandLineIsBoundedText) {
  static QsaInstanceSection section;
  std::memset(section.commandLine, 'a', sizeof section.commandLine);
  EXPECT_EQ(QsaTakeHandedCommandLine(&section), std::string(4095, 'a'));
  QsaStoreHandedCommandLine(&section, std::string(5000, 'b').c_str());
  EXPECT_EQ(QsaTakeHandedCommandLine(&section), std::string(4095, 'b'));
  QsaStoreHandedCommandLine(&section, "short");
  EXPECT_EQ(QsaTakeHandedCommandLine(&section), "short");
  EXPECT_EQ(QsaInstanceSectionName("C:\\Kesa\\Vxpilot.exe"), QsaInstanceSectionName("c:/kesa/VXPILOT.EXE"));
  EXPECT_NE(QsaInstanceSectionName("C:\\Kesa\\Vxpilot.exe"), QsaInstanceSectionName("C:\\Kesa\\Vxnudge.exe"));
}

TEST_F(AppShell, QuitWritesTheSettingsTreesThatTheNextStartReads) {
  EXPECT_EQ(WaitForExit(StartProbe(" /store")), 0u);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, (std::string(kProbeKey) + "\\Framework").c_str(), 0, KEY_READ, &key),
            ERROR_SUCCESS)
      << "the framework key outlives the rewrite of the program's user key";
  RegCloseKey(key);

  EXPECT_EQ(WaitForExit(StartProbe(" /report")), 0u);
  std::vector<std::string> records = ReadRecords();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[2], "user=7 machine=8 framework=9");
}

}  // namespace
