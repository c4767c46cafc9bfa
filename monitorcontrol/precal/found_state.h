#pragma once
// What a calibration run found of the monitor before it changed anything,
// given back when the run stops or fails: the photometry controls the run
// may set, the colour preset and the curves of the monitor's own table.
#include <cstdint>
#include <vector>

#include "monitorcontrol/ddc/monitor_data.h"

class CCalibrationProcess;

struct FoundControl {
  int index;  // in the monitor's control table
  int16_t value;
};

struct FoundMonitorState {
  std::vector<FoundControl> controls;  // in the order they are given back
  int16_t preset = -1;                 // -1: not read
  bool curvesValid = false;
  double curves[3][kLutCurvePoints] = {};
};

// Reads what the run may change: brightness, contrast, the gains, the
// biases where the run scales them, the colour-curve control where the run
// sets it instead of the gains, the colour preset and the table's curves.
FoundMonitorState TakeFoundState(CCalibrationProcess* p);
// Sets it all back: the controls, then the colour preset (writing a gain
// may have left a factory preset for the user's), then the table.
void GiveFoundStateBack(CCalibrationProcess* p, const FoundMonitorState& found);
