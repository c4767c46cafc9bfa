#include "monitorcontrol/precal/found_state.h"

#include <algorithm>
#include <cstdio>

#include "monitorcontrol/ddc/vcp_table.h"
#include "monitorcontrol/ddc/vesa_monitor.h"
#include "monitorcontrol/precal/calibration_process.h"
#include "monitorcontrol/precal/color_debug.h"
#include "monitorcontrol/precal/record_file.h"
#include "monitorcontrol/precal/vxtune_folders.h"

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

// The colour preset the monitor reports; -1 when it does not answer.
int16_t ReadPreset(CVesaMonitorBase* monitor) {
  int16_t preset = 0, maximum = 0;
  return monitor->GetVcpValue(kVcpColorPresetCode, &preset, &maximum) ? preset : -1;
}

// The colour preset the monitor shows: as it reports it, else as its route
// knows it (the one it last reported, or took since, where no gain it took
// since may have moved it); -1 where that is not known.
int16_t ShownPreset(CVesaMonitorBase* monitor) {
  int16_t preset = ReadPreset(monitor);
  if (preset < 0 && !monitor->ShownValue(kVcpColorPresetCode, &preset)) preset = -1;
  return preset;
}

// The value a control shows: as the monitor reports it, else as its route
// knows it; false where that is not known.
bool ShownControl(CVesaMonitorBase* monitor, int index, int16_t* value) {
  return monitor->GetPhotometryControl(index, value) || monitor->ShownValue(GetVcpCode(index), value);
}

void TakeTable(CVesaMonitorBase* monitor, FoundMonitorState* found) {
  CMonitorData* data = monitor->Data();
  found->curvesValid = data->HasValidCurves();
  for (int c = 0; c < 3; ++c) std::copy(data->Curve(c), data->Curve(c) + kLutCurvePoints, found->curves[c]);
  found->tableRead = monitor->ReadLutFromMonitor(&found->table);
}

// Whether a monitor whose table could not be read still answers: a
// control found, or else the preset, is read again.
bool StillAnswers(CVesaMonitorBase* monitor, const FoundMonitorState& found) {
  int16_t value = 0;
  if (!found.controls.empty()) return monitor->GetPhotometryControl(found.controls.front().index, &value);
  return found.preset >= 0 && ReadPreset(monitor) >= 0;
}

void CopyTable(const FoundMonitorState& from, FoundMonitorState* to) {
  to->curvesValid = from.curvesValid;
  std::copy(&from.curves[0][0], &from.curves[0][0] + 3 * kLutCurvePoints, &to->curves[0][0]);
  to->tableRead = from.tableRead;
  to->table = from.table;
}

// The curves the suite holds of the table, as found.
void PutCurvesBack(CMonitorData* data, const FoundMonitorState& found) {
  for (int c = 0; c < 3; ++c) std::copy(found.curves[c], found.curves[c] + kLutCurvePoints, data->Curve(c));
  data->SetCurvesValid(found.curvesValid);
}

// The identity table, in place of the one a run loaded into a monitor
// whose own could be neither read nor was held; true when the monitor
// took it.  The suite still holds no table of the monitor's own: one its
// user sets later is not taken for the identity.
bool LoadIdentityTable(CVesaMonitorBase* monitor) {
  CMonitorData* data = monitor->Data();
  for (int c = 0; c < 3; ++c)
    for (int k = 0; k < kLutCurvePoints; ++k) data->Curve(c)[k] = k;
  data->SetCurvesValid(true);
  const bool taken = monitor->LoadLutIntoMonitor();
  data->SetCurvesValid(false);
  return taken;
}

// The table a give-back that could not set the found one back leaves the
// monitor with: as read from it, else as its route knows it since the run
// began.
void TakeTableLeft(CVesaMonitorBase* monitor, GivenBackState* given) {
  MonitorLutWords* left = &given->tableLeft;
  given->tableLeftKnown = monitor->ReadLutFromMonitor(left) || monitor->LutKnown(left);
}

// The table found back in the monitor where a run loaded its own: as read
// from the monitor, else the curves the suite held of it, else the
// identity.  A table the monitor did not take back is back all the same
// where the one it shows (read, else as its route knows it) is the one
// read at the run's start: the run loaded the same again.
void GiveTableBack(CVesaMonitorBase* monitor, const FoundMonitorState& found, GivenBackState* given) {
  PutCurvesBack(monitor->Data(), found);
  given->tableKnown = found.tableRead || found.curvesValid;
  given->tableChanged = found.tableChanged && monitor->CanLoadLut();
  if (!given->tableChanged) return;
  if (found.tableRead)
    given->tableSetBack = monitor->WriteLutToMonitor(found.table);
  else if (found.curvesValid)
    given->tableSetBack = monitor->LoadLutIntoMonitor();
  else
    given->identityLoaded = LoadIdentityTable(monitor);
  if (given->tableSetBack) return;
  TakeTableLeft(monitor, given);
  given->tableSetBack = found.tableRead && given->tableLeftKnown && monitor->LutsAlike(given->tableLeft, found.table);
}

// Where the monitor's DSDB file lies; false when its path cannot be made.
bool DsdbPath(CVesaMonitorBase* monitor, char* path) {
  char name[256] = {};
  if (monitor->DsdbName()[0])
    std::snprintf(name, sizeof name, "%s", monitor->DsdbName());
  else
    monitor->BuildDsdbFileName(name);
  return monitor->BuildDsdbPath(name, path);
}

// The record and the DSDB file as the run found them: a run that ended
// wrote both.
void PutRecordBack(CCalibrationProcess* p, const FoundMonitorState& found) {
  if (found.record && p->Record()) *p->Record() = *found.record;
  char path[kVxtunePathSize];
  if (!DsdbPath(p->Monitor(), path)) return;
  if (found.dsdbFile.empty())
    std::remove(path);
  else
    WriteRecordFile(path, found.dsdbFile.data(), found.dsdbFile.size());
}

void SetFoundValue(const FoundControl& control, FoundMonitorState* found) {
  for (FoundControl& c : found->controls) {
    if (c.index != control.index) continue;
    c.value = control.value;
    return;
  }
  found->controls.push_back(control);
}

// The value of the control at the index in a list; false where it holds
// none.
bool ValueIn(const std::vector<FoundControl>& controls, int index, int16_t* value) {
  for (const FoundControl& control : controls) {
    if (control.index != index) continue;
    *value = control.value;
    return true;
  }
  return false;
}

// What the last give-back meant to leave of a control: the value its user
// set while the run was held, else the one found.
int16_t MeantValue(const GivenBackState& given, const FoundControl& found) {
  int16_t value = found.value;
  ValueIn(given.usersOwn, found.index, &value);
  return value;
}

// Whether a control still shows what the last give-back left, for all the
// library can tell: it shows the value left, or does not answer (a monitor
// still silent tells nothing of its user).  Another value is one its user
// set in the monitor's menu since.
bool ControlAsLeft(const GivenBackState& given, const FoundMonitorState& fresh, int index) {
  int16_t now = 0, left = 0;
  if (!FoundValue(fresh, index, &now)) return true;
  return LeftValue(given, index, &left) && now == left;
}

// Whether the colour preset is still the one the last give-back left, as
// a control is.  Where that give-back could not tell the preset it left (a
// gain written in a factory preset leaves it for one of the user's), a
// user's preset is taken as the one left, a factory preset as one its
// user chose.
bool PresetAsLeft(const GivenBackState& given, const FoundMonitorState& fresh) {
  if (fresh.preset < 0) return true;
  return given.presetAfter >= 0 ? fresh.preset == given.presetAfter : IsUserColorPreset(fresh.preset);
}

// Sets a control back where it does not show the value found: the one the
// monitor shows and the one the run left on it are read, else taken as its
// route knows them.  After the run's end a value read that is neither the
// run's nor the one found is one its user set in the monitor's menu while
// the run was held: theirs, kept.  A control is back where it is known to
// show the value found; it counts as set back only where the run had
// changed it, or the give-back wrote it.
void GiveControlBack(CVesaMonitorBase* monitor, const FoundControl& found, bool afterEnd, GivenBackState* given) {
  int16_t runs = 0, now = 0;
  const bool runsKnown = monitor->ShownValue(GetVcpCode(found.index), &runs);
  const bool answered = monitor->GetPhotometryControl(found.index, &now);
  if (afterEnd && answered && runsKnown && now != runs && now != found.value) {
    given->usersOwn.push_back({found.index, now});
    given->left.push_back({found.index, now});
    return;
  }
  bool known = answered || monitor->ShownValue(GetVcpCode(found.index), &now);
  bool written = false;
  if (!known || now != found.value) {
    written = monitor->SetPhotometryControl(found.index, found.value);
    if (written) known = ShownControl(monitor, found.index, &now);
  }
  const bool back = known && now == found.value;
  if (!back)
    given->refused.push_back(found);
  else if (written || (runsKnown && runs != found.value))
    given->setBack.push_back(found);
  if (known) given->left.push_back({found.index, now});
}

// The colour preset its user chose in the monitor's menu while the run
// was held: read before anything is written, neither the one found nor
// the one the run worked in (both known); -1 where there is none or it
// cannot be told.
int16_t PresetChosenSince(CVesaMonitorBase* monitor, const FoundMonitorState& found) {
  if (found.preset < 0 || found.presetShown < 0) return -1;
  const int16_t now = ReadPreset(monitor);
  return now != found.preset && now != found.presetShown ? now : -1;
}

// Puts the monitor into the colour preset wanted (the one found, or the
// one its user chose while the run was held) where it does not show it.
// The preset it is left in is the one it shows then (-1: not known).
void GivePresetBack(CVesaMonitorBase* monitor, const FoundMonitorState& found, int16_t chosen,
                    GivenBackState* given) {
  given->presetBefore = found.preset;
  given->presetChosen = chosen;
  const int16_t wanted = PresetWanted(*given);
  if (wanted < 0) return;
  given->presetAfter = ShownPreset(monitor);
  if (given->presetAfter != wanted && monitor->SetVcpValue(kVcpColorPresetCode, wanted))
    given->presetAfter = ShownPreset(monitor);
}

// Whether the monitor is known to still show the table the last give-back
// left it with: both read, and alike, or the monitor had fallen silent
// when its table was to be read (it tells nothing of its user).  A table
// its user has set since (a reset, or one loaded by another program) is
// theirs, and so is one that cannot be read now while the rest of the
// monitor answers: nothing is written over it.  Where that give-back left
// the identity (loaded in place of a table unknown, or by the run's
// start), a reset of the monitor's table shows the same: it is taken as
// its user's.
bool TableStillAsLeft(CVesaMonitorBase* monitor, const GivenBackState& given, const FoundMonitorState& fresh) {
  if (!given.tableLeftKnown || monitor->LutIsIdentity(given.tableLeft)) return false;
  return fresh.silentAtTable || (fresh.tableRead && monitor->LutsAlike(given.tableLeft, fresh.table));
}

// What the last give-back could not set back is given back as it was
// found before it, each control while the monitor still shows the value
// that give-back left it at, and the colour preset likewise, unless its
// user set a gain of their own since (the gains are the user's preset's):
// a control set or a preset chosen in the monitor's menu since is the
// state found.  Where the monitor does not answer, what that give-back
// meant to leave stays found.  The table is given back while the monitor
// still shows the one that give-back left (TableStillAsLeft).
void CarryNotGivenBack(CVesaMonitorBase* monitor, const FoundMonitorState& earlier, const GivenBackState& given,
                       FoundMonitorState* fresh) {
  bool ownGain = false;
  for (const FoundControl& control : earlier.controls) {
    if (ControlAsLeft(given, *fresh, control.index))
      SetFoundValue({control.index, MeantValue(given, control)}, fresh);
    else
      ownGain = ownGain || IsGainCode(GetVcpCode(control.index));
  }
  if (PresetWanted(given) >= 0 && !ownGain && PresetAsLeft(given, *fresh)) fresh->preset = PresetWanted(given);
  if (!(NotGivenBack(given) & kNotBackTable) || !TableStillAsLeft(monitor, given, *fresh)) return;
  CopyTable(earlier, fresh);
  fresh->tableChanged = true;
}

}  // namespace

int NotGivenBack(const GivenBackState& given) {
  int what = given.refused.empty() ? 0 : kNotBackControls;
  if (PresetWanted(given) >= 0 && given.presetAfter != PresetWanted(given)) what |= kNotBackPreset;
  if (!given.tableChanged || given.tableSetBack) return what;
  what |= kNotBackTable;
  if (given.tableKnown) return what | kNotBackTableKnown;
  return given.identityLoaded ? what : what | kNotBackTableKept;
}

int16_t PresetWanted(const GivenBackState& given) {
  return given.presetChosen >= 0 ? given.presetChosen : given.presetBefore;
}

FoundMonitorState TakeFoundState(CCalibrationProcess* p) {
  FoundMonitorState found;
  CVesaMonitorBase* monitor = p->Monitor();
  if (!monitor) return found;
  for (int index : ControlsTheRunSets(p)) {
    int16_t value = 0;
    if (monitor->GetPhotometryControl(index, &value)) found.controls.push_back({index, value});
  }
  if (monitor->IsRunningDigitally()) found.preset = ReadPreset(monitor);
  TakeTable(monitor, &found);
  // A table that cannot be read while the monitor answers may be another
  // than the route last knew (another program may have loaded it); a
  // monitor fallen silent tells nothing of it.
  if (!found.tableRead && monitor->CanLoadLut()) {
    found.silentAtTable = !StillAnswers(monitor, found);
    if (!found.silentAtTable) monitor->ForgetLut();
  }
  if (p->Record()) found.record = std::make_shared<const DsdbRecord>(*p->Record());
  return found;
}

bool FoundWhole(CCalibrationProcess* p) {
  CVesaMonitorBase* monitor = p->Monitor();
  if (!monitor) return true;
  for (int index : ControlsTheRunSets(p)) {
    int16_t value = 0;
    if (!FoundValue(p->found, index, &value)) return false;
  }
  return !monitor->IsRunningDigitally() || p->found.preset >= 0;
}

void TakePresetShown(CCalibrationProcess* p) {
  CVesaMonitorBase* monitor = p->Monitor();
  p->found.presetShown = monitor && p->found.preset >= 0 ? ShownPreset(monitor) : -1;
}

void TakeFoundStateForRun(CCalibrationProcess* p) {
  p->givenBackUntold = false;
  if (p->runHeld.exchange(false)) return;
  FoundMonitorState fresh = TakeFoundState(p);
  if (p->Monitor()) CarryNotGivenBack(p->Monitor(), p->found, p->givenBack, &fresh);
  p->found = std::move(fresh);
  p->givenBack = GivenBackState{};
}

GivenBackState ForeseenGiveBack(CCalibrationProcess* p) {
  GivenBackState given;
  const FoundMonitorState& found = p->found;
  CVesaMonitorBase* monitor = p->Monitor();
  if (!monitor) return given;
  given.afterEnd = true;
  given.presetBefore = given.presetAfter = found.preset;
  if (found.preset >= 0 && !monitor->SelectsColorPreset(found.preset)) given.presetAfter = ShownPreset(monitor);
  given.tableChanged = found.tableChanged && monitor->CanLoadLut();
  given.tableKnown = given.tableSetBack = found.tableRead || found.curvesValid;
  given.identityLoaded = !given.tableKnown;
  return given;
}

void TakeDsdbFile(CVesaMonitorBase* monitor, FoundMonitorState* found) {
  char path[kVxtunePathSize];
  std::vector<uint8_t> bytes(kDsdbRecordSize + 1);
  const long read = DsdbPath(monitor, path) ? ReadRecordFile(path, bytes.data(), bytes.size()) : -1;
  bytes.resize(read > 0 ? size_t(read) : 0);
  found->dsdbFile = bytes;
  found->dsdbTaken = true;
}

GivenBackState GiveFoundStateBack(CCalibrationProcess* p, const FoundMonitorState& found, bool afterEnd) {
  GivenBackState given;
  given.afterEnd = afterEnd;
  CVesaMonitorBase* monitor = p->Monitor();
  if (!monitor) return given;
  ColorDebugTrace(afterEnd ? "\nThe run is left: the monitor gets back the controls it had before the run\n"
                           : "\nThe run stopped: the monitor gets back the controls it had before the run\n");
  const int16_t chosen = afterEnd ? PresetChosenSince(monitor, found) : -1;
  for (const FoundControl& control : found.controls) GiveControlBack(monitor, control, afterEnd, &given);
  GivePresetBack(monitor, found, chosen, &given);
  GiveTableBack(monitor, found, &given);
  if (found.dsdbTaken) PutRecordBack(p, found);
  return given;
}

bool FoundValue(const FoundMonitorState& found, int index, int16_t* value) {
  return ValueIn(found.controls, index, value);
}

bool LeftValue(const GivenBackState& given, int index, int16_t* value) { return ValueIn(given.left, index, value); }
