/*
 * Turns the wizard data of a measured display into a finished engine profile.
 * VxComputeMonitorProfile runs the sequence: open the engine, set size and version, hand over the
 * measurement files, set the options, calculate, settle the 'vcgt' tag, then check and stamp. The
 * stages share the engine handle kept in the data, and a failing status from the engine, the
 * files, the calculation or the tag ends the run at that point. The options are first collected as
 * plain key and value text and then set in that order.
 */
#include "wizard/monitor/vx_monitor_profile.h"

#include <cstdio>

#include "colorlib/icc/profile.h"
#include "colorlib/icc/tag_vcgt.h"
#include "framework/core/string_tables.h"
#include "framework/platform/cursors.h"
#include "wizard/core/vx_multi_screen_handler.h"
#include "wizard/core/vx_profile_calculation.h"
#include "wizard/core/vx_profile_check.h"
#include "wizard/core/vx_profile_stamp.h"
#include "wizard/monitor/vx_monitor_targets.h"
#include "wizard/monitor/vx_monitor_wizard_data.h"

namespace {

std::string Format(const char* format, double value) {
  // snprintf cuts a longer number to the 63 characters that fit and still terminates it. The
  // format decides the rounding the engine sees: 6503.7 with "%.0f" becomes "6504".
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

constexpr uint32_t kVcgtSignature = 0x76636774;  // 'vcgt'

bool IsProjector(const TVxMonitorWizardData& data) { return data.kind == kVxProjectorKind; }

// The targets the engine calibrates the profile's tone curves and white to.
void AddTargetOptions(const TVxMonitorWizardData& d, std::vector<VxEngineOption>* options) {
  if (d.canSetVideoLut && !d.useNativeGamma) options->push_back({".MntrTargetGamma", Format("%.1f", d.gamma)});
  if (d.canSetVideoLut && d.whitePointSelection == kVxWhiteCustom) {
    options->push_back({".WhiteX", Format("%.4f", d.whiteXYZ[0])});
    options->push_back({".WhiteY", Format("%.4f", d.whiteXYZ[1])});
    options->push_back({".WhiteZ", Format("%.4f", d.whiteXYZ[2])});
  }
  // A custom white sends its temperature here as well as its XYZ above; only the native white goes
  // without a target temperature.
  if (d.whitePointSelection != kVxWhiteNative)
    options->push_back({".MntrTargetTemperature", Format("%.0f", d.kelvin)});
  if (d.useTargetLuminance) options->push_back({".MntrTargetLuminance", Format("%.0f", d.targetLuminance)});
}

// What was measured of the display and the room.
void AddMeasuredOptions(const TVxMonitorWizardData& d, std::vector<VxEngineOption>* options) {
  if (d.minLuminanceMeasured) options->push_back({".MntrMinLuminance", Format("%.1f", d.minLuminance)});
  // Component 1 is Y, the luminance, and goes out as measured; the temperature function scales its
  // own copy to Y = 100.
  if (d.whiteMeasured) {
    options->push_back({".MntrLuminance", Format("%.0f", d.measuredWhiteXYZ[1])});
    options->push_back({".MntrTemperatur", std::to_string(VxColorTemperatureOfXYZ(d.measuredWhiteXYZ))});
  }
  if (d.ambientMeasured) {
    options->push_back({".MntrAmbientTemperature", Format("%.0f", d.ambientTemperature)});
    options->push_back({".MntAbientLuminance", Format("%.0f", d.ambientLuminance)});
  }
}

}  // namespace

std::vector<VxEngineOption> VxMonitorProfileOptions(const TVxMonitorWizardData& d) {
  std::vector<VxEngineOption> options = {
      {"Copyright", QsaGetString(kVxCopyrightText)},
      {"BlackCompensation", IsProjector(d) ? "1" : "0"},
      {"UseNativeGamma", d.useNativeGamma ? "1" : "0"},
  };
  AddTargetOptions(d, &options);
  AddMeasuredOptions(d, &options);
  if (!IsProjector(d)) options.push_back({"MonitorGammaModel", d.isLaptopDisplay ? "2" : "1"});
  return options;
}

void VxSetMonitorProfileFormat(const TVxMonitorWizardData& data, TsmHandle* handle) {
  // Tested before the kind, so a projector measured with the LT takes the data's size too.
  if (data.isDisplayLt) {
    TSMSetProfileSize(handle, data.profileSize);
    return;
  }
  if (IsProjector(data)) return;
  TSMSetProfileSize(handle, int16_t(VxGetMonitorProfileSize()));
  const int32_t version = VxGetICCProfileVersion();
  TSMSetProfileHeaderInformation(handle, 0, 0, 0, 0, uint32_t(version));
  // The ICC header keeps the major version in the top byte, so 0x04000000 is the lowest version 4
  // value and 0x02400000 stays below it.
  if (version >= 0x04000000) TSMSetOption(handle, "ICCProfileVersion", "4.1");
}

QsaStatus VxAddVcgtTag(const TVxMonitorWizardData& data) {
  QsaProfileRec* profile = nullptr;
  const QsaStatus status = TSMGetProfileRef(data.engineHandle, &profile);
  // Without a profile reference, only a screen whose ramp belongs into the profile has failed; for
  // the others there is no tag to take out.
  if (status != kQsaOk) return data.canSetVideoLut ? status : kQsaOk;
  if (data.canSetVideoLut) return QsaICCSetVcgtFromDisplay(profile, int(data.monitorId));
  // The engine adds whatever ramp it can read; a ramp that cannot be set
  // is no calibration of this screen.
  int found = 0;
  // The lookup's status is not used: removal is tried only on a reported find, so a profile
  // without the tag counts as success.
  QsaICCFindTag(profile, kVcgtSignature, &found);
  return found ? QsaICCRemoveTag(profile, kVcgtSignature) : kQsaOk;
}

QsaStatus VxComputeMonitorProfile(TVxMonitorWizardData* data, const TVxMonitorProfileHooks& hooks) {
  QsaSetArrowCursor();
  QsaStatus status = VxOpenEngine(data);
  if (status != kQsaOk) return status;
  TsmHandle* handle = data->engineHandle;
  VxSetMonitorProfileFormat(*data, handle);
  // The temporary TVxCalculationFiles is destroyed at the end of this condition, before the
  // options are set and the calculation starts.
  if ((status = TVxCalculationFiles().WriteAndRead(data, handle)) != kQsaOk) return status;
  for (const VxEngineOption& option : VxMonitorProfileOptions(*data))
    TSMSetOption(handle, option.key.c_str(), option.value.c_str());
  char optionsPath[kQsaPathSize];
  VxChooseOptionsPath(hooks.optionsPath, optionsPath);
  // The options file comes after the computed options and before the calculation; an empty path
  // means there is none to apply.
  if (optionsPath[0]) VxApplyOptionsFile(handle, optionsPath);
  if ((status = TSMCalcProfile(handle, nullptr, nullptr, nullptr)) != kQsaOk) return status;
  if ((status = VxAddVcgtTag(*data)) != kQsaOk) return status;
  TVxProfileCheck check;
  InitProfileCheck(&check, data, hooks.parentWindow);
  status = RunProfileCheck(&check);
  if (status == kQsaOk) {
    // A gamma that cannot be determined only clears profileGammaValid; the profile still counts as
    // computed.
    data->profileGammaValid = MonitorProfileGamma(&check, &data->profileGamma) == kQsaOk;
    QsaProfileRec* profile = nullptr;
    if (TSMGetProfileRef(handle, &profile) == kQsaOk)
      QsaWriteProfileStamp(profile, data->kind == kVxProjectorKind ? kQsaStampDisplay : kQsaStampAllTags);
    data->NoteProfileComputed();
  }
  // Also needed after a failed check. The early returns above all leave before the check is
  // initialised, so they have nothing to free.
  FreeProfileCheck(&check);
  return status;
}
