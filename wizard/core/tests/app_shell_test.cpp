// The application shell, through the probe program started as separate
// processes: the single instance and its command-line hand-over, and the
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
  HANDLE first = StartProbe(" /first");
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(RecordsWhenThere(1).size(), 1u);
  HWND frame = reinterpret_cast<HWND>(static_cast<uintptr_t>(section_->frameWindow));
  ASSERT_TRUE(IsWindow(frame));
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

TEST_F(AppShell, StoredWindowIsUsedOnlyWhenItIsAFrameOfTheProgram) {
  // A window of another class, and one of the frame class in another program.
  for (const char* className : {"ProbeForeignWindow", "KesaFrameWindow"}) {
    HWND window = MakeCountingWindow(className);
    ASSERT_NE(window, nullptr);
    gHandOverMessages = 0;
    section_->instanceFlag = 1;
    section_->frameWindow = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
    EXPECT_EQ(WaitForExit(StartProbe(" forged.txt /quit")), 0u) << className;
    EXPECT_EQ(gHandOverMessages, 0) << className;
    EXPECT_TRUE(ReadRecords().empty()) << className;
    DestroyWindow(window);
    UnregisterClassA(className, GetModuleHandleA(nullptr));
  }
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
