/*
 * Turns a display profile's parameters tag into the wizard's white, luminance and gamma targets.
 * The import first passes header and tag checks that leave the data alone, then writes the white,
 * then luminance and gamma, and last has the data apply its stored calibration. The native white,
 * used when the profile names no white, comes from the stored measurements and can also be taken
 * on its own.
 */
#include "wizard/monitor/vx_profile_targets.h"

#include <cmath>
#include <memory>

#include "colorlib/icc/profile_file.h"
#include "colorlib/icc/tag_text.h"
#include "colorlib/spaces/color_space_codes.h"
#include "colorlib/spaces/spectral.h"
#include "framework/core/monitor_record.h"
#include "framework/core/property_tree.h"
#include "wizard/monitor/vx_monitor_targets.h"

namespace {

constexpr uint32_t kDisplayClass = 0x6D6E7472;  // 'mntr'
constexpr uint32_t kParameterTag = 0x506D7472;  // 'Pmtr'


// A number item written as a text or as an integer.
double NumberOf(const QsaPropertyTree* options, const char* name, double fallback) {
  // The integer reading is made first and becomes the default of the double reading, so either
  // form of the item is accepted.
  return QsaGetDoubleProperty(options, name,
                              QsaGetIntegerProperty(options, name, static_cast<int32_t>(fallback)));
}

VxPropertyTreePtr ReadParameters(const QsaProfileLocation* location) {
  QsaProfileRec* profile = nullptr;
  if (QsaICCOpenProfile(&profile, location) != kQsaOk) return nullptr;
  VxPropertyTreePtr tree(QsaNewPropertyTree());
  // A tree whose tag could not be read is dropped, so the caller sees null for this failure as for
  // a profile that did not open; the opened profile is freed either way.
  if (tree && QsaICCGetSettingsFromTextTag(tree.get(), profile, kParameterTag) != kQsaOk) tree.reset();
  QsaICCFreeProfile(profile);
  return tree;
}

void TakeWhite(const QsaPropertyTree* options, TVxMonitorWizardData* d) {
  // All three components are required: with ".WhiteZ" missing, the temperature is tried instead.
  if (QsaHasProperty(options, ".WhiteX") && QsaHasProperty(options, ".WhiteY") && QsaHasProperty(options, ".WhiteZ")) {
    const double xyz[3] = {NumberOf(options, ".WhiteX", d->whiteXYZ[0]), NumberOf(options, ".WhiteY", d->whiteXYZ[1]),
                           NumberOf(options, ".WhiteZ", d->whiteXYZ[2])};
    VxWhiteAtY100(xyz, d->whiteXYZ);
    d->kelvin = VxColorTemperatureOfXYZ(d->whiteXYZ);
    d->whitePointSelection = kVxWhiteCustom;
  } else if (QsaHasProperty(options, ".MntrTargetTemperature")) {
    // The fraction is dropped before the selection is looked up, so 6503.7 counts as 6503.
    d->kelvin = std::floor(NumberOf(options, ".MntrTargetTemperature", d->kelvin));
    d->whitePointSelection = d->SelectionForKelvin(d->kelvin);
    QsaDaylightWhitePoint(d->whiteXYZ, d->kelvin);
  } else {
    // Set even without a valid calibration; the white and kelvin then keep their earlier values.
    d->whitePointSelection = kVxWhiteNative;
    VxTakeNativeWhite(d);
  }
}

void TakeLuminanceAndGamma(const QsaPropertyTree* options, TVxMonitorWizardData* d, int32_t nativeGammaIndex) {
  d->useTargetLuminance = QsaHasProperty(options, ".MntrTargetLuminance");
  if (d->useTargetLuminance)
    d->targetLuminance = std::floor(NumberOf(options, ".MntrTargetLuminance", d->targetLuminance));
  d->useNativeGamma = !QsaHasProperty(options, ".MntrTargetGamma");
  // The stored gamma number is left as it was; only the flag and the selection change.
  if (d->useNativeGamma) {
    d->gammaSelection = nativeGammaIndex;
    return;
  }
  d->gamma = NumberOf(options, ".MntrTargetGamma", d->gamma);
  d->gammaSelection = d->SelectionForGamma(d->gamma);
}

}  // namespace

// False does not mean that nothing was taken: an LCD or a projector gets its new white and kelvin
// too, but keeps its luminance target.
bool VxTakeNativeWhite(TVxMonitorWizardData* d) {
  if (!d->calibrationValid) return false;
  VxWhiteAtY100(d->calibrationXYZ[kCalibrationWhiteRecord].value, d->whiteXYZ);
  d->kelvin = VxColorTemperatureOfXYZ(d->whiteXYZ);
  if (d->isLCDDisplay || d->kind == kVxProjectorKind) return false;
  d->useTargetLuminance = 0;
  return true;
}

QsaStatus VxImportTargetsFromProfile(const QsaProfileLocation* location, TVxMonitorWizardData* data,
                                     int32_t nativeGammaIndex) {
  if (!location || !data) return kQsaBadArgument;
  QsaICCHeader header = {};
  const QsaStatus status = QsaICCReadHeaderFromFile(location, &header);
  if (status != kQsaOk) return status;
  if (header.deviceClass != kDisplayClass) return kQsaNotDisplayProfile;
  if (header.colorSpace != kQsaSigRGB) return kQsaNoConversion;
  const VxPropertyTreePtr parameters = ReadParameters(location);
  if (!parameters) return -1;
  const QsaPropertyTree* options = QsaGetSubTree(parameters.get(), "Options");
  TakeWhite(options, data);
  TakeLuminanceAndGamma(options, data, nativeGammaIndex);
  // The targets are already written here, so a failing status from this step does not undo them.
  return data->ApplyStoredCalibration();
}

int32_t VxImportFailureText(QsaStatus status) {
  if (status == kQsaOk || status == kQsaCancelled) return 0;
  return status == kQsaNoConversion ? 90160 : 90161;
}
