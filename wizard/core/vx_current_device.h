#pragma once
// The instrument behind the SDK: selecting the SDK's current device by
// serial number or by identity, and the process's one current device
// object (and one current table device) that the pages ask for each time
// instead of keeping it.  The objects belong to these records.
// User-interface thread only.
#include <cstdint>
#include <functional>

#include "framework/core/status.h"

class TTarvikDevice;
class TOrvixIODevice;

// The SDK's "SerialNumber" of its current device; -1 when it has none.
int32_t VxGetDeviceSerialNumber();
// The serial number of the spectrophotometer in the scanning table
// ("VxTVxSerialNumber"); -1 when the SDK names none.
int32_t VxGetTableSerialNumber();
// Whether the SDK's current device is the spectrophotometer in the
// scanning table (the start page's "measure with the scanning table").
bool VxIsTableInstrumentCurrent();
// Sets the SDK's "DeviceType"; true when a device of that type answers.
bool VxSelectDeviceType(const char* type);
// Walks "Orvix0" .. "Orvix255" until a type does not answer; true with the
// SDK on the first device whose serial number the test accepts.
bool VxFindNumberedDevice(const std::function<bool(int32_t serial)>& accepts);
// Makes the SDK device with this serial number current: the numbered
// types "Orvix0" .. "Orvix255" until one does not answer, then
// "OrvixDisplay".  20003 for a serial number below 1 (the SDK is not
// asked) and when no device has it.
QsaStatus VxSelectDeviceBySerial(int32_t serial);
// Makes an SDK device current that fits the identity; 0 when no device
// answers at all, for no identity and for an unknown one; 20304 when none
// fits (the device current before is selected again).
QsaStatus VxSelectDeviceById(const char* id);
// Whether the SDK's current device is the one of the identity.
bool VxIsCurrentSdkDevice(const char* id);
// The current device: kept while it is connected and the SDK's device type
// is unchanged, else deleted and, when create is set, made anew.
TTarvikDevice* VxGetCurrentDevice(bool create);
TOrvixIODevice* VxGetCurrentTableDevice(bool create);
// Deletes both current devices (at the program's end).
void VxReleaseCurrentDevices();
