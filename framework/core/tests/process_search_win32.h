#pragma once
// The first process of the system that a test program looks for: its id,
// 0 when none of the processes running now is accepted.
#include <windows.h>

#include <tlhelp32.h>

#include <functional>

inline DWORD FirstProcess(const std::function<bool(const PROCESSENTRY32W&)>& wanted) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  DWORD found = 0;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry))
    if (wanted(entry)) found = entry.th32ProcessID;
  CloseHandle(snapshot);
  return found;
}
