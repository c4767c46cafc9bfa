/*
 * Fills WindowsVersionInfo from GetVersionExA, offering the extended structure first and the basic
 * one if that is refused.
 */
#include <windows.h>

#include <cstring>

#include "monitorcontrol/precal/windows_version.h"

bool QueryWindowsVersion(WindowsVersionInfo* info) {
  OSVERSIONINFOEXA extended{};
  extended.dwOSVersionInfoSize = sizeof extended;
  if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&extended))) {
    // The size field tells the call which layout it gets; the basic layout is the start of the
    // extended one.
    extended.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&extended))) return false;
  }
  info->platform = extended.dwPlatformId;
  info->major = extended.dwMajorVersion;
  info->minor = extended.dwMinorVersion;
  std::memcpy(info->servicePack, extended.szCSDVersion, sizeof info->servicePack);
  info->servicePack[sizeof info->servicePack - 1] = 0;
  return true;
}
