#pragma once
// Device contexts of the attached screens, for Win32 code.
#include <windows.h>

#include <cstdint>

#include "framework/platform/multi_screen_handler.h"

// A new device context for the screen; the caller deletes it.
HDC QsaGetScreenDC(int32_t screen);
