/*
 * Drives a measuring table through the SDK: chart columns and rows are turned into table
 * positions, patches are scanned or measured there, and the samples are returned in chart order.
 * SetChartGeometry has to come first, since it stores the reference points, builds the mapping and
 * sets the scan speeds; ScanRow and MeasureAt return -1 while the mapping is not valid. ScanRow
 * records in reversed_ which way it ran, and ReadScan relies on that to turn the samples round.
 */
#include "wizard/core/vx_orvixio_device.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "colorlib/numeric/numeric_kernel.h"
#include "wizard/core/vx_current_device.h"

namespace {

void CopyPoint(const int16_t* from, int16_t* to) {
  to[0] = from[0];
  to[1] = from[1];
}

void CopyPoint(const double* from, double* to) {
  to[0] = from[0];
  to[1] = from[1];
}

double Distance(const double* p, const double* q) { return std::hypot(p[0] - q[0], p[1] - q[1]); }

}  // namespace

TOrvixIODevice::TOrvixIODevice() : TTarvikDevice(kDeviceVxIO) {
  SetShowPrompts(0);
  SetScreenType(kScreenUnknown);
}

QsaStatus TOrvixIODevice::IsKindSupported(int32_t kind) {
  return VxIsReflectiveKind(kind) ? kQsaOk : kQsaKindNotSupported;
}

QsaStatus TOrvixIODevice::Reconnect() { return IsConnected() ? kQsaOk : kQsaNoTable; }

// The request goes to the base class, while the SDK's own beep is set to "no" for either value of
// on.
void TOrvixIODevice::SetBeep(int32_t on) {
  TTarvikDevice::SetBeep(on);
  VxSetSdkFlag("Beep", false);
}

QsaStatus TOrvixIODevice::IsMeasurementModeSupported(int32_t mode) {
  if (mode == kModeSingleEmission || mode == kModeSingleAmbientLight || mode == kModeScanningAmbientLight)
    return kQsaKindNotSupported;
  return TTarvikDevice::IsMeasurementModeSupported(mode);
}

QsaStatus TOrvixIODevice::SetMeasurementMode(int32_t mode) {
  if (mode != kModeSingleReflectance && mode != kModeScanningReflectance) return kQsaKindNotSupported;
  return TTarvikDevice::SetMeasurementMode(mode);
}

int32_t TOrvixIODevice::IsConnected() {
  // The serial is read before the table is asked and selected again afterwards, so the device that
  // was current stays current even if the check changes the SDK's choice.
  const int32_t serial = VxGetDeviceSerialNumber();
  const bool table = VxSdkTableAnswers();
  VxSelectDeviceBySerial(serial);
  return table ? 1 : 0;
}

QsaStatus TOrvixIODevice::ConnectedOption(const char* key, bool on) {
  if (!IsConnected()) return kQsaNoTable;
  return VxSetSdkFlag(key, on) ? kQsaOk : kQsaDeviceCallFailed;
}

QsaStatus TOrvixIODevice::MoveTo(const double* position, int32_t visor) {
  // Sent on every call, so the coordinates do not depend on what an earlier move or position query
  // left in the option.
  const QsaStatus status = ConnectedOption("VxTIsVisorCoordinate", visor != 0);
  if (status != kQsaOk) return status;
  const auto x = static_cast<float>(position[0]), y = static_cast<float>(position[1]);
  return VxOrvixIO().moveTable(x, y) == 0 ? kQsaOk : kQsaDeviceCallFailed;
}

QsaStatus TOrvixIODevice::GetPosition(double* out, int32_t visor) {
  const QsaStatus status = ConnectedOption("VxTIsVisorCoordinate", visor != 0);
  if (status != kQsaOk) return status;
  float x = 0, y = 0;
  if (VxOrvixIO().getTablePosition(&x, &y) != 0) return kQsaDeviceCallFailed;
  out[0] = x;
  out[1] = y;
  return kQsaOk;
}

QsaStatus TOrvixIODevice::Park() {
  if (!IsConnected()) return kQsaNoTable;
  // When the park call does not return 0, the hold is released and the status returned is that of
  // Hold.
  return VxOrvixIO().parkTable() != 0 ? Hold(0) : QsaStatus{kQsaOk};
}

QsaStatus TOrvixIODevice::Hold(int32_t on) { return ConnectedOption("VxTHoldPosition", on != 0); }

QsaStatus TOrvixIODevice::SetScanSpeed(int32_t speed) {
  return QsaToStatus(VxOrvixIO().setOption("VxTScanSpeed", std::to_string(speed).c_str()));
}

QsaStatus TOrvixIODevice::SetElectrostaticFoil(int32_t on) {
  return VxSetSdkFlag("VxTEnableElectrostaticFoil", on != 0) ? kQsaOk : kQsaDeviceCallFailed;
}

QsaStatus TOrvixIODevice::SetElectrostaticFoilButton(int32_t on) {
  return VxSetSdkFlag("VxTEnableElectrostaticFoilButton", on != 0) ? kQsaOk : kQsaDeviceCallFailed;
}

// Offsets from reference point A go through the 2 by 2 mapping and are added to A's table
// position. With A at (0, 0) on the chart and (10, 20) on the table and a mapping of {8, 0, 0, 9},
// column 2, row 3 lands at (26, 47).
void TOrvixIODevice::ChartToTable(int32_t column, int32_t row, double* out) const {
  const double dc = column - refA_[0], dr = row - refA_[1];
  out[0] = mapping_[0] * dc + mapping_[1] * dr + tableA_[0];
  out[1] = mapping_[2] * dc + mapping_[3] * dr + tableA_[1];
}

QsaStatus TOrvixIODevice::SetChartGeometry(const int16_t* a, const int16_t* b, const int16_t* c, const double* ta,
                                           const double* tb, const double* tc, double pitchParam) {
  CopyPoint(a, refA_);
  CopyPoint(ta, tableA_);
  // Both b and c are used only when c lies in a later column than a and b in a later row. If just
  // one of these holds, b stands in for both points; if neither does, a does.
  const bool laterColumn = a[0] < c[0], laterRow = a[1] < b[1];
  const int16_t* single = !laterColumn && !laterRow ? a : b;  // a chart of one column or one row
  const double* singleTable = !laterColumn && !laterRow ? ta : tb;
  CopyPoint(laterColumn && laterRow ? b : single, refB_);
  CopyPoint(laterColumn && laterRow ? tb : singleTable, tableB_);
  CopyPoint(laterColumn && laterRow ? c : single, refC_);
  CopyPoint(laterColumn && laterRow ? tc : singleTable, tableC_);
  const QsaStatus status = BuildMapping();
  mappingValid_ = status == kQsaOk ? 1 : 0;
  // Stored before SetScanTiming runs, which divides by pitchParam_ + 1.
  pitchParam_ = pitchParam;
  // A chart of one column is measured patch by patch: no scan timing.
  if (refC_[0] != refA_[0]) SetScanTiming();
  return status;
}

QsaStatus TOrvixIODevice::BuildMapping() {
  double dc2 = refB_[0] - refA_[0], dr2 = refB_[1] - refA_[1];
  double dc3 = refC_[0] - refA_[0], dr3 = refC_[1] - refA_[1];
  // Reference points on one line: the missing direction is taken at right angles.
  if (std::fabs(dr3 * dc2 - dc3 * dr2) < 0.1) {
    // Turning the vector to C by a right angle makes the determinant dc3² + dr3². For one row with
    // B and C both at (11, 0) from A, dc2 and dr2 become 0 and -11, and the determinant goes from
    // 0 to 121.
    dc2 = dr3;
    dr2 = -dc3;
    if (dc2 == 0 && dr2 == 0) dc2 = 1;
    // Still near zero only when C equals A, as for a single patch. The chart matrix then becomes
    // {1, 0, 0, -1} while the table differences are zero.
    if (std::fabs(dr3 * dc2 - dc3 * dr2) < 0.1) {
      dc3 = dr2;
      dr3 = -dc2;
    }
  }
  const double chart[4] = {dc2, dc3, dr2, dr3};
  const double table[4] = {tableB_[0] - tableA_[0], tableC_[0] - tableA_[0], tableB_[1] - tableA_[1],
                           tableC_[1] - tableA_[1]};
  const QsaStatus status = QsaMatrixRightDivide(2, chart, table, mapping_);
  if (status != kQsaOk) {
    // SetChartGeometry may still call SetScanTiming after a failed division, so mapping_ has to
    // hold defined values; the returned status is what marks it invalid.
    const double identity[4] = {1, 0, 0, 1};
    std::memcpy(mapping_, identity, sizeof identity);
  }
  return status;
}

void TOrvixIODevice::SetScanTiming() {
  double p0[2], p1[2];
  ChartToTable(0, 0, p0);
  ChartToTable(refC_[0], 0, p1);
  // Table distance per column, reduced by pitchParam_: with A in column 0, C in column 10, a
  // distance of 125 and a pitchParam_ of 0.25, the pitch is 125 / 1.25 / 10 = 10.
  const double pitch = Distance(p0, p1) / (pitchParam_ + 1) / (refC_[0] - refA_[0]);
  double k = 0.0046;
  int delay = pitch < 10 ? 300 : 200;
  const double t = GetOption2009();
  if (t > 0.011) {
    k = 0.00884;
    delay += 100;
  }
  VxSetSdkOption("VxTScanDelay", std::to_string(delay).c_str());
  // With a pitch of 10 and t = 0.01 the divisor is 0.0346, giving about 187.9 here and 159.0 for
  // the lower speed; the SDK receives whole numbers, so 187 is sent. The pitch must exceed 4.5 for
  // both to be positive.
  upperSpeed_ = std::min(300.0, (pitch - 3.5) / (3 * t + k));
  lowerSpeed_ = std::min(300.0, (pitch - 4.5) / (3 * t + k));
  currentSpeed_ = upperSpeed_;
  SetScanSpeed(static_cast<int32_t>(currentSpeed_));
}

QsaStatus TOrvixIODevice::AdjustScanSpeed() {
  // Steps down from upper to middle to lower and then stays there. The exact comparison works
  // because currentSpeed_ is copied unrounded from upperSpeed_; only the value sent is truncated.
  currentSpeed_ = currentSpeed_ == upperSpeed_ ? (upperSpeed_ + lowerSpeed_) / 2 : lowerSpeed_;
  return SetScanSpeed(static_cast<int32_t>(currentSpeed_));
}

QsaStatus TOrvixIODevice::RaiseScanSpeed() {
  // The mirror of AdjustScanSpeed: lower to middle, then upper, where it stays.
  currentSpeed_ = currentSpeed_ == lowerSpeed_ ? (upperSpeed_ + lowerSpeed_) / 2 : upperSpeed_;
  return SetScanSpeed(static_cast<int32_t>(currentSpeed_));
}

QsaStatus TOrvixIODevice::ScanRow(int32_t row) {
  if (!mappingValid_) return -1;
  const int32_t patches = refC_[0] - refA_[0] + 1;
  double start[2], end[2], now[2];
  ChartToTable(0, row, start);
  ChartToTable(refC_[0], row, end);
  // Besides finding the table, this sets the visor option to "no", which the direct move or scan
  // below needs for plain table coordinates.
  QsaStatus status = GetPosition(now, 0);
  if (status == kQsaOk) status = SetMeasurementMode(patches > 1 ? kModeScanningReflectance : kModeSingleReflectance);
  if (status == kQsaOk && !VxSetSdkOption("5060", "2")) status = kQsaDeviceCallFailed;
  if (status != kQsaOk) return status;
  const OrvixIOEntryPoints& sdk = VxOrvixIO();
  if (patches == 1) {
    const int32_t moved = sdk.moveTable(static_cast<float>(start[0]), static_cast<float>(start[1]));
    return QsaToStatus(moved != 0 ? moved : sdk.triggerMeasurement());
  }
  // The scan starts at the end nearer to the table's present position, which saves an empty return
  // run: after a forward row, the next one normally runs backward. Equal distances also run
  // backward.
  const bool forward = Distance(now, end) > Distance(now, start);
  const double* from = forward ? start : end;
  const double* to = forward ? end : start;
  const int32_t result = sdk.scanTableRow(static_cast<float>(from[0]), static_cast<float>(from[1]),
                                          static_cast<float>(to[0]), static_cast<float>(to[1]));
  // Updated only once the SDK has taken the scan, so a refused one leaves the earlier direction in
  // place.
  if (result == 0) reversed_ = forward ? 0 : 1;
  return QsaToStatus(result);
}

QsaStatus TOrvixIODevice::MeasureAt(int32_t column, int32_t row) {
  if (!mappingValid_) return -1;
  double place[2];
  ChartToTable(column, row, place);
  // The mode the table was calibrated for: its samples are read as a scan's.
  const QsaStatus status = SetMeasurementMode(kModeScanningReflectance);
  if (status != kQsaOk) return status;
  const OrvixIOEntryPoints& sdk = VxOrvixIO();
  const int32_t moved = sdk.moveTable(static_cast<float>(place[0]), static_cast<float>(place[1]));
  return QsaToStatus(moved != 0 ? moved : sdk.triggerMeasurement());
}

QsaStatus TOrvixIODevice::ReadOnePatch(uint32_t space, double (*colours)[3], double (*spectra)[kDeviceSpectrumBands],
                                       int32_t* count) {
  double spectrum[kDeviceSpectrumBands];
  // The colour is worked out from the spectrum, so one is read even if the caller passes no
  // spectra; the local buffer then receives it.
  double* target = spectra ? spectra[0] : spectrum;
  QsaStatus status = ReadSpectrum(target);
  if (status == kQsaOk && colours) status = ReadSampleColor(space, colours[0], target, 0);
  if (count) *count = status == kQsaOk ? 1 : 0;
  return status;
}

void TOrvixIODevice::PutInChartOrder(double (*colours)[3], double (*spectra)[kDeviceSpectrumBands], int32_t n) {
  // Swaps from both ends inward: of 5 samples, 0 and 4, then 1 and 3 change places and 2 stays. A
  // single sample is left alone, whatever reversed_ says.
  for (int32_t i = 0; i < n / 2; ++i) {
    if (colours) std::swap_ranges(colours[i], colours[i] + 3, colours[n - 1 - i]);
    if (spectra) std::swap_ranges(spectra[i], spectra[i] + kDeviceSpectrumBands, spectra[n - 1 - i]);
  }
}

QsaStatus TOrvixIODevice::ReadScan(uint32_t space, double (*colours)[3], double (*spectra)[kDeviceSpectrumBands],
                                   int32_t max, int32_t* count) {
  int32_t read = 0;
  // A row of two patches or more was scanned (ScanRow), so every sample is read.
  const QsaStatus status = refC_[0] > refA_[0] ? TTarvikDevice::ReadScan(space, colours, spectra, max, &read)
                                               : ReadOnePatch(space, colours, spectra, &read);
  // Limited to max so that the swap stays inside the caller's arrays, while count reports the
  // number read as it is.
  if (status == kQsaOk && reversed_) PutInChartOrder(colours, spectra, std::min(read, max));
  if (count) *count = read;
  return status;
}
