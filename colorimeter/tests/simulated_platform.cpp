/*
 * Serves the driver's serial and USB calls from simulated instruments kept in maps by port or
 * device number. Open turns a name into a number and the number into a handle, from which later
 * calls find the instrument again. Attempts and requests are recorded before they can fail, so
 * tests can count the failed ones too.
 */
#include "colorimeter/tests/simulated_platform.h"

#include <cstdio>
#include <cstring>

#include "outside/instrument/usb_report.h"

bool SimulatedSerialPorts::Open(const char* name, uintptr_t* handle) {
  openAttempts.push_back(name);
  int number = 0;
  if (sscanf(name, "COM%d", &number) != 1 || !lines_.count(number)) return false;
  *handle = uintptr_t(number);
  return true;
}

instrument::SerialLine* SimulatedSerialPorts::Line(uintptr_t handle) {
  auto it = lines_.find(int(handle));
  return it == lines_.end() ? nullptr : it->second;
}

bool SimulatedSerialPorts::Write(uintptr_t handle, const uint8_t* bytes, size_t length) {
  instrument::SerialLine* line = Line(handle);
  if (!line) return false;
  line->FromHost(bytes, length);
  return true;
}

bool SimulatedSerialPorts::Read(uintptr_t handle, uint8_t* bytes, size_t length, size_t* got) {
  *got = 0;
  instrument::SerialLine* line = Line(handle);
  // A count of 1 lets the length byte through and fails the body; -1 is not counted down, so it
  // sets no limit.
  if (!line || failReadsAfter == 0) return false;
  if (failReadsAfter > 0) --failReadsAfter;
  *got = line->ToHost(bytes, length);  // nothing waiting: the read times out at once
  return true;
}

bool SimulatedUsbDevices::Open(const char* name, uintptr_t* handle) {
  int number = -1;
  if (sscanf(name, "\\\\.\\VXSENS%d", &number) != 1) return false;
  opened.push_back(number);
  if (!devices_.count(number)) return false;
  *handle = uintptr_t(number + 1000);
  return true;
}

bool SimulatedUsbDevices::Control(uintptr_t handle, uint32_t code, const uint8_t* request, uint8_t* answer,
                                  uint32_t* error) {
  requests.emplace_back(request, request + kVxsUsbReportSize);
  auto it = devices_.find(int(handle) - 1000);
  // The null check must come before the dereference, since a silent device is stored as a null
  // pointer.
  if (code != kVxsUsbControlCode || it == devices_.end() || !it->second ||
      !instrument::ExchangeUsbReport(*it->second, request, answer)) {
    *error = 31;  // the device does not function
    return false;
  }
  *error = 0;
  return true;
}
