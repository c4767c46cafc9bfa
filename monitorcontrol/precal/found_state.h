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
  // The colour preset the run works in once it has set its starting
  // controls (writing a gain may leave a factory preset for the user's), as
  // the monitor shows it (read, else as its route knows it); -1: not known.
  int16_t presetShown = -1;
  bool curvesValid = false;
  double curves[3][kLutCurvePoints] = {};
  // The monitor's own table as its route read it (false: it could not),
  // and whether the monitor had fallen silent by then (what the route knew
  // of the table stays: nothing set it through the route).
  bool tableRead = false;
  bool silentAtTable = false;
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

// What giving back did: the controls set back (the monitor shows the
// value found, and the run had changed it or the give-back wrote it) and
// those not known to show it (the monitor refused them, or did not
// answer), each with its value before the run; those its user set in the
// monitor's menu while the run was held, kept with the values they set;
// the value each control then shows as far as it is known (read after the
// give-back, else as its route knows it); its colour preset before the
// run, the one its user chose in the menu while the run was held (kept:
// the one the give-back puts the monitor in; -1: none), and the one the
// monitor shows after the give-back (read, else as its route knows it; -1:
// not known); and, where the run had loaded its own table, whether the
// one found was known (read from the monitor or held by the suite) and is
// back, or, unknown, the identity was loaded in its place.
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
// The colour preset the run works in, once it has set its starting
// controls, as the monitor shows it: read, else as its route knows it.
void TakePresetShown(CCalibrationProcess* p);
// What the run that starts gives back: the state a run held on the
// monitor found (the monitor still has that run's settings), else the
// monitor as it is now, except what the last give-back could not set back
// while the monitor still shows what that give-back left of it: that
// stays as it was found before.  Each control is carried while it shows
// the value that give-back left it at; the preset while the monitor shows
// the one it left (one it could not tell: a user's preset, where a gain
// may have taken it) and its user set no gain of their own (the gains are
// their preset's); the table while it is read and shows the table that
// give-back left, unless that was the identity, which a reset shows too.
// A control set, a preset chosen or a table set by its user since (reset,
// or loaded), or a table that cannot be read now while the rest answers,
// is the state found.  A monitor that does not answer tells nothing of its
// user: what that give-back meant to leave of what it does not answer
// stays found (the table too, other than the identity, where the monitor
// had fallen silent when its table was to be read), for this run to give
// back and tell again.
void TakeFoundStateForRun(CCalibrationProcess* p);
// Whether the state found holds every control the run sets and, where the
// monitor runs digitally, its colour preset: what the monitor did not tell
// as the run started (it fell silent a moment) could not be given back.
bool FoundWhole(CCalibrationProcess* p);
// What giving the run held back will not set back, as far as it is known
// before: the colour preset, where the monitor has left the one found for
// one its route cannot put it back into, and the table, where the run
// loaded its own over one neither read nor held (the identity takes its
// place).  The controls, and a table known, are taken as set back.
GivenBackState ForeseenGiveBack(CCalibrationProcess* p);
// Sets it all back: each control that does not show the value found,
// then the colour preset where it is not the one found (writing a gain may
// have left a factory preset for the user's), each read after it is
// written (else taken as its route knows it), then, where a run loaded its
// own, the table found (the identity, the table a monitor comes with,
// where it is not known), and the record and DSDB file where a run wrote
// them.  After the run's end (a held run let go) each control and the
// preset are read first: one its user set in the monitor's menu meanwhile
// (neither the run's nor the one found) is theirs, kept, and nothing found
// is written over it; the preset they chose is the one the give-back
// leaves.
GivenBackState GiveFoundStateBack(CCalibrationProcess* p, const FoundMonitorState& found, bool afterEnd);
// The monitor's DSDB file as it is, before the run writes it.
void TakeDsdbFile(CVesaMonitorBase* monitor, FoundMonitorState* found);
// The value found of the control at the index; false when none was read.
bool FoundValue(const FoundMonitorState& found, int index, int16_t* value);
// The value a give-back left the control at the index at, as far as it is
// known; false when it is not.
bool LeftValue(const GivenBackState& given, int index, int16_t* value);
