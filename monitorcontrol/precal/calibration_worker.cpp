#include "monitorcontrol/precal/calibration_worker.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <thread>

#include "monitorcontrol/ddc/vcp_table.h"
#include "monitorcontrol/ddc/vesa_monitor.h"
#include "monitorcontrol/precal/color_debug.h"
#include "monitorcontrol/precal/diag_log.h"
#include "monitorcontrol/precal/grey_scale_correction.h"
#include "monitorcontrol/precal/host_bridge.h"
#include "monitorcontrol/precal/photometry_adjustment.h"
#include "monitorcontrol/precal/report_files.h"

namespace {

// The last started worker; waited for when the library is unloaded.
struct WorkerThread {
  ~WorkerThread() {
    if (thread.joinable()) thread.join();
  }
  std::thread thread;
};

std::mutex g_workerLock;
WorkerThread g_worker;
std::atomic<bool> g_active{false};

bool Bypassed() { return std::getenv("BYPASS_CALIBRATION") != nullptr; }

int16_t StoredMaximum(CCalibrationProcess* p, int index) { return p->Record()->controls[index].maximum; }

// The luminance is trimmed in the white loop: on a CRT with a contrast
// control, on an LCD with a brightness control, and on an LCD whose only
// luminance control is its contrast (over USB), which moves the white on
// most panels, so the loop sets the white again after it.
bool LuminanceAdjustable(CCalibrationProcess* p) {
  const int technology = p->Monitor() ? p->Monitor()->GetDisplayTechnology() : -1;
  return (p->HasContrast() && technology == 0) || (technology == 1 && (p->HasBrightness() || p->HasContrast()));
}

bool WhiteLuminanceSet(CCalibrationProcess* p) { return p->Targets() && p->Targets()->whiteLuminanceSet; }

// Whether the monitor's route loads a table and the suite holds one for it.
bool LoadsSuiteTable(CVesaMonitorBase* monitor) { return monitor->CanLoadLut() && monitor->Data()->HasValidCurves(); }

// The monitor's table is no longer the one found once it has taken any
// table write since the count given; a load it refused whole left it as
// it was.
void NoteTableTaken(CCalibrationProcess* p, unsigned writesBefore) {
  if (p->Monitor()->LutWritesTaken() != writesBefore) p->found.tableChanged = true;
}

// The monitor gets back what the run found; the report says what it got
// back and what it did not, and so can the host, once.
void GiveBack(CCalibrationProcess* p, bool afterEnd) {
  p->givenBack = GiveFoundStateBack(p, p->found, afterEnd);
  p->givenBackUntold = true;
  WriteCalibrationReportStopped(p, p->givenBack);
}

// The run is held, its settings on the monitor, until its host keeps or
// leaves it. The worker lets go of the debug file before the host hears
// of the end: a host that then leaves the run writes to it itself.
int SuccessEnding(CCalibrationProcess* p) {
  p->runHeld = true;
  CloseColorDebugFile();
  p->NotifyFinished(kRunCompleted);
  return 0;
}

// A run that stops or fails gives the monitor back as it found it: its
// starting maxima would leave it brighter, and most panels clipping.
int StopEnding(CCalibrationProcess* p) {
  const int result = p->GetFailedMeasurementMark() ? kRunMeasurementFailed
                     : p->GetMonitorRefusedMark()  ? kRunMonitorRefused
                                                   : kRunStopped;
  GiveBack(p, false);
  p->SetOperationState(kOperationStopped);
  CloseColorDebugFile();
  p->NotifyFinished(result);
  return 1;
}

// A gain starts at the monitor's maximum gain where its presets or its
// definition file gave one, else at the gain control's own maximum, and
// never above that.
int16_t StartingGain(CCalibrationProcess* p, int channel) {
  static const int kGainIndexes[3] = {kVcpIndexRedGain, kVcpIndexGreenGain, kVcpIndexBlueGain};
  const int16_t range = StoredMaximum(p, kGainIndexes[channel]);
  const int16_t limit = p->Record()->colorimetry.limits[channel];
  if (limit <= 0) return range;
  return range > 0 ? std::min(limit, range) : limit;
}

void SetStartingControls(CCalibrationProcess* p) {
  p->Monitor()->ApplyColorPreset();
  if (p->HasBrightness()) p->SetBrightness(StoredMaximum(p, kVcpIndexBrightness));
  if (p->HasContrast()) p->SetContrast(StoredMaximum(p, kVcpIndexContrast));
  if (p->HasGains()) {
    const int16_t gains[3] = {StartingGain(p, 0), StartingGain(p, 1), StartingGain(p, 2)};
    p->SetGains(gains);
  } else if (p->HasColorCurve()) {
    p->Monitor()->SetPhotometryControl(kVcpIndexColorCurveAdjust, StoredMaximum(p, kVcpIndexColorCurveAdjust));
  }
}

// Where the targets keep the monitor's own white, the white the starting
// controls show (the gains full, the levels not yet lowered) is the one
// the run keeps while it sets the luminance, which on most panels moves
// the white; false when it cannot be measured.
bool TakeOwnWhite(CCalibrationProcess* p) {
  p->ownWhite = YxyMeasurement{};
  if (!p->KeepsNativeWhite()) return true;
  if (!p->MeasurePatch(&p->ownWhite, 255, 255, 255)) return false;
  ColorDebugTrace("\nThe monitor's own white, which the run keeps: %.3f %.3f %.3f\n", p->ownWhite.Y, p->ownWhite.x,
                  p->ownWhite.y);
  return true;
}

bool WhiteNecessary(CCalibrationProcess* p, const YxyMeasurement& target) {
  vxscmCalibrationWhitePointCalculate(p, target, true);
  return !IsWithinTolerance(p->whiteRatios, kWhiteTolerance);
}

// The white, black and luminance loop; false when the run must stop.
bool AdjustmentLoop(CCalibrationProcess* p, const YxyMeasurement& target, int* iterationsLeft) {
  const bool whiteAdjustable = p->HasGains() || p->HasColorCurve();
  bool whiteNecessary = whiteAdjustable && WhiteNecessary(p, target);
  // A white that starts at its target (the monitor's own white always
  // does) is looked at again once the luminance is trimmed, which moves it
  // on most panels, so that the loop brings it back.
  if (whiteAdjustable && !whiteNecessary && LuminanceAdjustable(p) && WhiteLuminanceSet(p)) {
    vxscmCalibrationSetSpecificWhitePoint(p, p->Targets()->whiteLuminance);
    whiteNecessary = WhiteNecessary(p, target);
  }
  bool morePasses = true;
  for (int passesLeft = 5; morePasses && passesLeft > 0; --passesLeft) {
    bool whiteChanging = true;
    while (whiteNecessary && whiteChanging && *iterationsLeft > 0) {
      --*iterationsLeft;
      ColorDebugTrace("------------------------------\n");
      ColorDebugTrace("Main loop:::WhiteNecessary: %d\n", whiteNecessary ? 1 : 0);
      ColorDebugTrace("Main loop:::WhiteChanging: %d\n", whiteChanging ? 1 : 0);
      ColorDebugTrace("Main loop:::Loop Count: %d\n\n", *iterationsLeft);
      if (p->IsStopRequested()) return false;
      ColorDebugTrace("+++ Setting white (loopcount:%d)\n", *iterationsLeft);
      whiteChanging = p->HasGains() ? vxscmCalibrationWhitePointMeasureAndAdjust(p) : ProbeColorCurve(p);
      if (p->HasBrightness() && !vxscmCalibrationSetBlackPointByContrastRatio(p, kBlackToWhiteRatio, kBlackTolerance))
        return false;
      if (p->IsStopRequested()) return false;
      if (LuminanceAdjustable(p) && WhiteLuminanceSet(p))
        vxscmCalibrationSetSpecificWhitePoint(p, p->Targets()->whiteLuminance);
      if (p->IsStopRequested()) return false;
      whiteNecessary = p->HasGains() && WhiteNecessary(p, target);
    }
    if (p->HasBrightness()) {
      if (!vxscmCalibrationSetBlackPointByContrastRatio(p, kBlackToWhiteRatio, kBlackTolerance)) return false;
      morePasses = false;
    }
  }
  return true;
}

bool LuminanceSteps(CCalibrationProcess* p, int iterationsLeft) {
  if (LuminanceAdjustable(p) && WhiteLuminanceSet(p) &&
      !vxscmCalibrationSetSpecificWhitePoint(p, p->Targets()->whiteLuminance + kLuminanceOffset))
    return false;
  ColorDebugTrace("FINAL LoopCount:%d\n", iterationsLeft);
  if (p->HasContrast() && WhiteLuminanceSet(p) && !vxscmCalibrationSetSpecificWhitePoint(p, p->Targets()->whiteLuminance))
    return false;
  return true;
}

// The display the run leaves shows its white: well above its black (a
// monitor left dark does not) and, where the gains set the white point,
// near the target's chromaticity (a white the gains could not move is
// not).  False, with the reason in the trace, when it does not.
bool WhiteReached(CCalibrationProcess* p, const YxyMeasurement& target) {
  YxyMeasurement white{}, black{};
  if (!p->MeasurePatch(&white, 255, 255, 255) || !p->MeasurePatch(&black, 0, 0, 0)) return false;
  p->lastWhite = white;
  ColorDebugTrace("\nThe white the run leaves: %.3f %.3f %.3f, its black: %.3f\n", white.Y, white.x, white.y, black.Y);
  if (!(white.Y > kLitContrast * black.Y)) {
    ColorDebugTrace("WARNING: the run leaves the display dark\n");
    return false;
  }
  if (p->HasGains() && std::hypot(white.x - target.x, white.y - target.y) > kWhiteReachedDistance) {
    ColorDebugTrace("WARNING: the white stays away from its target %.4f %.4f\n", target.x, target.y);
    return false;
  }
  return true;
}

bool HardwareLutStep(CCalibrationProcess* p) {
  CVesaMonitorBase* monitor = p->Monitor();
  if (!monitor) {
    ColorDebugTrace("monitor pointer is NULL, skipping non-digital step\n");
    return true;
  }
  if (!monitor->CanLoadLut()) {
    ColorDebugTrace("Display does not support hardware LUTs, skipping non-digital step\n");
    return true;
  }
  ColorDebugTrace("Begin Non-Digital Loop (Monitor supports HW LUTs){\n");
  if (!NonDigitalStep(p)) return false;
  ColorDebugTrace("} End Non-Digital Loop (Monitor supports HW LUTs)\n");
  return true;
}

}  // namespace

bool StartUp(CCalibrationProcess* p, bool* monitorOpened) {
  std::error_code unknown;
  p->reportFolder = std::filesystem::current_path(unknown).string();
  OpenColorDebugFile();
  WriteCalibrationReportStart(p);
  CVesaMonitorBase* monitor = p->Monitor();
  *monitorOpened = monitor && monitor->Open(static_cast<int16_t>(monitor->Connection().port));
  if (!*monitorOpened) return false;
  p->SetOperationState(kOperationBusy);
  p->contrastClippedAt = -1;
  TakeFoundStateForRun(p);
  // A run changes nothing it could not give back: one that could not read
  // all it would change ends as one the monitor did not answer.
  if (!FoundWhole(p)) {
    p->StopAsRefusedByMonitor();
    return false;
  }
  SetStartingControls(p);
  TakePresetShown(p);
  // The ramp's reset loads the identity into a monitor whose table the
  // suite holds.
  const unsigned tableWrites = monitor->LutWritesTaken();
  monitor->ResetRamp();
  NoteTableTaken(p, tableWrites);
  if (!TakeOwnWhite(p)) return false;
  SetDiagLogLevel(kRgbMeasDataLog, kDiagLevelOff);
  if (p->HasContrast() && monitor->IsDesaturationEnabled()) vxscmCalibrationSetOptimumContrast(p, -1, -1, 0, -1);
  return true;
}

int MeasurePatchList(CCalibrationProcess* p) {
  p->busyMeasuring = 1;
  ProcessState& s = p->State();
  s.valid = 0;
  p->SetOperationState(kOperationBusy);
  for (int i = 0; i < s.patchCount && i < kStatePatchLimit; ++i) {
    YxyMeasurement m{};
    if (!p->MeasurePatchLevels(&m, s.patches[i][0], s.patches[i][1], s.patches[i][2])) {
      p->busyMeasuring = 0;
      p->RequestStop(true, true);
      return 0;
    }
    s.measured[i] = m;
    if (!ColorDebugFile()) OpenColorDebugFile();
    ColorDebugTrace("VerboseMeasurementThreadProc vxscmTakeVerboseYxyMeasurement Yxy = (%f, %f, %f)\n", m.Y, m.x, m.y);
    if (p->GetOperationState() == kOperationStopRequested) {
      p->SetOperationState(kOperationStopped);
      p->busyMeasuring = 0;
      return 1;
    }
  }
  s.valid = 1;
  p->busyMeasuring = 0;
  return 0;
}

bool NonDigitalStep(CCalibrationProcess* p) {
  if (p->IsStopRequested()) return false;
  if (!p->Targets() || !p->Targets()->nativeGamma) {
    if (!p->CheckContinue()) return false;
    std::thread pass(MeasurePatchList, p);
    pass.join();
    p->CharacterisationCopy() = p->State();
    if (p->IsStopRequested()) return false;
    CorrectGreyScale(p);
  }
  return !p->IsStopRequested();
}

// The monitor takes the run's table where its route loads one and the run
// made one, and keeps its settings where it runs digitally.  A monitor
// that stops answering here has not kept the run: the run fails, and is
// given back.
bool KeptByMonitor(CCalibrationProcess* p) {
  CVesaMonitorBase* monitor = p->Monitor();
  const unsigned tableWrites = monitor->LutWritesTaken();
  const bool tableTaken = !LoadsSuiteTable(monitor) || monitor->LoadLutIntoMonitor();
  NoteTableTaken(p, tableWrites);
  const bool saved = tableTaken && (monitor->SaveSettings() || !monitor->IsRunningDigitally());
  if (saved) return true;
  ColorDebugTrace("\nThe monitor did not keep the run's %s: the run failed\n", tableTaken ? "settings" : "table");
  p->StopAsRefusedByMonitor();
  return false;
}

bool FinishRun(CCalibrationProcess* p) {
  WritePerformanceData(p);
  if (p->IsStopRequested()) return false;
  // The run has succeeded: a stop asked for from here on comes too late.
  // Only now does the monitor take the run's table, so that a run that
  // stopped or failed leaves it the one it had, which over some routes
  // cannot be read to be given back.
  if (!KeptByMonitor(p)) return false;
  const unsigned tableWrites = p->Monitor()->LutWritesTaken();
  p->Monitor()->WriteCurrentRamp();
  NoteTableTaken(p, tableWrites);
  DsdbRecord* record = p->Record();
  StoreProcessState(p->CharacterisationCopy(), record->processState);
  record->length = kRecordLengthStamp;
  record->stateSavedTime = static_cast<uint32_t>(std::time(nullptr));
  record->parameters.lastRunBrightness = record->controls[kVcpIndexBrightness].sControlValue;
  if (!p->found.dsdbTaken) TakeDsdbFile(p->Monitor(), &p->found);
  p->Monitor()->WriteMonitorDsdb();
  WriteCalibrationReportEnd(p);
  return true;
}

int RunCalibration(CCalibrationProcess* p) {
  p->ClearBusyFlags();
  p->ClearStopMarks();
  bool opened = false;
  if (!StartUp(p, &opened)) {
    if (opened) return StopEnding(p);
    CloseColorDebugFile();
    p->NotifyFinished(kRunMonitorNotOpened);
    return 0;
  }
  YxyMeasurement target{100, 0, 0, 0};
  p->GetTargetChromaticity(&target);
  target.Y = 100;
  if (!p->CheckContinue()) return StopEnding(p);
  if (Bypassed()) return SuccessEnding(p);
  if (p->HasBrightness()) vxscmCalibrationSetBlackPointByContrastRatio(p, kBlackToWhiteRatio, kBlackTolerance);
  int iterationsLeft = 20;
  if (!AdjustmentLoop(p, target, &iterationsLeft) || !LuminanceSteps(p, iterationsLeft)) return StopEnding(p);
  if (p->IsStopRequested()) return StopEnding(p);
  KeepTopGreysDistinct(p);
  if (Bypassed()) return SuccessEnding(p);
  if (p->IsStopRequested() || !HardwareLutStep(p) || !WhiteReached(p, target)) return StopEnding(p);
  p->nativeWhite = p->lastWhite;
  return FinishRun(p) ? SuccessEnding(p) : StopEnding(p);
}

bool GiveHeldRunBack(CCalibrationProcess* p) {
  if (!p->runHeld.exchange(false)) return false;
  GiveBack(p, true);
  p->SetOperationState(kOperationStopped);
  return true;
}

bool StartWorker(CCalibrationProcess* process) {
  std::lock_guard<std::mutex> hold(g_workerLock);
  if (g_active.load()) return false;
  if (g_worker.thread.joinable()) g_worker.thread.join();
  g_active = true;
  g_worker.thread = std::thread([process] {
    RunCalibration(process);
    g_active = false;
  });
  return true;
}

void JoinWorker() {
  std::lock_guard<std::mutex> hold(g_workerLock);
  if (g_worker.thread.joinable()) g_worker.thread.join();
}

bool IsWorkerActive() { return g_active.load(); }
