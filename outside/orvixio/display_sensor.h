#pragma once
#include <cstdint>

// The display colorimeter's view: the pixels painted on the screen under
// its sensor, turned into light by the video card's ramp and the virtual
// monitor.  The screen and the monitor are seams, so that tests can put a
// painted colour or another monitor behind them; the system's ones read
// the desktop (Windows) and the process's virtual monitor.
class ScreenSource {
 public:
  virtual ~ScreenSource() = default;
  // The mean colour (0..255 per channel) inside the rectangle (left, top,
  // width, height); false when the screen cannot be read.
  virtual bool ReadMean(const int rect[4], double rgb[3]) = 0;
  virtual void Size(int* width, int* height) = 0;
};

class MonitorSource {
 public:
  virtual ~MonitorSource() = default;
  // Y (cd/m2), x, y of the monitor showing rgb (0..1 per channel) through
  // the video card's ramp as it is now.
  virtual void Light(const double rgb[3], double yxy[3]) = 0;
};

ScreenSource& OrvixIOSystemScreen();
// The system's monitor: the virtual monitor of the process, fed with the
// video card's ramp whenever the ramp seam (QsaCurrentGammaRamps) can read
// one.
MonitorSource& OrvixIOSystemMonitor();

// The sensor rectangle (left, top, width, height) on a screen of the given
// size: the configured one, or one of the configured size centred.
void OrvixIOSensorRect(const int configured[4], int screenWidth, int screenHeight, int rect[4]);

// Absolute XYZ (cd/m2) of what the sensor sees; false when the screen
// cannot be read.
bool OrvixIOMeasureScreen(ScreenSource& screen, MonitorSource& monitor, const int configured[4], double xyz[3]);

// The video card's ramp of the first screen through the ramp seam (3 x
// 256 entries); false when there is none to read.
bool OrvixIOReadCardRamp(uint16_t ramp[768]);
