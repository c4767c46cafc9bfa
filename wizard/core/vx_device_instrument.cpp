/*
 * Answers the main window's questions from the process's current device, fetched again at each
 * call because that object may be deleted and remade in between. The serial number alone comes
 * straight from the SDK. VxStartDeviceLayer loads the SDK before it publishes the static view;
 * VxStopDeviceLayer withdraws the view before the devices go.
 */
#include "wizard/core/vx_device_instrument.h"

#include "wizard/core/vx_current_device.h"
#include "wizard/core/vx_orvixio.h"
#include "wizard/core/vx_tarvik_device.h"

namespace {

TVxDeviceInstrumentView g_view;

}  // namespace

int TVxDeviceInstrumentView::IsConnected() {
  TTarvikDevice* device = VxGetCurrentDevice(true);
  return device ? device->IsConnected() : 0;
}

int32_t TVxDeviceInstrumentView::GetSerialNumber() {
  const int32_t serial = VxGetDeviceSerialNumber();
  // The SDK's -1 for no serial number becomes 0 here.
  return serial > 0 ? serial : 0;
}

int TVxDeviceInstrumentView::IsKeyPressed() {
  TTarvikDevice* device = VxGetCurrentDevice(true);
  return device ? device->IsKeyPressed() : 0;
}

int TVxDeviceInstrumentView::HasShortName(const char* name) {
  TTarvikDevice* device = VxGetCurrentDevice(true);
  return device ? device->HasShortName(name) : 0;
}

int TVxDeviceInstrumentView::IsDisplayLt() {
  TTarvikDevice* device = VxGetCurrentDevice(true);
  return device ? device->IsDisplayLt() : 0;
}

int TVxDeviceInstrumentView::IsOnTable() {
  TTarvikDevice* device = VxGetCurrentDevice(true);
  return device && device->HasId(kDeviceVxIO) ? 1 : 0;
}

void VxStartDeviceLayer() {
  VxLoadOrvixIO();
  VxSetCurrentInstrument(&g_view);
}

void VxStopDeviceLayer() {
  // A view set by other code stays in place.
  if (VxGetCurrentInstrument() == &g_view) VxSetCurrentInstrument(nullptr);
  VxReleaseCurrentDevices();
}
