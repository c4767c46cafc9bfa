#pragma once
// What the screen shows under the display colorimeter's sensor: the mean
// colour (0..255 per channel) of the pixels in its rectangle (left, top,
// width, height; left and top -1: centred on the screen), read from the
// screen of the program the stand-in is loaded into.  False where no
// screen can be read.  beforeLook runs on the thread that reads the
// screen, just before it is read.
#include <functional>

bool OrvixScreenUnderSensor(const int sensor[4], double rgb[3], const std::function<void()>& beforeLook);
