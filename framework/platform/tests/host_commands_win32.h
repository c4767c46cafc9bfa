#pragma once
// Windows tree's tests: what only the host does for a test under Wine.
// The host's path of a Windows path (Wine's own conversion), and shell
// scripts run on the host, with the test's rights (root in CI: mounting a
// small file system, marking a file unchangeable).
#include <windows.h>

#include <fstream>
#include <string>

#include "framework/core/tests/test_deadline.h"
#include "framework/platform/tests/temp_names.h"

namespace host_commands {

inline std::string HostPath(const std::string& path) {
  using Convert = char* (*)(const wchar_t*);
  auto convert = reinterpret_cast<Convert>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  wchar_t wide[MAX_PATH] = {};
  MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
  char* host = convert ? convert(wide) : nullptr;
  const std::string result = host ? host : "";
  if (host) HeapFree(GetProcessHeap(), 0, host);
  return result;
}

// The Windows path of a host path, through drive Z:.
inline std::string WindowsPath(std::string host) {
  for (char& c : host)
    if (c == '/') c = '\\';
  return "Z:" + host;
}

// Runs the shell script on the host and waits for it: in a test until its
// deadline, less half a minute for the test's own end; by hand at most a
// minute.  A host program's process handle does not tell its end: the
// script leaves a mark when it is done.
inline bool RunOnHost(const std::string& script) {
  const std::string file = temp_names::UniqueTempPath("host.sh"), mark = temp_names::UniqueTempPath("host.done");
  DeleteFileA(mark.c_str());
  // Binary: the host's shell takes no carriage returns.
  std::ofstream(file, std::ios::binary) << script << "\ntouch '" << HostPath(mark) << "'\n";
  std::string command = "/bin/sh " + HostPath(file);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  const DWORD end = GetTickCount() + DWORD(test_deadline::SecondsLeft(60, 30)) * 1000;
  bool done = false;
  while (!(done = GetFileAttributesA(mark.c_str()) != INVALID_FILE_ATTRIBUTES) && LONG(end - GetTickCount()) > 0)
    Sleep(20);
  DeleteFileA(file.c_str());
  DeleteFileA(mark.c_str());
  return done;
}

}  // namespace host_commands
