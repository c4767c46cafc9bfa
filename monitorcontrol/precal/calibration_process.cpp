/*
 * Carries out the basic operations of a calibration run: showing patches through the host's
 * callback, reading them with the measuring device, and reading and writing the monitor's
 * photometry controls. Prepare has to come first, since it takes the monitor, device and record
 * from the selection, and measuring fails until it has run. Readings pass through ReadingTaken and
 * control answers through ControlAnswered, which turn a failure into a stop request with its
 * reason. The request and its marks are atomics, so a stop may come from another thread, and the
 * run acts on it at its next check.
 */
#include "monitorcontrol/precal/calibration_process.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "monitorcontrol/ddc/i2c_driver_library.h"
#include "monitorcontrol/ddc/vcp_table.h"
#include "monitorcontrol/ddc/vesa_monitor.h"
#include "monitorcontrol/precal/color_debug.h"
#include "monitorcontrol/precal/color_maths.h"
#include "monitorcontrol/precal/record_bytes.h"

namespace {

constexpr int kStatePatchesOffset = 16;
// The measurements begin where the patches end: 16 + 256 patches * 24 bytes = 6160. Both offsets
// depend on kStatePatchLimit, so changing that limit moves this one and breaks blocks already
// stored.
constexpr int kStateMeasuredOffset = 6160;


}  // namespace

// Writes all 256 entries whatever patchCount says, so entries past the count go into the block as
// well. The order Y, x, y, z of a measurement must match the one LoadProcessState reads.
void StoreProcessState(const ProcessState& s, uint8_t* block) {
  block[0] = s.valid;
  StoreLe16(block + 2, static_cast<uint16_t>(s.patchCount));
  StoreLe32(block + 8, static_cast<uint32_t>(s.curveMode));
  for (int i = 0; i < kStatePatchLimit; ++i) {
    StoreLeDoubles(block + kStatePatchesOffset + 24 * i, s.patches[i], 3);
    const double m[4] = {s.measured[i].Y, s.measured[i].x, s.measured[i].y, s.measured[i].z};
    StoreLeDoubles(block + kStateMeasuredOffset + 32 * i, m, 4);
  }
}

void LoadProcessState(const uint8_t* block, ProcessState* s) {
  s->valid = block[0];
  // The cast through int16_t brings the sign back: stored bytes FF FF load as -1, not 65535.
  s->patchCount = static_cast<int16_t>(LoadLe16(block + 2));
  s->curveMode = static_cast<int32_t>(LoadLe32(block + 8));
  for (int i = 0; i < kStatePatchLimit; ++i) {
    LoadLeDoubles(block + kStatePatchesOffset + 24 * i, s->patches[i], 3);
    double m[4];
    LoadLeDoubles(block + kStateMeasuredOffset + 32 * i, m, 4);
    s->measured[i] = YxyMeasurement{m[0], m[1], m[2], m[3]};
  }
}

// Takes the pointers afresh from the selection and resets the patch list. It returns true even
// when nothing is selected; the methods that follow test the pointers they use, so a missing
// device shows up as a failed measurement.
bool CCalibrationProcess::Prepare() {
  prepared_ = true;
  ClearStopMarks();
  monitor_ = selection_ ? selection_->monitor : nullptr;
  device_ = selection_ ? selection_->device : nullptr;
  record_ = selection_ && selection_->data ? selection_->data->Record() : nullptr;
  if (device_ && monitor_ && device_->IsGammaFamilyType()) {
    device_->SetRedPrimary(monitor_->Colorimetry()->red);
    device_->SetGreenPrimary(monitor_->Colorimetry()->green);
    device_->SetBluePrimary(monitor_->Colorimetry()->blue);
  }
  if (record_) SetBiasesReversed(record_->biasesReversed != 0);
  state_.valid = 0;
  state_.curveMode = 0;
  state_.patchCount = kPreparedPatchCount;
  // Patches 0 to 3 are white, red, green and blue at full level; the greys follow from
  // kFirstGreyPatch.
  const double primaries[4][3] = {{1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 4; ++i) {
    for (int c = 0; c < 3; ++c) state_.patches[i][c] = primaries[i][c];
  }
  for (int i = kFirstGreyPatch; i < kPreparedPatchCount; ++i) {
    // Eighteen greys in steps of 15 out of 255: patch 4 is 0 (black), patch 5 is 15/255, and patch
    // 21 is 17 * 15 / 255 = 1, full white. Changing the patch count or the step without the other
    // would lose the end at exactly 1.
    for (int c = 0; c < 3; ++c) state_.patches[i][c] = (i - kFirstGreyPatch) * 15 / 255.0;
  }
  if (record_) {
    record_->word9348 = 0;
    record_->word9352 = 0;
  }
  contrastOfMaximum = -1;
  return true;
}

int CCalibrationProcess::RequestStop(bool stop, bool failedMeasurement) {
  if (!stop) return operationState_.load();
  // Set before the state is touched and whatever the result, so a call that returns -2 still
  // leaves the request standing for the next check.
  stopRequested_ = true;
  failedMeasurement_ = failedMeasurement;
  monitorRefused_ = false;
  int busy = kOperationBusy;
  // Only a busy state becomes a stop request; a state already stopped is not overwritten. The
  // exchange is atomic, so a run that ends at the same moment cannot have its final state
  // replaced.
  if (operationState_.compare_exchange_strong(busy, kOperationStopRequested)) return 1;
  return operationState_.load() == kOperationStopping ? 1 : -2;
}

void CCalibrationProcess::StopAsRefusedByMonitor() {
  if (IsStopRequested()) return;
  RequestStop(true, false);
  // Set after RequestStop, which clears this mark; the other way round the reason would be lost.
  // The test above leaves an earlier stop with its own reason.
  monitorRefused_ = true;
}

// Clears the reasons only. The request itself stays until SetStopRequest(false).
void CCalibrationProcess::ClearStopMarks() {
  failedMeasurement_ = false;
  monitorRefused_ = false;
}

void CCalibrationProcess::KeepRun() {
  runHeld = false;
  found = FoundMonitorState{};
  givenBack = GivenBackState{};
  givenBackUntold = false;
}

void CCalibrationProcess::ClearBusyFlags() { busyWhite = busyMeasuring = busyBlack = busyLuminance = 0; }

bool CCalibrationProcess::CheckContinue() {
  if (!stopRequested_.load()) return true;
  ClearBusyFlags();
  operationState_ = kOperationStopped;
  return false;
}

void CCalibrationProcess::NotifyFinished(int result) {
  if (finished_) finished_(result);
}

bool CCalibrationProcess::GetTargetChromaticity(YxyMeasurement* target) {
  const CalibrationParametersRecord* t = Targets();
  if (!t) return false;
  if (t->useCieXY) {
    target->x = t->whiteX;
    target->y = t->whiteY;
  } else if (::KeepsNativeWhite(*t)) {
    // ownWhite is all zero until the run has measured it, so a y of 0 means there is no white to
    // aim at yet.
    if (!(ownWhite.y > 0)) return false;
    target->x = ownWhite.x;
    target->y = ownWhite.y;
  } else if (CalcDaylightChromaticity(t->whitePointKelvin, &target->x, &target->y) != 0) {
    return false;
  }
  target->z = 1 - target->x - target->y;
  return true;
}

long CCalibrationProcess::GetDeviceSerialNumber() { return device_ ? device_->GetSerialNumber() : 0; }

// Without a patch callback nothing is shown and there is no wait, yet the result is still true.
// With one, the call blocks for the settle time, so a reading taken right after it sees the
// settled patch.
bool CCalibrationProcess::ShowPatch(int red, int green, int blue) {
  if (!patch_) return true;
  patch_(static_cast<uint16_t>(red), static_cast<uint16_t>(green), static_cast<uint16_t>(blue));
  if (settleMilliseconds_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(settleMilliseconds_));
  return true;
}

void CCalibrationProcess::Pause(int milliseconds) {
  // The settle time serves only as a switch here; the length of the pause is the argument.
  if (settleMilliseconds_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool CCalibrationProcess::ShowPatchLevels(double red, double green, double blue) {
  // Adding 0.5 before the cast rounds to the nearest step: 0.5 * 255 + 0.5 = 128.
  return ShowPatch(static_cast<int>(red * 255 + 0.5), static_cast<int>(green * 255 + 0.5),
                   static_cast<int>(blue * 255 + 0.5));
}

// Reads whatever the display shows at the moment; unlike MeasurePatch it puts up no patch and asks
// for a single reading.
bool CCalibrationProcess::MeasureOnScreen(YxyMeasurement* out) {
  if (!Ready()) return false;
  if (device_->IsGammaFamilyType()) {
    device_->MeasureRedChannel();
    device_->MeasureGreenChannel();
    device_->MeasureBlueChannel();
    device_->ComputeYxyFromChannels(out);
  } else if (!device_->MeasureYxy(out, 1)) {
    return ReadingTaken(false);
  }
  ColorDebugTrace("vxscmTakeYxyMeasurement (Yxy) %f %f %f \n", out->Y, out->x, out->y);
  return ReadingTaken(std::isfinite(out->Y) && std::isfinite(out->x) && std::isfinite(out->y));
}

// A reading that fails (a sensor the light saturates, say) stops the run
// as a failed measurement, whichever step took it: what would follow
// works on no light.  One that fails after a stop was asked for is that
// stop's.
bool CCalibrationProcess::ReadingTaken(bool taken) {
  if (!taken && !IsStopRequested()) RequestStop(true, true);
  return taken;
}

// Each channel is read while its primary alone is lit, so every reading must directly follow its
// own patch, and the combined value is computed last. The blue patch is left on the display. Three
// patches mean three settle times, 600 ms at the default of 200.
bool CCalibrationProcess::Combine(YxyMeasurement* out, int red, int green, int blue) {
  ShowPatch(red, 0, 0);
  device_->MeasureRedChannel();
  ShowPatch(0, green, 0);
  device_->MeasureGreenChannel();
  ShowPatch(0, 0, blue);
  device_->MeasureBlueChannel();
  device_->ComputeYxyFromChannels(out);
  return std::isfinite(out->Y) && std::isfinite(out->x) && std::isfinite(out->y);
}

bool CCalibrationProcess::MeasurePatch(YxyMeasurement* out, int red, int green, int blue) {
  if (!Ready()) return false;
  if (device_->IsGammaFamilyType()) return ReadingTaken(Combine(out, red, green, blue));
  ShowPatch(red, green, blue);
  // Dark patches get 10 readings instead of 5. One channel below 30 is enough, so pure red (255,
  // 0, 0) counts as dark too.
  const int count = red < 30 || green < 30 || blue < 30 ? 10 : 5;
  return ReadingTaken(device_->MeasureYxy(out, count));
}

bool CCalibrationProcess::MeasurePatchLevels(YxyMeasurement* out, double red, double green, double blue) {
  if (!Ready()) return false;
  if (device_->IsGammaFamilyType()) {
    return ReadingTaken(
        Combine(out, static_cast<int>(red * 255), static_cast<int>(green * 255), static_cast<int>(blue * 255)));
  }
  ShowPatchLevels(red, green, blue);
  const int count = red * 255 < 30 || green * 255 < 30 || blue * 255 < 30 ? 10 : 5;
  return ReadingTaken(device_->MeasureYxy(out, count));
}

bool CCalibrationProcess::ToXYZ(const YxyMeasurement& m, double* xyz) {
  const double yxy[3] = {m.Y, m.x, m.y};
  return YxyToXYZ(yxy, xyz);
}

// Prefers the device's own conversion. Otherwise XYZ is divided by 1.2 * Y, which takes the
// luminance out: a Y of 120 is divided by 144 and becomes 0.833, as does any other, so rgb
// reflects the chromaticity alone. A reading with no light returns false before the division.
bool CCalibrationProcess::ComputeRelativeRGB(const YxyMeasurement& m, double* rgb) {
  if (device_ && device_->SupportsRGBdataConversion()) return device_->GetRGBFromYxy(m, rgb);
  double xyz[3];
  if (!ToXYZ(m, xyz) || xyz[1] == 0) return false;
  for (double& v : xyz) v /= 1.2 * m.Y;
  XYZToDisplayRGB(xyz, rgb);
  return true;
}

bool CCalibrationProcess::ReadPair(int index, int16_t* value) {
  return monitor_ && ControlAnswered(index, monitor_->GetPhotometryControl(index, value));
}

// A value outside the control's range is not sent (and ends nothing).
bool CCalibrationProcess::WriteControl(int index, int16_t value) {
  if (!monitor_ || !monitor_->ControlValueAllowed(index, value)) return false;
  return ControlAnswered(index, monitor_->SetPhotometryControl(index, value));
}

// A present control that no longer answers ends the run: its target
// cannot be reached, and the monitor may no longer answer at all.
bool CCalibrationProcess::ControlAnswered(int index, bool answered) {
  // A control the record does not list as present may fail without ending the run; the caller just
  // gets false.
  if (!answered && record_ && record_->controls[index].present) StopAsRefusedByMonitor();
  return answered;
}

namespace {
constexpr int kGainIndexes[3] = {kVcpIndexRedGain, kVcpIndexGreenGain, kVcpIndexBlueGain};
constexpr int kBiasIndexes[3] = {kVcpIndexRedBias, kVcpIndexGreenBias, kVcpIndexBlueBias};
}  // namespace

// Reads red, green, blue and stops at the first failure, so after false the array may be only
// partly filled.
bool CCalibrationProcess::GetGains(int16_t* rgb) {
  return ReadPair(kGainIndexes[0], rgb) && ReadPair(kGainIndexes[1], rgb + 1) && ReadPair(kGainIndexes[2], rgb + 2);
}

// Writes in the same order and also stops at the first failure; channels written before it keep
// their new gain.
bool CCalibrationProcess::SetGains(const int16_t* rgb) {
  return WriteControl(kGainIndexes[0], rgb[0]) && WriteControl(kGainIndexes[1], rgb[1]) &&
         WriteControl(kGainIndexes[2], rgb[2]);
}

bool CCalibrationProcess::GetBiases(int16_t* rgb) {
  return ReadPair(kBiasIndexes[0], rgb) && ReadPair(kBiasIndexes[1], rgb + 1) && ReadPair(kBiasIndexes[2], rgb + 2);
}

bool CCalibrationProcess::SetBiases(const int16_t* rgb) {
  return WriteControl(kBiasIndexes[0], rgb[0]) && WriteControl(kBiasIndexes[1], rgb[1]) &&
         WriteControl(kBiasIndexes[2], rgb[2]);
}

bool CCalibrationProcess::GetBrightness(int16_t* value) { return ReadPair(kVcpIndexBrightness, value); }
bool CCalibrationProcess::SetBrightness(int16_t value) { return WriteControl(kVcpIndexBrightness, value); }
bool CCalibrationProcess::GetContrast(int16_t* value) { return ReadPair(kVcpIndexContrast, value); }
bool CCalibrationProcess::SetContrast(int16_t value) { return WriteControl(kVcpIndexContrast, value); }

bool CCalibrationProcess::HasBrightness() { return monitor_ && monitor_->IsBrightnessAdjustable(); }
bool CCalibrationProcess::HasContrast() { return monitor_ && monitor_->IsContrastAdjustable(); }
// The three gains are present in the record's control table.
bool CCalibrationProcess::HasGains() {
  if (!monitor_ || !record_) return false;
  // All three gains are needed, because SetGains and GetGains handle them as one set.
  for (int index : kGainIndexes) {
    if (!record_->controls[index].present) return false;
  }
  return true;
}
bool CCalibrationProcess::HasBiasControl() { return monitor_ && monitor_->HasBiasControl(); }
bool CCalibrationProcess::HasColorCurve() {
  return monitor_ && record_ && (record_->controls[kVcpIndexColorCurveAdjust].present || record_->colorCurvePassed);
}

bool vxscmCalcAbsoluteRatio(const double* data1, const double* data2, double* ratio) {
  if (FILE* debug = ColorDebugFile()) {
    std::fprintf(debug, ">>> vxscmCalcAbsoluteRatio data1](%f %f %f), data2=(%f %f %f), dRatio=(%f %f %f)\n", data1[0],
                 data1[1], data1[2], data2[0], data2[1], data2[2], ratio[0], ratio[1], ratio[2]);
    std::fflush(debug);
  }
  if (data2[0] == 0 || data2[1] == 0 || data2[2] == 0) return false;
  // Each component is read before it is written, so ratio may be the same array as data1 or data2.
  for (int c = 0; c < 3; ++c) ratio[c] = data1[c] / data2[c];
  ColorDebugTrace("<<< vxscmCalcAbsoluteRatio %f %f %f\n", ratio[0], ratio[1], ratio[2]);
  return true;
}

// Pulls each ratio towards 1, which makes a correction gentler: 1.21 becomes 1.1 and 0.81 becomes
// 0.9. A negative component turns into NaN.
void vxscmRootScaleRatio(double* v) {
  ColorDebugTrace(">>> vxscmRootScaleRatio %f %f %f\n", v[0], v[1], v[2]);
  for (int c = 0; c < 3; ++c) v[c] = std::sqrt(v[c]);
  ColorDebugTrace("<<< vxscmRootScaleRatio %f %f %f\n", v[0], v[1], v[2]);
}

bool vxscmCalcRelativeRatio(double* v) {
  if (v[1] == 0) return false;
  // Copied first because the loop overwrites v[1] with 1 before it reaches blue. With (0.8, 0.5,
  // 0.4) the result is (1.6, 1, 0.8); dividing by v[1] itself would leave blue at 0.4.
  const double green = v[1];
  for (int c = 0; c < 3; ++c) v[c] /= green;
  ColorDebugTrace("vxscmCalcRelativeRatio %f %f %f\n", v[0], v[1], v[2]);
  return true;
}
