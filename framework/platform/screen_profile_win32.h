#pragma once
// The profile the system associates with a screen, as GetICMProfileA
// answers for a device context of it, and the first one its profile
// enumeration gives for a device context, for Win32 code.
#include <cstdint>
#include <string>

#include "framework/core/status.h"

struct HDC__;  // what a Win32 HDC points to

// Fills path (size bytes) with the first profile of screen index n in the
// framework's screen list: 0, or 21201 without a device context for the
// entry (outside the list) and the system's error when it has no profile
// or the path is longer than size; path is left as it was on failure.
QsaStatus QsaGetScreenProfile(int32_t screen, char* path, uint32_t size);
// The same for the desktop's device context.
QsaStatus QsaGetDesktopProfile(char* path, uint32_t size);
// The first colour profile (at most 260 characters) that the system's
// profile enumeration gives for the device context; empty without one.
std::string QsaFirstEnumeratedProfile(HDC__* dc);
