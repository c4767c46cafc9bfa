#pragma once
// The short beep of an instrument after a successful reading (a tenth of
// a second); silent outside Windows.
void VxDeviceBeep();
