/*
 * Lets a test set the controls and faults before a run and judge the run by the values left in the
 * map. The connection is ignored throughout, so all connections share one set of controls.
 */
#pragma once
// A digital monitor's controls held in a map: every VCP read answers the
// stored value (maximum 255), every write stores it.
#include <map>

#include "monitorcontrol/ddc/monitor_controller.h"

class FakeMonitorController : public CMonitorController {
 public:
  explicit FakeMonitorController(CVesaMonitorBase* owner) : CMonitorController(owner) {}
  const char* GetName() override { return "Fake Controller"; }
  bool IsDigital() override { return true; }
  bool CanAdjustBrightness() override { return true; }
  bool CanAdjustContrast() override { return true; }
  int16_t SetVcp(MonitorConnection, int code, int16_t value) override {
    values[code] = value;
    return kControllerOk;
  }
  // Reading a code that was never set answers 0 and also adds it to the map, which matters to a
  // test comparing the whole map.
  int16_t GetVcp(MonitorConnection, int code, int16_t* maximum, int16_t* current, int16_t* resultCode) override {
    *maximum = 255;
    *current = values[code];
    *resultCode = 0;
    return kControllerOk;
  }
  bool Open(MonitorConnection*, int) override { return !openFails; }
  bool CanLoadLut(MonitorConnection) override { return hardwareLut; }
  int GetLutDepth() override { return hardwareLut ? 10 : 0; }
  int GetLutChannels() override { return hardwareLut ? 3 : 0; }
  // The tables are dropped; only the number of writes is kept.
  bool WriteLut(const double[], const double[], const double[], int) override { return ++lutWrites, true; }
  std::map<int, int16_t> values;
  bool hardwareLut = false;
  bool openFails = false;
  int lutWrites = 0;
};
