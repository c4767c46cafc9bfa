#pragma once
// The room light as the ambient light page measures it: the colour
// temperature and the illuminance, kept in the wizard's data.
#include <cstdint>

#include "framework/core/status.h"

class TTarvikDevice;
class TVxMonitorWizardData;

struct VxAmbientReading {
  int32_t kelvin = 0;        // correlated colour temperature
  double illuminance = 0.0;  // Y of the Yxy reading
};

// One single ambient light reading of the instrument; on success the data
// holds it (ambientMeasured, ambientTemperature, ambientLuminance).  The
// first failing status of the instrument; nothing changes then.
QsaStatus VxMeasureAmbient(TTarvikDevice* device, TVxMonitorWizardData* data, VxAmbientReading* reading);
