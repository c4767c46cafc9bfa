#pragma once
// The Windows version as the monitor enumeration distinguishes it: 0 NT 4
// or older, 1 2000, 2 XP, 8 version 5.2, 9 5.3, 10 5.4 and later 5.x,
// 3 98, 4 98 SE, 5 95, 6 Win32s, 7 Me, 12 unknown (NT 6 and later, or the
// query failed).
#include <cstdint>

constexpr int32_t kWindowsVersionUnknown = 12;

struct WindowsVersionInfo {
  uint32_t platform;  // 0 Win32s, 1 Windows 9x, 2 NT
  uint32_t major;
  uint32_t minor;
  char servicePack[128];
};

int32_t WindowsVersionCodeOf(const WindowsVersionInfo& info);
// Asked once and kept; unknown (and asked again later) when the query fails.
int32_t GetWindowsVersionCode();
bool IsNtFamilyWindows();
// The operating system's answer; false when it gives none.
bool QueryWindowsVersion(WindowsVersionInfo* info);
