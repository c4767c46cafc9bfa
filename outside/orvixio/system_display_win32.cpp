// The desktop under the display sensor, read back with GDI, and the
// process's virtual monitor in "vmonitor.dll".
#include <windows.h>

#include "outside/orvixio/display_sensor.h"
#include "outside/virtualmonitor/vmonitor_api.h"

namespace {

// Copies the rectangle of the screen into a 32-bit bitmap and averages it.
class DesktopScreen : public ScreenSource {
 public:
  bool ReadMean(const int rect[4], double rgb[3]) override {
    HDC screen = GetDC(nullptr);
    if (!screen) return false;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = rect[2];
    // A negative height asks for a top-down bitmap. With 32 bits per pixel the rows need no
    // padding, so Average can walk the pixels as one run.
    info.bmiHeader.biHeight = -rect[3];
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Any of the three may be missing; the clean-up below tests each handle, so what was created
    // is released in that case too.
    bool ok = memory && bitmap && bits;
    if (ok) {
      HGDIOBJ old = SelectObject(memory, bitmap);
      ok = BitBlt(memory, 0, 0, rect[2], rect[3], screen, rect[0], rect[1], SRCCOPY) != FALSE;
      if (ok) Average(static_cast<const uint8_t*>(bits), rect[2] * rect[3], rgb);
      // The bitmap has to leave the memory context before DeleteObject, which fails on a bitmap
      // still selected.
      SelectObject(memory, old);
    }
    if (bitmap) DeleteObject(bitmap);
    if (memory) DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return ok;
  }
  void Size(int* width, int* height) override {
    *width = GetSystemMetrics(SM_CXSCREEN);
    *height = GetSystemMetrics(SM_CYSCREEN);
  }

 private:
  static void Average(const uint8_t* bgra, int pixels, double rgb[3]) {
    double sum[3] = {0, 0, 0};
    // A pixel is stored as blue, green, red and an unused byte, so 2 - k finds channel k: red, k =
    // 0, is byte 2. The means stay on the scale 0 to 255, and pixels must not be 0.
    for (int i = 0; i < pixels; ++i)
      for (int k = 0; k < 3; ++k) sum[k] += bgra[4 * i + 2 - k];
    for (int k = 0; k < 3; ++k) rgb[k] = sum[k] / pixels;
  }
};

class SharedVirtualMonitor : public MonitorSource {
 public:
  void Light(const double rgb[3], double yxy[3]) override {
    uint16_t ramp[768];
    // The monitor lives in the DLL and is shared by its callers in the process, so the current
    // ramp is handed over before each measurement; after a failed read the last one stays.
    if (OrvixIOReadCardRamp(ramp)) VmSetCardRamp(ramp, ramp + 256, ramp + 512);
    VmMeasure(rgb[0], rgb[1], rgb[2], yxy);
  }
};

}  // namespace

ScreenSource& OrvixIOSystemScreen() {
  static DesktopScreen screen;
  return screen;
}

MonitorSource& OrvixIOSystemMonitor() {
  static SharedVirtualMonitor monitor;
  return monitor;
}
