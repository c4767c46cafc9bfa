/*
 * Exposes one process-wide session through plain functions that take monitors by their index in
 * the session's list. VxtuneInit comes first: it sets up folders and the enumeration log,
 * initialises the session and connects the calibration process to the host bridge. The host then
 * selects a monitor, sets targets and starts a run. The run goes to a worker, while patches,
 * progress and the end of the run travel back through the bridge. Cancelling, saving or asking
 * what was not given back all act on the run state that the session's process holds.
 */
#include "monitorcontrol/precal/vxtune_exports.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/core/system_services.h"
#include "monitorcontrol/ddc/monitor_manager.h"
#include "monitorcontrol/ddc/vcp_table.h"
#include "monitorcontrol/ddc/vesa_monitor.h"
#include "monitorcontrol/precal/calibration_parameters.h"
#include "monitorcontrol/precal/calibration_worker.h"
#include "monitorcontrol/precal/diag_log.h"
#include "monitorcontrol/precal/precalibration_session.h"
#include "monitorcontrol/precal/report_files.h"
#include "monitorcontrol/precal/vxtune_folders.h"

namespace {

// Set only once the session's Init has returned kInitReady, so a failed initialisation can be
// tried again.
bool g_initialised = false;

void SetEnvironmentText(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value);
#else
  setenv(name, value, 1);
#endif
}

// Truncates to size - 1 characters plus the zero: "Virtual Adapter 2" with size 8 arrives as
// "Virtual", and size 1 gives an empty string. A null text counts as empty; a null buffer or a
// size below 1 is left untouched.
void CopyText(const char* text, char* buffer, int size) {
  if (!buffer || size < 1) return;
  std::snprintf(buffer, static_cast<size_t>(size), "%s", text ? text : "");
}

// The host program's folder + "MonitorList" is where definition files are,
// unless the host has named its own folder already.
void SetResourcesVariable() {
  if (std::getenv("CALIBRATION_RESOURCES")) return;
  char folder[1024] = {};
  QsaGetProgramFolder(folder);
  // Joined without a separator, so the program folder has to end in one.
  std::string resources = std::string(folder) + "MonitorList";
  if (resources.size() > 1023) resources.resize(1023);
  if (!resources.empty()) SetEnvironmentText("CALIBRATION_RESOURCES", resources.c_str());
}

int ProcessCallbackFinished(int result) { return PostFinishedToHost(result); }
int ProcessCallbackProgress(int percent) { return PostProgressToHost(percent); }

CVesaMonitorBase* Monitor(int id) { return VxtuneSession().MonitorById(id); }

// What a give-back did not set back, or will not, and the names the host
// tells it by.
int TellNotGivenBack(const GivenBackState& given, char* controls, char* preset, int size) {
  // A sum of kNotBack bits, which is also the return value; the preset's bit decides below whether
  // its name is written.
  const int notBack = NotGivenBack(given);
  std::string names;
  // Each with the value it had when found, to be set again in the monitor's menu.
  for (const FoundControl& control : given.refused)
    names += (names.empty() ? "" : ", ") + std::string(PhotometryControlName(control.index)) + " " +
             std::to_string(control.value);
  CopyText(names.c_str(), controls, size);
  // The preset as the monitor's menu names it, its number where it has no name.
  const std::string name = ColorPresetName(PresetWanted(given));
  const std::string presetName = name.empty() ? std::to_string(PresetWanted(given)) : name;
  // Without this bit the buffer keeps its content, so the caller has to empty it beforehand.
  if (notBack & kNotBackPreset) CopyText(presetName.c_str(), preset, size);
  return notBack;
}

}  // namespace

CPrecalibrationSession& VxtuneSession() {
  // The log registry and the shared null controller are made first so that
  // they outlive the session, whose monitors still log and close while they
  // are destroyed.
  static const bool registryFirst = DiagLogShouldWrite(kEnumerationLog, kDiagLevelAll);
  static CMonitorController* const nullControllerFirst = SharedNullController();
  // Function statics are destroyed in reverse order of construction, so this one has to stay below
  // the two above.
  static CPrecalibrationSession session;
  (void)registryFirst;
  (void)nullControllerFirst;
  return session;
}

int VxtuneInit(int technology, bool hostMeasures, bool) {
  // Comes before the early return, so a repeated call adds nothing to the enumeration log.
  SetDiagLogLevel(kEnumerationLog, kDiagLevelOff);
  if (g_initialised) return kInitReady;
  SetResourcesVariable();
  char output[kVxtunePathSize] = {};
  // On failure the path is emptied, so no partly written text is used as a folder.
  if (!GetOutputFolder(output)) output[0] = 0;
  CPrecalibrationSession& session = VxtuneSession();
  session.SetOutputFolder(output);
  SetDiagLogFolder(output);
  SetDiagLogLevel(kEnumerationLog, kDiagLevelAll);
  // The enumeration log is open only around this call, and its folder has to be set before that.
  const int result = session.Init(technology, hostMeasures);
  SetDiagLogLevel(kEnumerationLog, kDiagLevelOff);
  // Also done after a failed Init, provided the manager exists.
  if (session.Manager()) session.Manager()->WriteDisplayDiagnostics();
  g_initialised = result == kInitReady;
  if (g_initialised && session.Process()) {
    // The process gets the bridge's functions, not the host's own pointers, so a later
    // VxtuneSetFunctionPointers needs no rewiring here.
    session.Process()->SetPatchCallback(PostPatchToHost);
    session.Process()->SetProgressCallback(ProcessCallbackProgress);
    session.Process()->SetFinishedCallback(ProcessCallbackFinished);
  }
  return result;
}

void VxtuneSetFunctionPointers(VxtunePatchCallback patch, VxtuneStepCallback step, VxtuneProgressCallback progress,
                               VxtuneFinishedCallback finished, VxtuneMeasureCallback measure) {
  // The braces fill the structure by position, so this order has to match its fields.
  SetHostCallbacks({patch, step, progress, finished, measure});
}

// Returns false when no step was waiting. VxtuneInit and VxtuneSelectMonitor request steps while
// they are still running, so a host that wants them calls this from another thread.
bool VxtuneExecuteNextStep() { return ExecuteNextHostStep(); }

bool VxtuneStartPrecalibration() {
  CCalibrationProcess* process = VxtuneSession().Process();
  if (!process || !VxtuneSession().Selected() || IsWorkerActive()) return false;
  // Set before the worker starts, since a run that ended quickly could otherwise have its end
  // overwritten by a late true. The stop request of an earlier cancel is cleared here too, which
  // the IsWorkerActive test above keeps from happening to a run still going.
  SetHostRunning(true);
  process->SetStopRequest(false);
  if (StartWorker(process)) return true;
  SetHostRunning(false);
  return false;
}

bool VxtuneIsRunning() { return IsHostRunning(); }

// After a run that ended well and was not kept, the monitor gets back
// what the run found.
int VxtuneCancelPrecalibration() {
  CCalibrationProcess* process = VxtuneSession().Process();
  // Drops at once, whether or not the worker has ended; that is why starting a run also asks
  // IsWorkerActive.
  SetHostRunning(false);
  if (!process) return 0;
  GiveHeldRunBack(process);
  return process->RequestStop(true, false);
}

int VxtuneGetNotGivenBack(char* controls, char* preset, int size) {
  // Both buffers are emptied first, so every return path leaves valid text in them.
  CopyText("", controls, size);
  CopyText("", preset, size);
  CCalibrationProcess* process = VxtuneSession().Process();
  if (!process) return 0;
  if (process->runHeld) return TellNotGivenBack(ForeseenGiveBack(process), controls, preset, size);
  // The exchange reads and clears the flag in one step, so a result is told to one call only;
  // later calls get 0.
  return process->givenBackUntold.exchange(false) ? TellNotGivenBack(process->givenBack, controls, preset, size) : 0;
}

int VxtuneGetMonitorsCount() { return static_cast<int>(VxtuneSession().Monitors().size()); }

// An id of 0 is also what a miss leaves behind, so only the return value tells them apart: with
// one monitor at x 1920 to 3840, point (1930, 10) gives true and 0, point (5000, 5000) false and
// 0.
bool VxtuneGetMonitorIDFromPoint(int x, int y, int* id) {
  *id = 0;
  CMonitorManager* manager = VxtuneSession().Manager();
  CVesaMonitorBase* found = manager ? manager->MonitorFromPoint(x, y) : nullptr;
  auto& list = VxtuneSession().Monitors();
  for (size_t i = 0; found && i < list.size(); ++i) {
    if (list[i] == found) {
      *id = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

void VxtuneGetMonitorName(int id, char* buffer, int size) {
  char name[1024] = {};
  if (CVesaMonitorBase* m = Monitor(id)) m->GetModelName(name);
  CopyText(name, buffer, size);
}

bool VxtuneGetMonitorDigitallyEnabled(int id) {
  CVesaMonitorBase* m = Monitor(id);
  return g_initialised && m && m->IsDigitallyCapable() && m->IsDdcSupported();
}

// -1 stands both for an unknown id and for a technology not settled yet, as before the monitor is
// selected.
int VxtuneGetMonitorDisplayTechnology(int id) {
  CVesaMonitorBase* m = Monitor(id);
  return m ? m->GetDisplayTechnology() : -1;
}

void VxtuneSetMonitorDisplayTechnology(int id, int technology) {
  if (CVesaMonitorBase* m = Monitor(id)) m->SetDisplayTechnology(static_cast<int16_t>(technology));
}

int VxtuneSelectMonitor(int id) { return VxtuneSession().SelectMonitor(Monitor(id)); }

void VxtuneGetMonitorDSDBFileName(int id, char* buffer, int size) {
  char name[2048] = {};
  if (CVesaMonitorBase* m = Monitor(id)) m->BuildDsdbFileName(name);
  CopyText(name, buffer, size);
}

// Saving the selected monitor's state keeps the run held on it.
int VxtuneUpdateDSDB(int id) {
  CVesaMonitorBase* m = Monitor(id);
  CCalibrationProcess* process = VxtuneSession().Process();
  // Only the selected monitor can have a held run, so saving another one leaves that run held.
  // Keeping does not depend on the outcome of the write below.
  if (m && process && m == VxtuneSession().Selected()) process->KeepRun();
  return m && m->WriteMonitorDsdb() == 0 ? 1 : 0;
}

bool VxtuneDeleteMonitorDSDBFile(int id) {
  CVesaMonitorBase* m = Monitor(id);
  if (!m) return false;
  char name[2048] = {};
  m->BuildDsdbFileName(name);
  const std::string path = VxtuneSession().OutputFolder() + "/" + name;
  // A file that does not exist also gives false.
  return std::remove(path.c_str()) == 0;
}

// A null fileName means the monitor's own DSDB name. The file is loaded into the monitor's record
// first, and a failed load returns before any setting is sent. Photometry is restored only when
// the monitor runs digitally, the table is loaded in either case.
bool VxtuneResetMonitorFromDSDB(int id, const char* fileName) {
  CVesaMonitorBase* m = Monitor(id);
  if (!m) return false;
  char name[2048] = {};
  if (fileName) {
    std::snprintf(name, 1024, "%s", fileName);
  } else {
    m->BuildDsdbFileName(name);
  }
  if (m->LoadDsdb(name, m->Data()->Record()) != 0) return false;
  if (m->IsRunningDigitally()) m->RestorePhotometry();
  m->LoadLutIntoMonitor();
  return true;
}

bool VxtuneGetMonitorIDFromDSDBFileName(const char* fileName, int* id) {
  *id = 0;
  auto& list = VxtuneSession().Monitors();
  for (size_t i = 0; fileName && i < list.size(); ++i) {
    char name[2048] = {};
    list[i]->BuildDsdbFileName(name);
    // The comparison is case-sensitive, and the first match in the list wins.
    if (std::strcmp(name, fileName) == 0) {
      *id = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

void VxtuneSetParameters(double gamma, double whitePointKelvin, int useWhiteLuminance, double whiteLuminance) {
  CCalibrationProcess* process = VxtuneSession().Process();
  if (!process || !process->Record()) return;
  // The run's targets go to the monitor's record; the user's and the
  // built-in presets stay as they are.
  CalibrationParametersRecord r;
  // Defaults go in first, so fields not set below have defined values when the whole record is
  // replaced. With (2.2, 6500, 1, 120) the targets become gamma 2.2, luminance flag 1 and
  // luminance 120.
  InitCalibrationParameters(&r);
  r.gamma = gamma;
  r.whitePointKelvin = whitePointKelvin;
  r.useCieXY = 0;
  r.whiteLuminanceSet = useWhiteLuminance ? 1 : 0;
  r.whiteLuminance = whiteLuminance;
  r.builtIn = 0;
  r.spareWord = 0;
  process->Record()->parameters = r;
}

bool VxtuneMeasuringDeviceSupportsCalibration() {
  CCalibrator* device = VxtuneSession().Device();
  return device && device->SupportsDarkCurrent();
}

bool VxtuneCalibrateMeasuringDevice() {
  CCalibrator* device = VxtuneSession().Device();
  return device && device->CalibrateDarkCurrent(10);
}

void VxtuneGetOutputFilesPath(char* buffer, int size) { CopyText(VxtuneSession().OutputFolder().c_str(), buffer, size); }

// Compares adapter pointers. The result 0 is both the first adapter and the answer for an unknown
// monitor.
int VxtuneGetMonitorsDisplayAdapterID(int id) {
  CMonitorManager* manager = VxtuneSession().Manager();
  CVesaMonitorBase* m = Monitor(id);
  for (int i = 0; manager && m && i < manager->GetAdapterCount(); ++i) {
    if (manager->Adapter(i) == m->GetAdapter()) return i;
  }
  return 0;
}

int VxtuneGetDisplayAdaptersCount() {
  CMonitorManager* manager = VxtuneSession().Manager();
  return manager ? manager->GetAdapterCount() : 0;
}

// An index outside the list falls back to the selected monitor's adapter: with two adapters, 7
// gives an empty name before a selection and the selected monitor's adapter afterwards.
void VxtuneGetDisplayAdapterName(int adapterId, char* buffer, int size) {
  CMonitorManager* manager = VxtuneSession().Manager();
  CDisplayAdapter* adapter = nullptr;
  if (manager && adapterId >= 0 && adapterId < manager->GetAdapterCount()) {
    adapter = manager->Adapter(adapterId);
  } else if (CVesaMonitorBase* m = VxtuneSession().Selected()) {
    adapter = m->GetAdapter();
  }
  CopyText(adapter ? adapter->GetDisplayName() : "", buffer, size);
}
