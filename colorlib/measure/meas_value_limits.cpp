#include "colorlib/measure/meas_value_limits.h"

#include <cmath>
#include <cstring>

#include "colorlib/measure/meas_data.h"
#include "colorlib/measure/meas_numbers.h"
#include "colorlib/spaces/spectral_tables.h"
#include "colorlib/spaces/tristimulus.h"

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
constexpr char kEmission[] = "Emission";  // the ILLUMINATION_NAME of a set of lights' spectra

// The channel of a Lab colour whose tristimulus value (X from a*, Y from
// L*, Z from b*) lies below what noise allows, as when its chroma is too
// large for its lightness; -1 when there is none.
int32_t LabBeyondTristimulus(const double* lab) {
  double xyz[3];
  QsaLabToXYZ(lab, QsaD50White, xyz);
  if (xyz[1] < kTristimulusLow) return 0;
  if (xyz[0] < kTristimulusLow) return 1;
  if (xyz[2] < kTristimulusLow) return 2;
  return -1;
}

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
  // Spectra of lights are powers in their instrument's units, not reflectances.
  const bool emission = std::strcmp(QsaMeasDataGetKeyword(set, "ILLUMINATION_NAME", ""), kEmission) == 0;
  const icColorSpaceSignature space = emission && set->colorSpace == kQsaSigSpectrum ? 0 : set->colorSpace;
  for (int32_t patch = 0; patch < set->count; ++patch) {
    const double* row = set->values + static_cast<size_t>(patch) * set->channels;
    int32_t channel = 0;
    while (channel < set->channels && !QsaMeasValueImpossible(space, channel, row[channel])) ++channel;
    if (channel == set->channels && space == kQsaSigLab) channel = LabBeyondTristimulus(row);
    if (channel < 0 || channel == set->channels) continue;
    if (found) *found = {patch, channel, row[channel]};
    return true;
  }
  return false;
}

std::string QsaMeasChannelLabel(icColorSpaceSignature space, int32_t channel) {
  static const char* const kLab[] = {"L*", "a*", "b*"};
  static const char* const kXyz[] = {"X", "Y", "Z"};
  if (channel >= 0 && channel < 3 && space == kQsaSigLab) return kLab[channel];
  if (channel >= 0 && channel < 3 && space == kQsaSigXYZ) return kXyz[channel];
  if (space == kQsaSigSpectrum) return std::to_string(kQsaFirstBandNm + kQsaBandStepNm * channel) + " nm";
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
