/*
 * Takes one ambient reading from the instrument as a chain in which each step runs only if the one
 * before succeeded, and stores it once all have.
 */
#include "wizard/monitor/vx_ambient_light.h"

#include "colorlib/spaces/color_space_codes.h"
#include "wizard/core/vx_tarvik_device.h"
#include "wizard/monitor/vx_monitor_wizard_data.h"

QsaStatus VxMeasureAmbient(TTarvikDevice* device, TVxMonitorWizardData* data, VxAmbientReading* reading) {
  if (!device || !data || !reading) return kQsaBadArgument;
  double xyz[3] = {}, yxy[3] = {};
  QsaStatus status = device->SetMeasurementMode(kModeSingleAmbientLight);
  if (status == kQsaOk) status = device->TriggerMeasurement();
  if (status == kQsaOk) status = device->GetColorValue(kQsaSigXYZ, xyz);
  if (status == kQsaOk) status = device->GetColorValue(kQsaSigYxy, yxy);
  if (status != kQsaOk) return status;
  reading->kelvin = VxColorTemperatureOfXYZ(xyz);
  // Yxy puts Y first, hence index 0.
  reading->illuminance = yxy[0];
  // Set past the last failure exit, so a failed reading leaves an earlier one in place.
  data->ambientMeasured = 1;
  data->ambientTemperature = reading->kelvin;
  data->ambientLuminance = reading->illuminance;
  return kQsaOk;
}
