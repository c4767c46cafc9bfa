#include "monitorcontrol/precal/found_state.h"

#include <algorithm>

#include "monitorcontrol/ddc/vcp_table.h"
#include "monitorcontrol/ddc/vesa_monitor.h"
#include "monitorcontrol/precal/calibration_process.h"
#include "monitorcontrol/precal/color_debug.h"

namespace {

// The controls the run sets on this monitor.
std::vector<int> ControlsTheRunSets(CCalibrationProcess* p) {
  std::vector<int> indexes;
  if (p->HasBrightness()) indexes.push_back(kVcpIndexBrightness);
  if (p->HasContrast()) indexes.push_back(kVcpIndexContrast);
  if (p->HasGains()) {
    indexes.insert(indexes.end(), {kVcpIndexRedGain, kVcpIndexGreenGain, kVcpIndexBlueGain});
  } else if (p->HasColorCurve()) {
    indexes.push_back(kVcpIndexColorCurveAdjust);
  }
  if (p->HasBiasControl()) indexes.insert(indexes.end(), {kVcpIndexRedBias, kVcpIndexGreenBias, kVcpIndexBlueBias});
  return indexes;
}

void TakeCurves(CMonitorData* data, FoundMonitorState* found) {
  found->curvesValid = data->HasValidCurves();
  for (int c = 0; c < 3; ++c) std::copy(data->Curve(c), data->Curve(c) + kLutCurvePoints, found->curves[c]);
}

void GiveCurvesBack(CVesaMonitorBase* monitor, const FoundMonitorState& found) {
  CMonitorData* data = monitor->Data();
  for (int c = 0; c < 3; ++c) std::copy(found.curves[c], found.curves[c] + kLutCurvePoints, data->Curve(c));
  data->SetCurvesValid(found.curvesValid);
  monitor->LoadLutIntoMonitor();
}

}  // namespace

FoundMonitorState TakeFoundState(CCalibrationProcess* p) {
  FoundMonitorState found;
  CVesaMonitorBase* monitor = p->Monitor();
  if (!monitor) return found;
  for (int index : ControlsTheRunSets(p)) {
    int16_t value = 0;
    if (monitor->GetPhotometryControl(index, &value)) found.controls.push_back({index, value});
  }
  int16_t preset = 0, maximum = 0;
  if (monitor->IsRunningDigitally() && monitor->GetVcpValue(kVcpColorPresetCode, &preset, &maximum))
    found.preset = preset;
  TakeCurves(monitor->Data(), &found);
  return found;
}

void GiveFoundStateBack(CCalibrationProcess* p, const FoundMonitorState& found) {
  CVesaMonitorBase* monitor = p->Monitor();
  if (!monitor) return;
  ColorDebugTrace("\nThe run stopped: the monitor gets back the controls it had before the run\n");
  for (const FoundControl& control : found.controls) monitor->SetPhotometryControl(control.index, control.value);
  int16_t preset = -1, maximum = 0;
  if (found.preset >= 0 && monitor->GetVcpValue(kVcpColorPresetCode, &preset, &maximum) && preset != found.preset)
    monitor->SetVcpValue(kVcpColorPresetCode, found.preset);
  GiveCurvesBack(monitor, found);
}
