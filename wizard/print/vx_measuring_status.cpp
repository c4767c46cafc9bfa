#include "wizard/print/vx_measuring_status.h"

#include "wizard/print/vx_table_measuring.h"

namespace {

constexpr int32_t kSlowMeasurementMs = 1000;

// The correlator's reason; only a swipe that fitted no strip at all and
// was over quickly is blamed on its speed.
int32_t StripErrorString(const VxMeasuringView& view) {
  switch (view.correlatorStatus) {
    case 1: return 90204;
    case 2: return 90205;
    case 3: return 90206;
    default: return view.durationMs < kSlowMeasurementMs ? 90202 : 90207;
  }
}

}  // namespace

VxStatusLine VxMeasuringStatus(const VxMeasuringView& view) {
  const bool scanning = view.tableMode && view.tableState == kVxTableScanning;
  if (view.complete && !scanning) return {90208, false};
  if (view.tableMode && view.error) return {kQsaChartNotRecognised, true};
  if (view.tableMode && view.tableState == kVxTableIdle) return {90993, false};
  if (view.stripMode) return view.error ? VxStatusLine{StripErrorString(view), true} : VxStatusLine{90203, false};
  return {view.error ? 90201 : 90200, view.error};
}

std::string VxRowName(int32_t row) {
  if (row < 26) return std::string(1, static_cast<char>('A' + (row < 0 ? 0 : row)));
  return std::string("A") + static_cast<char>('A' + (row - 26) % 26);
}
