#pragma once
// What a calibration run found of the monitor before it changed anything,
// given back when the run stops or fails: the photometry controls the run
// may set, the colour preset and the curves the suite holds of the
// monitor's own table.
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

// What giving back did: the controls the monitor took back and those it
// refused, its colour preset before the run and as it reports it
// afterwards (-1: not read), and whether the suite held the monitor's
// table (the run starts from the identity then) and loaded it again.
struct GivenBackState {
  std::vector<FoundControl> setBack, refused;
  int16_t presetBefore = -1, presetAfter = -1;
  bool tableHeld = false, tableSetBack = false;
};

// Reads what the run may change: brightness, contrast, the gains, the
// biases where the run scales them, the colour-curve control where the run
// sets it instead of the gains, the colour preset and the table's curves.
FoundMonitorState TakeFoundState(CCalibrationProcess* p);
// Sets it all back: the controls, then the colour preset (writing a gain
// may have left a factory preset for the user's), then the table where
// the suite held it.  A table the suite did not hold the run never
// changed: it loads its own only once it has succeeded.
GivenBackState GiveFoundStateBack(CCalibrationProcess* p, const FoundMonitorState& found);
// The value found of the control at the index; false when none was read.
bool FoundValue(const FoundMonitorState& found, int index, int16_t* value);
