#include "outside/orvixio/display_sensor.h"

#include "framework/platform/gamma_ramps.h"

void OrvixIOSensorRect(const int configured[4], int screenWidth, int screenHeight, int rect[4]) {
  rect[2] = configured[2];
  rect[3] = configured[3];
  rect[0] = configured[0] >= 0 ? configured[0] : (screenWidth - rect[2]) / 2;
  rect[1] = configured[1] >= 0 ? configured[1] : (screenHeight - rect[3]) / 2;
}

bool OrvixIOMeasureScreen(ScreenSource& screen, MonitorSource& monitor, const int configured[4], double xyz[3]) {
  int width = 0, height = 0, rect[4];
  screen.Size(&width, &height);
  OrvixIOSensorRect(configured, width, height, rect);
  double rgb[3];
  if (!screen.ReadMean(rect, rgb)) return false;
  for (double& v : rgb) v /= 255.0;
  double yxy[3];
  monitor.Light(rgb, yxy);
  // Absolute values: the colour library's conversion would cut X and Z at
  // 200, the top of its relative scale, and so tint every patch brighter
  // than that.
  const double y = yxy[2] > 0.01 ? yxy[2] : 0.01;
  xyz[0] = yxy[0] * yxy[1] / y;
  xyz[1] = yxy[0];
  xyz[2] = yxy[0] * (1 - yxy[1] - yxy[2]) / y;
  return true;
}

bool OrvixIOReadCardRamp(uint16_t ramp[768]) { return QsaCurrentGammaRamps().Read(0, ramp) == kQsaOk; }
