#pragma once
// The calls of "vmonitor.dll" (Windows tree): the virtual monitor behind
// the stand-in libraries, as its callers and tests reach it.  The library
// also exports "GetDeviceGammaRamp" and "SetDeviceGammaRamp", the system's
// calls as its video card answers them.
#include <cstdint>

extern "C" {
int VmGetCardInfo(int card, uint8_t* block);
int VmI2cDeviceIoControl(uint32_t port, uint32_t request, uint8_t* buffer, uint32_t* size);
// Switches a fault of the DDC/CI bus on (VirtualDdcFault as a number; 0
// switches it off): the next count operations it applies to (all when
// count < 0), from the call after the next `after` calls on.
void VmSetDdcFault(int fault, int count, int after);
int VmCreateEizoMonitor();
void* VmEnumEizoMonitors(int index);
int VmGetFixData(void* handle, int item, int* minimum, int* maximum, char* flag);
int VmGetDataFromMonitor(void* handle, int item, int* value);
int VmSetDataToMonitor(void* handle, int item, int value);
int VmGetArrayDataFromMonitor(void* handle, int item, uint8_t* buffer);
int VmSetArrayDataToMonitor(void* handle, int item, const int16_t* words);
// The monitor lives in real time until the manual clock is chosen.
void VmUseManualClock(int on);
void VmAdvanceClock(uint32_t milliseconds);
// Sets a control as the monitor's own buttons would (held to its range);
// 0 for a code the monitor lacks.
int VmSetVcp(int code, int value);
// Y (cd/m2), x, y of an RGB patch (0..1) shown now.
void VmMeasure(double r, double g, double b, double* yxy);
// Takes the monitor's kept settings from the file (a program that ran
// before kept them there); 1 when read.
int VmRestoreKeptSettings(const char* path);
void VmSetCardRamp(const uint16_t* red, const uint16_t* green, const uint16_t* blue);
void VmGetCardRamp(uint16_t* red, uint16_t* green, uint16_t* blue);
void VmEdid(uint8_t* block);
// Writes the monitor's EDID where the system keeps it for every monitor of
// the desktop; the number of monitors seeded.
int VmSeedRegistryEdid();
// Writes a block where the system keeps the EDID of the monitor with that
// device identifier (a simulated one too); 1 when written.
int VmSeedMonitorEdid(const char* deviceId, const uint8_t* edid);
}
