#include "colorlib/measure/meas_value_limits.h"

#include <cmath>

#include "colorlib/measure/meas_data.h"
#include "colorlib/measure/meas_numbers.h"

namespace {

// L* of a surface lies in 0..100; the margin takes noise on black and an
// optically brightened white.
constexpr double kLightnessLow = -2, kLightnessHigh = 105;
// No surface colour comes near +-200; a display's primaries stay within it.
constexpr double kChromaticLimit = 300;
// Noise can take a tristimulus value of black a little below 0.
constexpr double kTristimulusLow = -1;
// Fluorescent inks and papers reflect up to about twice the light they get.
constexpr double kReflectanceLow = -1, kReflectanceHigh = 3;
constexpr int32_t kFirstBand = 380, kBandStep = 10;

}  // namespace

bool QsaMeasValueImpossible(icColorSpaceSignature space, int32_t channel, double value) {
  if (!std::isfinite(value)) return true;
  switch (space) {
    case kQsaSigLab:
      if (channel == 0) return value < kLightnessLow || value > kLightnessHigh;
      return std::fabs(value) > kChromaticLimit;
    case kQsaSigXYZ: return value < kTristimulusLow;
    case kQsaSigSpectrum: return value < kReflectanceLow || value > kReflectanceHigh;
    default: return false;
  }
}

bool QsaMeasFindImpossibleValue(const QsaMeasData* set, QsaMeasImpossibleValue* found) {
  if (!set || !set->values) return false;
  for (int32_t patch = 0; patch < set->count; ++patch) {
    const double* row = set->values + static_cast<size_t>(patch) * set->channels;
    for (int32_t channel = 0; channel < set->channels; ++channel) {
      if (!QsaMeasValueImpossible(set->colorSpace, channel, row[channel])) continue;
      if (found) *found = {patch, channel, row[channel]};
      return true;
    }
  }
  return false;
}

std::string QsaMeasChannelLabel(icColorSpaceSignature space, int32_t channel) {
  static const char* const kLab[] = {"L*", "a*", "b*"};
  static const char* const kXyz[] = {"X", "Y", "Z"};
  if (channel >= 0 && channel < 3 && space == kQsaSigLab) return kLab[channel];
  if (channel >= 0 && channel < 3 && space == kQsaSigXYZ) return kXyz[channel];
  if (space == kQsaSigSpectrum) return std::to_string(kFirstBand + kBandStep * channel) + " nm";
  return std::to_string(channel + 1);
}

bool QsaMeasDescribeImpossibleValue(const QsaMeasData* set, QsaMeasTextFault* fault) {
  QsaMeasImpossibleValue found;
  if (!QsaMeasFindImpossibleValue(set, &found)) return false;
  const QsaMeasPatch& patch = set->patches[found.patch];
  *fault = QsaMeasTextFault();
  fault->kind = QsaMeasTextFaultKind::kImpossibleValue;
  fault->patch = patch.name ? patch.name : std::to_string(found.patch + 1);
  fault->field = QsaMeasChannelLabel(set->colorSpace, found.channel);
  QsaMeasAppendShortestNumber(fault->word, found.value);
  return true;
}
