#include "wizard/print/vx_measuring_status.h"

#include "wizard/print/vx_table_measuring.h"

namespace {

constexpr int32_t kSlowMeasurementMs = 1000;
// Texts of a swipe that was not recognised.
constexpr int32_t kTextNotReadCleanly = 95400;  // the strip asked for, out of order
constexpr int32_t kTextLooksLikeStrip = 95401;  // another strip's colours
constexpr int32_t kTextFitsNoStrip = 95402;     // colours of no strip of the chart
constexpr int32_t kTextPatchesLost = 95403;     // too few patches read, slowly
constexpr int32_t kTextReferencesDoubted = 95404;  // the table read no strip where the references place it
constexpr int32_t kTextOtherStripRead = 95406;     // the table read another strip where the references place one
// The reference patches found off their marks: one, two or three of them.
constexpr int32_t kTextReferencesOff[] = {95405, 95410, 95411};

// Why a swipe was not taken, and what to do.  Too few samples over in a
// moment is a swipe too fast; else the texts say which strip the colours
// look like, if any.
VxStatusLine StripError(const VxMeasuringView& view) {
  const int32_t strip = view.strip + 1;
  switch (view.correlatorStatus) {
    case 1: return {90204, true};
    case 2: return {90205, true};
    case 3:
      if (view.nearestStrip >= 0) return {90206, true, {view.nearestStrip + 1, strip}};
      return {90207, true};
    default: break;
  }
  if (view.stripPatches <= 0) return {90207, true};
  if (view.samplesRead < view.stripPatches)
    return {view.durationMs < kSlowMeasurementMs ? 90202 : kTextPatchesLost, true, {view.samplesRead, view.stripPatches}};
  if (view.nearestStrip == view.strip) return {kTextNotReadCleanly, true, {strip, 0}};
  if (view.nearestStrip >= 0) return {kTextLooksLikeStrip, true, {view.nearestStrip + 1, strip}};
  return {kTextFitsNoStrip, true, {strip, 0}};
}

// The reference patches found off their marks, each named.
VxStatusLine ReferencesOff(uint32_t misplaced) {
  VxStatusLine line{0, true};
  int32_t named = 0;
  for (int32_t reference = 0; reference < 3; ++reference)
    if (misplaced & (1u << reference)) line.numbers[named++] = reference + 1;
  line.stringId = kTextReferencesOff[named - 1];
  return line;
}

// The table stopped where the reference patches place no strip, or
// another: the reference patches that are off when they were found, else
// the strip read there.
VxStatusLine TableError(const VxMeasuringView& view) {
  if (view.misplacedReferences & 7u) return ReferencesOff(view.misplacedReferences);
  if (view.otherStrip >= 0) return {kTextOtherStripRead, true, {view.strip + 1, view.otherStrip + 1}};
  return {kTextReferencesDoubted, true, {view.strip + 1, 0}};
}

}  // namespace

VxStatusLine VxMeasuringStatus(const VxMeasuringView& view) {
  const bool scanning = view.tableMode && view.tableState == kVxTableScanning;
  // A table that stopped says why, though the readings taken before it
  // may be complete.
  if (view.tableMode && view.error && view.referencesDoubted) return TableError(view);
  if (view.tableMode && view.error) return {kQsaChartNotRecognised, true};
  if (view.complete && !scanning) return {90208, false};
  if (view.tableMode && view.tableState == kVxTableIdle) return {90993, false};
  if (view.stripMode) return view.error ? StripError(view) : VxStatusLine{90203, false, {view.strip + 1, 0}};
  return {view.error ? 90201 : 90200, view.error};
}

std::string VxRowName(int32_t row) {
  if (row < 26) return std::string(1, static_cast<char>('A' + (row < 0 ? 0 : row)));
  return std::string("A") + static_cast<char>('A' + (row - 26) % 26);
}
