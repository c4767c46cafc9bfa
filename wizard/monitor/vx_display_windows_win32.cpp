/*
 * Keeps the one shared set of display window functions, null until set.
 */
#include "wizard/monitor/vx_display_windows_win32.h"

namespace {
TVxDisplayWindows g_windows{};
}  // namespace

void VxSetDisplayWindows(const TVxDisplayWindows& windows) { g_windows = windows; }

const TVxDisplayWindows& VxDisplayWindows() { return g_windows; }
