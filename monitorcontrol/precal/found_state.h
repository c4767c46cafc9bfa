#pragma once
// What a calibration run found of the monitor before it changed anything,
// given back when the run stops or fails, or when its host leaves a run
// that ended well before keeping it: the photometry controls the run may
// set, the colour preset, the monitor's own table (as read from it, or
// the curves the suite holds of it), and the monitor's record and DSDB
// file.  What a give-back could not set back stays as it was found for
// the runs after it, until a run is kept or another monitor selected.
#include <cstdint>
#include <memory>
#include <vector>

#include "monitorcontrol/ddc/monitor_controller.h"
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
  // The colour preset the run works in, read once it has set its starting
  // controls (writing a gain may leave a factory preset for the user's);
  // -1: not read.
  int16_t presetShown = -1;
  bool curvesValid = false;
  double curves[3][kLutCurvePoints] = {};
  // The monitor's own table as its route read it (false: it could not).
  bool tableRead = false;
  MonitorLutWords table = {};
  // The monitor's table is no longer the one found: a run loaded its own
  // (it does so only once it has succeeded) and nothing has set the found
  // one back since.
  bool tableChanged = false;
  // The monitor's record, and the bytes of its DSDB file (empty: none)
  // once taken before the run writes it.
  std::shared_ptr<const DsdbRecord> record;
  bool dsdbTaken = false;
  std::vector<uint8_t> dsdbFile;
};

// What giving back did: the controls that are back (the monitor took
// them back, or the run had left them as found) and those the monitor
// refused, each with its value before the run; those its user set in the
// monitor's menu while the run was held, kept with the values they set;
// the value each control then has as far as it is known (set back: as
// found; refused: the last value the monitor took; the user's: theirs);
// its colour preset before the run, the one its user chose in the menu
// while the run was held (kept: the one the give-back puts the monitor
// in; -1: none), and the one after the give-back (as read; where it
// cannot be read, the one it was written to through a route that selects
// it, else the one the run worked in; -1: not known); and, where the run
// had loaded its own table, whether the one found was known (read from
// the monitor or held by the suite) and is back, or, unknown, the
// identity was loaded in its place.
struct GivenBackState {
  std::vector<FoundControl> setBack, refused, usersOwn, left;
  int16_t presetBefore = -1, presetChosen = -1, presetAfter = -1;
  bool tableChanged = false, tableKnown = false, tableSetBack = false, identityLoaded = false;
  bool afterEnd = false;
  // Where the table is not back, the one the monitor is left with: as read
  // from it afterwards, else as its route knows it (tableLeftKnown false:
  // neither).
  bool tableLeftKnown = false;
  MonitorLutWords tableLeft = {};
};

// What a give-back could not set back (a sum; 0: everything is back).
// Where the table is not back, why: unknown, the monitor has the identity
// in its place (kNotBackTable alone); known, the monitor did not take it
// back (with kNotBackTableKnown); unknown, and the monitor did not take
// the identity either, so that it keeps the run's (with
// kNotBackTableKept).
enum : int {
  kNotBackControls = 1,
  kNotBackPreset = 2,
  kNotBackTable = 4,
  kNotBackTableKnown = 8,
  kNotBackTableKept = 16,
};
int NotGivenBack(const GivenBackState& given);
// The colour preset a give-back puts the monitor in: the one its user
// chose while the run was held, else the one before the run (-1: none).
int16_t PresetWanted(const GivenBackState& given);

// Reads what the run may change: brightness, contrast, the gains, the
// biases where the run scales them, the colour-curve control where the run
// sets it instead of the gains, the colour preset and the table.
FoundMonitorState TakeFoundState(CCalibrationProcess* p);
// Reads the colour preset the run works in, once it has set its starting
// controls: the one a give-back that cannot read it leaves the monitor in.
// Where it cannot be read, the one carried stays (where the monitor could
// not be read at the run's start, the one the last give-back left).
void TakePresetShown(CCalibrationProcess* p);
// What the run that starts gives back: the state a run held on the
// monitor found (the monitor still has that run's settings), else the
// monitor as it is now, except what the last give-back could not set back
// while the monitor is known to still show what that give-back left:
// that stays as it was found before.  The preset and the controls the
// monitor refused are carried while it shows the preset that give-back
// left it in, known, and every control at the value it then had (the ones
// refused at the run's); the table while it is read and shows the table
// that give-back left, unless that was the identity, which a reset shows
// too: one its user set since (a reset, or a table loaded), or one that
// cannot be read now, is the state found.  A monitor that answers none of
// the reads of what that give-back left (silent still), but shows no
// other value in those it answers, tells nothing of its user: the preset
// and controls that give-back meant to leave stay the ones found, and so
// does the preset it left, for this run to give back and tell again.
void TakeFoundStateForRun(CCalibrationProcess* p);
// What giving the run held back will not set back, as far as it is known
// before: the colour preset, where the monitor has left the one found for
// one its route cannot put it back into, and the table, where the run
// loaded its own over one neither read nor held (the identity takes its
// place).  The controls, and a table known, are taken as set back.
GivenBackState ForeseenGiveBack(CCalibrationProcess* p);
// Sets it all back: the controls the run changed, then the colour preset
// where it is not the one found (writing a gain may have left a factory
// preset for the user's), then, where a run loaded its own, the table
// found (the identity, the table a monitor comes with, where it is not
// known), and the record and DSDB file where a run wrote them.  After the
// run's end (a held run let go) each control and the preset are read
// first: one its user set in the monitor's menu meanwhile (neither the
// run's nor the one found) is theirs, kept, and nothing found is written
// over it; the preset they chose is the one the give-back leaves.
GivenBackState GiveFoundStateBack(CCalibrationProcess* p, const FoundMonitorState& found, bool afterEnd);
// The monitor's DSDB file as it is, before the run writes it.
void TakeDsdbFile(CVesaMonitorBase* monitor, FoundMonitorState* found);
// The value found of the control at the index; false when none was read.
bool FoundValue(const FoundMonitorState& found, int index, int16_t* value);
