// The check of a printed reduced chart: 45 patches, each one of the chart's
// entries, each measured colour plausible for its entry.
#include <cmath>

#include "colorlib/spaces/color_convert.h"
#include "colorlib/spaces/color_space_codes.h"
#include "engine/printer/reduced_chart.h"
#include "framework/core/system_services.h"
#include "framework/platform/paths.h"

namespace {

// What the check keeps between patches: the chart and the paper patch.
struct ChartCheck {
  const QsaMeasData* deviceSet;
  const QsaMeasData* colourSet;
  const QsaReducedChartEntry* table;
  bool rgb;
  int paperIndex = -1;
  double paper[3] = {};
};

// One patch: its chart entry's device values (single precision), the
// entry's reference and the measured colour in 'LCh ', and the measured
// values as read.
struct PatchColours {
  float device[4] = {};
  double reference[3] = {};
  double measured[3] = {};
  double measuredRaw[10] = {};
};

bool IsPaperEntry(const float* d, bool rgb) {
  return rgb ? d[0] == 255 && d[1] == 255 && d[2] == 255 : d[0] == 0 && d[1] == 0 && d[2] == 0 && d[3] == 0;
}

bool IsNearNeutral(const float* d, bool rgb) {
  const bool balanced = std::fabs(d[0] - d[1]) < 30 && std::fabs(d[0] - d[2]) < 30 && std::fabs(d[2] - d[1]) < 30;
  return balanced || (!rgb && d[3] > 50);
}

// False when the conversion fails or gives a value that is not a number
// (which no comparison below would reject).
bool ToLCh(icColorSpaceSignature space, const double* values, double* lch) {
  QsaColorRec out{};
  if (QsaColorConvert(space, values, kQsaSigLCh, &out) != kQsaOk) return false;
  for (int c = 0; c < 3; ++c) lch[c] = out.value[c];
  return std::isfinite(lch[0]) && std::isfinite(lch[1]) && std::isfinite(lch[2]);
}

// Finds the patch's entry and converts both colours; false when the patch
// matches no entry or cannot be read or converted.
bool ReadPatch(const ChartCheck& check, int index, PatchColours* patch) {
  double values[10] = {};
  if (QsaMeasDataGetPatch(check.deviceSet, index, values) != kQsaOk) return false;
  float device[4] = {};
  for (int c = 0; c < 4; ++c) device[c] = static_cast<float>(values[c]);
  const int dimensions = check.rgb ? 3 : 4;
  const int entry = QsaFindChartEntry(check.table, kQsaReducedChartPatches, dimensions, device);
  if (entry < 0) return false;
  for (int c = 0; c < 4; ++c) patch->device[c] = static_cast<float>(check.table[entry].device[c]);
  const icColorSpaceSignature space = QsaMeasDataGetColorSpace(check.colourSet);
  double reference[10] = {check.table[entry].reference[0], check.table[entry].reference[1],
                          check.table[entry].reference[2]};
  return ToLCh(space, reference, patch->reference) &&
         QsaMeasDataGetPatch(check.colourSet, index, patch->measuredRaw) == kQsaOk &&
         ToLCh(space, patch->measuredRaw, patch->measured);
}

// The paper's lightness must be plausible; a later patch that measures
// like the paper is a blank patch.
int16_t CheckPaper(ChartCheck* check, int index, const PatchColours& patch) {
  const double* m = patch.measuredRaw;
  if (IsPaperEntry(patch.device, check->rgb)) {
    check->paperIndex = index;
    for (int c = 0; c < 3; ++c) check->paper[c] = m[c];
    return m[0] > 100 || m[0] < 20 ? kQsaChartRejected : kQsaChartPassed;
  }
  const double* p = check->paper;
  const bool blank = std::fabs(m[0] - p[0]) < 1 && std::fabs(m[1] - p[1]) < 2 && std::fabs(m[2] - p[2]) < 2;
  return check->paperIndex >= 0 && blank ? kQsaChartBlankPatch : kQsaChartPassed;
}

// Lightness, then chroma for near-neutral entries or hue for chromatic
// entries of middle lightness, against the reference.
bool IsPlausible(const PatchColours& patch, bool rgb) {
  double measuredHue = patch.measured[2], referenceHue = patch.reference[2];
  if (measuredHue > 270 && referenceHue < 90)
    referenceHue += 360;
  else if (measuredHue < 90 && referenceHue > 270)
    measuredHue += 360;
  if (std::fabs(patch.measured[0] - patch.reference[0]) >= 55) return false;
  if (IsNearNeutral(patch.device, rgb)) return std::fabs(patch.measured[1] - patch.reference[1]) < 50;
  const bool judgedByHue = patch.reference[0] >= 30 && patch.reference[0] <= 80;
  return !judgedByHue || std::fabs(measuredHue - referenceHue) < 90;
}

int16_t CheckPatch(ChartCheck* check, int index) {
  PatchColours patch;
  if (!ReadPatch(*check, index, &patch)) return kQsaChartRejected;
  const int16_t paper = CheckPaper(check, index, patch);
  if (paper != kQsaChartPassed) return paper;
  return IsPlausible(patch, check->rgb) ? kQsaChartPassed : kQsaChartRejected;
}

}  // namespace

int QsaFindChartEntry(const QsaReducedChartEntry* table, int entries, int dimensions, const float* values) {
  for (int i = 0; i < entries; ++i) {
    bool match = true;
    for (int c = 0; c < dimensions && match; ++c) match = std::fabs(table[i].device[c] - values[c]) < 0.1;
    if (match) return i;
  }
  return -1;
}

int16_t QsaCheckReducedChart(const QsaMeasData* deviceSet, const QsaMeasData* colourSet) {
  if (!deviceSet || !colourSet) return kQsaChartMissingSet;
  const int channels = QsaColorSpaceChannels(QsaMeasDataGetColorSpace(deviceSet));
  if (QsaMeasDataGetCount(deviceSet) != kQsaReducedChartPatches) return kQsaChartWrongPatchCount;
  char folder[kQsaPathSize];
  QsaGetProgramFolder(folder);
  if (QsaLoadReducedChartOverride(folder, channels) != kQsaOk) return kQsaChartRejected;
  ChartCheck check{deviceSet, colourSet, QsaReducedChartTable(channels), QsaReducedChartIsRGB(channels)};
  for (int i = 0; i < kQsaReducedChartPatches; ++i) {
    const int16_t result = CheckPatch(&check, i);
    if (result != kQsaChartPassed) return result;
  }
  return kQsaChartPassed;
}
