/*
 * Sounds the instrument's beep on Windows through the framework's QsaBeep.
 */
#include "wizard/core/vx_device_beep.h"

#include "framework/core/window_services.h"

void VxDeviceBeep() { QsaBeep(1); }
