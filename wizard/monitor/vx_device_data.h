#pragma once
// The profiling data of the wizards that measure with an instrument
// directly: 0 for a monitor (and the printer wizards), 1 for a projector.
#include <cstdint>

#include "wizard/core/vx_profiling_data.h"

enum : int32_t { kVxMonitorKind = 0, kVxProjectorKind = 1 };

class TVxDeviceData : public TVxProfilingData {
 public:
  using TVxProfilingData::TVxProfilingData;
  int32_t kind = kVxMonitorKind;
};
