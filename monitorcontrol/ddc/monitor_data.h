#pragma once
// The per-monitor record that a monitor keeps and saves: its video-card
// ramp, control table, colorimetry, EDID block, colour preset and the
// curves of its internal look-up table.
#include <cstdint>

#include "monitorcontrol/ddc/monitor_controller.h"
#include "monitorcontrol/ddc/vcp_table.h"
#include "monitorcontrol/precal/monitor_colorimetry.h"

constexpr int kRampSize = 256;
constexpr int kLutCurvePoints = 18;
constexpr int kEdidBufferSize = 256;

struct RgbLut {
  uint16_t red[kRampSize];
  uint16_t green[kRampSize];
  uint16_t blue[kRampSize];
};

struct DsdbRecord {
  RgbLut ramp;
  VcpControl controls[kVcpTableSize];
  MonitorColorimetry colorimetry;
  uint8_t edid[kEdidBufferSize];
  int16_t colorPreset;
};

class CMonitorData {
 public:
  CMonitorData() : record_() {}
  DsdbRecord* Record() { return &record_; }
  // The three curves of the monitor's internal look-up table.
  double* Curve(int channel) { return curves_[channel]; }
  bool HasValidCurves() const { return curvesValid_; }
  void SetCurvesValid(bool valid) { curvesValid_ = valid; }

 private:
  DsdbRecord record_;
  double curves_[3][kLutCurvePoints] = {};
  bool curvesValid_ = false;
};
