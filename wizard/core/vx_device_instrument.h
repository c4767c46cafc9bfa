#pragma once
// The main wizard window's view of the instrument, answered by the
// process's current device (made when an instrument answers) and the
// SDK's serial number.
#include <cstdint>

#include "wizard/core/vx_current_instrument.h"

class TVxDeviceInstrumentView : public TVxInstrumentView {
 public:
  int IsConnected() override;
  // 0 while the SDK names no serial number.
  int32_t GetSerialNumber() override;
  int IsKeyPressed() override;
  int HasShortName(const char* name) override;
  int IsDisplayLt() override;
  int IsOnTable() override;
};

// At the program's start: loads the SDK and makes the current device the
// main window's instrument.
void VxStartDeviceLayer();
// At its end: no instrument any more, the current devices deleted.
void VxStopDeviceLayer();
