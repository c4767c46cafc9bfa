/*
 * Finds a chart's white patch and puts it into words. VxFindWhitePatch sorts the two sets into
 * device and colour data, takes the white corner's index from the first, and reads label and Lab
 * values at that index from the second. The other two functions work on the record it fills.
 */
#include "wizard/core/vx_white_patch.h"

#include <cmath>
#include <cstdio>

#include "colorlib/measure/chart_layout.h"
#include "colorlib/measure/meas_data.h"
#include "colorlib/spaces/color_space_codes.h"
#include "framework/core/string_tables.h"
#include "wizard/core/vx_profiling_data.h"

namespace {

constexpr int32_t kTextWhitePatch = 90317;
constexpr double kLightestWhite = 75, kMostChroma = 15;

bool IsColourSet(const QsaMeasData* set) { return set && QsaColorSpaceIsCIE(QsaMeasDataGetColorSpace(set)); }
bool IsDeviceSet(const QsaMeasData* set) {
  return set && QsaMeasDataGetColorSpace(set) != kQsaSigSpectrum && !IsColourSet(set);
}

}  // namespace

bool VxFindWhitePatch(const TVxProfilingData& data, VxWhitePatch* out, bool halfTurn) {
  const bool sampleIsDevice = IsDeviceSet(data.sampleData);
  const QsaMeasData* device = sampleIsDevice ? data.sampleData : data.referenceData;
  const QsaMeasData* colour = sampleIsDevice ? data.referenceData : data.sampleData;
  // Spectral data is not a device set, so it may serve as the colour side.
  if (!IsDeviceSet(device) || !colour || IsDeviceSet(colour) ||
      QsaMeasDataGetCount(device) != QsaMeasDataGetCount(colour))
    return false;
  // The colour space is set on a copy, which leaves the caller's set as it was.
  QsaMeasDataPtr deviceCopy(QsaMeasDataDuplicate(device)), lab(QsaMeasDataDuplicate(colour));
  if (!deviceCopy || !lab || QsaMeasDataSetColorSpace(lab.get(), kQsaSigLab) != kQsaOk) return false;
  const int shown = QsaMeasDataGetCornerIndex(deviceCopy.get(), kQsaCornerWhite);
  // Counts from the other end: of 24 patches, index 5 becomes 18. A negative index stays negative
  // and fails below.
  const int index = halfTurn && shown >= 0 ? QsaMeasDataGetCount(device) - 1 - shown : shown;
  double values[10] = {};
  char label[32] = {};
  if (index < 0 || QsaMeasDataGetPatch(lab.get(), index, values) != kQsaOk ||
      QsaMeasDataGetPatchLabel(colour, index, label, sizeof label) <= 0)
    return false;
  out->label = label;
  for (int i = 0; i < 3; ++i) out->lab[i] = values[i];
  return true;
}

std::string VxDescribeWhitePatch(const VxWhitePatch& white) {
  char text[512];
  std::snprintf(text, sizeof text, QsaGetString(kTextWhitePatch), white.label.c_str(), white.lab[0], white.lab[1],
                white.lab[2]);
  return text;
}

bool VxWhiteIsLightAndNeutral(const VxWhitePatch& white) {
  // Chroma is the distance from the grey axis: a* 3 and b* -4 give 5.
  return white.lab[0] >= kLightestWhite && std::hypot(white.lab[1], white.lab[2]) <= kMostChroma;
}
