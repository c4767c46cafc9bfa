/*
 * Gives builds outside Windows a VxDeviceBeep that does nothing.
 */
#include "wizard/core/vx_device_beep.h"

void VxDeviceBeep() {}
