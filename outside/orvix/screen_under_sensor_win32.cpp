// The Windows tree has no program that reads its screen through this
// stand-in: the sensor sees only the colours a test shows it.
#include "outside/orvix/screen_under_sensor.h"

bool OrvixScreenUnderSensor(const int*, double*, const std::function<void()>&) { return false; }
