#pragma once
// The chart's corners marked on a cropping page of the camera or scanner
// wizard from outside the program, as a user marks them: the picture
// found on the screen by its grey surround, each corner dragged with the
// mouse onto the chart's corner in it.
#include <windows.h>

#include <cstdint>

#include "wizard/core/tests/vxpilot_driver_win32.h"

namespace print_roads {

// The cropping dialog the page shows (null: none).
HWND CropDialog(HWND page);
// Drags the dialog's corners P0 (bottom-left), P1, P2, P3 (top-left) onto
// the picture points (column, row each) of a width x height picture.
bool MarkChartCorners(vxpilot_driver::Driver& road, HWND crop, int width, int height, const int32_t corners[8]);

}  // namespace print_roads
