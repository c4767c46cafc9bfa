// Vxpilot started as a process under Wine: the frame's rectangle stored
// under "Window" when it closes (command 210 through its close command)
// is where the next start puts the frame.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "framework/core/registry_tree.h"
#include "framework/core/system_services.h"

namespace {

constexpr DWORD kTimeoutMs = 30000;
constexpr const char* kFrameworkKey = "Software\\Kesa\\Orvix Pilot\\Framework";

struct Search {
  DWORD process;
  HWND found;
};

BOOL CALLBACK FindFrame(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  if (process != search->process || std::string(name) != "KesaFrameWindow" || !IsWindowVisible(window)) return TRUE;
  search->found = window;
  return FALSE;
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
  HWND Frame() {
    Search search{process_.dwProcessId, nullptr};
    for (DWORD start = GetTickCount(); !search.found && GetTickCount() - start < kTimeoutMs; Sleep(100))
      EnumWindows(FindFrame, reinterpret_cast<LPARAM>(&search));
    return search.found;
  }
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

TEST(VxpilotFrame, WindowRectangleSurvivesARestart) {
  QsaDeleteRegistryKey(HKEY_CURRENT_USER, kFrameworkKey);
  RECT placed{};
  {
    Vxpilot first;
    HWND frame = first.Frame();
    ASSERT_NE(frame, nullptr);
    MoveWindow(frame, 123, 77, 640, 480, TRUE);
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
