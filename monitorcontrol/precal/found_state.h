#pragma once
// What a calibration run found of the monitor before it changed anything,
// given back when the run stops or fails, or when its host leaves a run
// that ended well before keeping it: the photometry controls the run may
// set, the colour preset, the curves the suite holds of the monitor's own
// table, and the monitor's record and DSDB file.
#include <cstdint>
#include <memory>
#include <vector>

#include "monitorcontrol/ddc/monitor_data.h"

class CCalibrationProcess;
class CVesaMonitorBase;

struct FoundControl {
  int index;  // in the monitor's control table
  int16_t value;
};

struct FoundMonitorState {
  std::vector<FoundControl> controls;  // in the order they are given back
  int16_t preset = -1;                 // -1: not read
  bool curvesValid = false;
  double curves[3][kLutCurvePoints] = {};
  // The monitor's record, and the bytes of its DSDB file (empty: none)
  // once taken before the run writes it.
  std::shared_ptr<const DsdbRecord> record;
  bool dsdbTaken = false;
  std::vector<uint8_t> dsdbFile;
};

// What giving back did: the controls the monitor took back and those it
// refused, its colour preset before the run and as it reports it
// afterwards (-1: not read), whether the suite held the monitor's table
// (the run starts from the identity then) and loaded it again, and, for a
// run that had ended, whether the monitor got the identity for the table
// the run loaded in place of one the suite did not hold.
struct GivenBackState {
  std::vector<FoundControl> setBack, refused;
  int16_t presetBefore = -1, presetAfter = -1;
  bool tableHeld = false, tableSetBack = false;
  bool afterEnd = false, identityLoaded = false;
};

// Reads what the run may change: brightness, contrast, the gains, the
// biases where the run scales them, the colour-curve control where the run
// sets it instead of the gains, the colour preset and the table's curves.
FoundMonitorState TakeFoundState(CCalibrationProcess* p);
// Sets it all back: the controls, then the colour preset (writing a gain
// may have left a factory preset for the user's), then the table where
// the suite held it.  A table the suite did not hold the run changed only
// once it had ended (it loads its own only then): after the end
// (afterEnd) such a monitor gets the identity, the table it came with,
// and its record and DSDB file are put back as the run found them.
GivenBackState GiveFoundStateBack(CCalibrationProcess* p, const FoundMonitorState& found, bool afterEnd);
// The monitor's DSDB file as it is, before the run writes it.
void TakeDsdbFile(CVesaMonitorBase* monitor, FoundMonitorState* found);
// The value found of the control at the index; false when none was read.
bool FoundValue(const FoundMonitorState& found, int index, int16_t* value);
