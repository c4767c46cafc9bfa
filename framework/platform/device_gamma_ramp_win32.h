#pragma once
// The system's gamma-ramp calls on a device context, bound by name when
// first used so that every module of a process reaches the same ramps:
// from "gdi32.dll", or from the library that the environment variable
// QSA_GAMMA_RAMP_LIBRARY names, which then answers them (a display driver
// of its own, or a simulated display).  Only a plain file name is taken,
// looked up beside the program and in the system folder; any other value
// leaves the calls unbound.  An unbound call answers FALSE.
#include <windows.h>

BOOL QsaGetDeviceGammaRamp(HDC dc, void* ramp);
BOOL QsaSetDeviceGammaRamp(HDC dc, void* ramp);
