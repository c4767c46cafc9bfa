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

// Reads of a colour preset just written, as many as a DDC/CI host sends a
// request: a reply that is not the preset written may be the one before
// the write come again (a stale reply).
constexpr int kPresetReadBacks = 3;

// The colour preset the monitor reports; -1 when it does not answer.
int16_t ReadPreset(CVesaMonitorBase* monitor) {
  int16_t preset = 0, maximum = 0;
  return monitor->GetVcpValue(kVcpColorPresetCode, &preset, &maximum) ? preset : -1;
}

// The colour preset the monitor reports once the one given was written;
// read again while it reports another.
int16_t ReadPresetBack(CVesaMonitorBase* monitor, int16_t written) {
  int16_t preset = ReadPreset(monitor);
  for (int read = 1; read < kPresetReadBacks && preset >= 0 && preset != written; ++read) preset = ReadPreset(monitor);
  return preset;
}

void TakeTable(CVesaMonitorBase* monitor, FoundMonitorState* found) {
  CMonitorData* data = monitor->Data();
  found->curvesValid = data->HasValidCurves();
  for (int c = 0; c < 3; ++c) std::copy(data->Curve(c), data->Curve(c) + kLutCurvePoints, found->curves[c]);
  found->tableRead = monitor->ReadLutFromMonitor(&found->table);
  // A table that cannot be read may be another than the route last knew.
  if (!found->tableRead) monitor->ForgetLut();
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
// identity.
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
  if (!given->tableSetBack) TakeTableLeft(monitor, given);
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

// What the monitor shows of what the last give-back left: all of it (the
// colour preset it left the monitor in, and every control at the value it
// then had, the ones the monitor refused included); another value in any
// of them; or no other value in those it answers, and no answer for some
// (a monitor still silent).  A user who has since chosen another preset
// or set a control in the monitor's menu has made the monitor's state
// their own, and so has, for all the library can tell, one whose monitor
// was left in a preset not known; a monitor that does not answer tells
// nothing of its user.
enum class SinceGivenBack { kAsLeft, kChanged, kUnread };

SinceGivenBack Since(const GivenBackState& given, const FoundMonitorState& fresh) {
  bool unread = false;
  if (given.presetBefore >= 0) {
    if (given.presetAfter < 0 || (fresh.preset >= 0 && fresh.preset != given.presetAfter))
      return SinceGivenBack::kChanged;
    unread = fresh.preset < 0;
  }
  for (const FoundControl& control : given.left) {
    int16_t value = 0;
    if (!FoundValue(fresh, control.index, &value))
      unread = true;
    else if (value != control.value)
      return SinceGivenBack::kChanged;
  }
  return unread ? SinceGivenBack::kUnread : SinceGivenBack::kAsLeft;
}

// Sets back the controls the run changed (the value the monitor last
// took is not the one found); one the run left as found is back as it is.
// After the run's end each is read first where it answers: one its user
// set in the monitor's menu while the run was held (neither the run's
// value nor the one found) is theirs, kept.
void GiveControlsBack(CVesaMonitorBase* monitor, const FoundMonitorState& found, bool afterEnd,
                      GivenBackState* given) {
  for (const FoundControl& control : found.controls) {
    const int16_t runs = monitor->Controls()[control.index].sControlValue;
    int16_t last = runs;
    if (afterEnd && !monitor->GetPhotometryControl(control.index, &last)) last = runs;
    if (last != runs && last != control.value) {
      given->usersOwn.push_back({control.index, last});
      given->left.push_back({control.index, last});
      continue;
    }
    const bool back = last == control.value || monitor->SetPhotometryControl(control.index, control.value);
    (back ? given->setBack : given->refused).push_back(control);
    given->left.push_back({control.index, back ? control.value : last});
  }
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
// one its user chose while the run was held) where it is in another.  The
// preset it is left in is read; where it cannot be, it is the one written
// where the route selects it, else the one the run worked in (a preset
// written that the route does not select: not known).
void GivePresetBack(CVesaMonitorBase* monitor, const FoundMonitorState& found, int16_t chosen,
                    GivenBackState* given) {
  given->presetBefore = found.preset;
  given->presetChosen = chosen;
  const int16_t wanted = PresetWanted(*given);
  if (wanted < 0) return;
  const int16_t now = ReadPreset(monitor);
  const bool sent = now != wanted && monitor->SetVcpValue(kVcpColorPresetCode, wanted);
  given->presetAfter = sent ? ReadPresetBack(monitor, wanted) : now;
  if (given->presetAfter >= 0) return;
  if (sent)
    given->presetAfter = monitor->SelectsColorPreset(wanted) ? wanted : -1;
  else
    given->presetAfter = found.presetShown;
}

// Whether the monitor is known to still show the table the last give-back
// left it with: both read, and alike.  A table its user has set since (a
// reset, or one loaded by another program) is theirs, and so is one that
// cannot be read now: nothing is written over it.  Where that give-back
// left the identity (loaded in place of a table unknown, or by the run's
// start), a reset of the monitor's table shows the same: it is taken as
// its user's.
bool TableStillAsLeft(CVesaMonitorBase* monitor, const GivenBackState& given, const FoundMonitorState& fresh) {
  return given.tableLeftKnown && fresh.tableRead && monitor->LutsAlike(given.tableLeft, fresh.table) &&
         !monitor->LutIsIdentity(given.tableLeft);
}

// What the last give-back could not set back is given back as it was
// found before it while the monitor still shows what that give-back left:
// the controls the monitor refused and the colour preset, and the table.
// Where the monitor does not answer, what that give-back meant to leave
// stays found, every control and the preset, and the preset it left is
// the one shown.
void CarryNotGivenBack(CVesaMonitorBase* monitor, const FoundMonitorState& earlier, const GivenBackState& given,
                       FoundMonitorState* fresh) {
  const SinceGivenBack since = Since(given, *fresh);
  if (since == SinceGivenBack::kAsLeft) {
    for (const FoundControl& control : given.refused) SetFoundValue(control, fresh);
    if (NotGivenBack(given) & kNotBackPreset) fresh->preset = PresetWanted(given);
  } else if (since == SinceGivenBack::kUnread) {
    for (const FoundControl& control : earlier.controls) SetFoundValue(control, fresh);
    for (const FoundControl& control : given.usersOwn) SetFoundValue(control, fresh);
    fresh->preset = PresetWanted(given);
    fresh->presetShown = given.presetAfter;
  }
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
  if (p->Record()) found.record = std::make_shared<const DsdbRecord>(*p->Record());
  return found;
}

void TakePresetShown(CCalibrationProcess* p) {
  CVesaMonitorBase* monitor = p->Monitor();
  const int16_t shown = monitor && p->found.preset >= 0 ? ReadPreset(monitor) : -1;
  if (shown >= 0 || p->found.preset < 0) p->found.presetShown = shown;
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
  if (found.preset >= 0 && !monitor->SelectsColorPreset(found.preset)) given.presetAfter = ReadPreset(monitor);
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
  GiveControlsBack(monitor, found, afterEnd, &given);
  GivePresetBack(monitor, found, chosen, &given);
  GiveTableBack(monitor, found, &given);
  if (found.dsdbTaken) PutRecordBack(p, found);
  return given;
}

bool FoundValue(const FoundMonitorState& found, int index, int16_t* value) {
  for (const FoundControl& control : found.controls) {
    if (control.index != index) continue;
    *value = control.value;
    return true;
  }
  return false;
}
