/*
 * Turns tables of parameter names, option keys and default texts into SetParameter calls on a
 * gamut mapping. A row's value is looked up in the session's options and falls back to the default
 * text; a walk over a table ends its calls at the first failure. The perceptual and saturation
 * setters then settle the forced device black and the debug switch. Order matters for the
 * perceptual set, because its multicolour rows set again parameters that the intent rows have
 * already set.
 */
#include "engine/builders/printer_mapping_parameters.h"

#include "colorlib/separation/separation_param.h"
#include "engine/api/option_store.h"
#include "engine/api/tsm_handle.h"
#include "engine/gamut/gamut_mapping.h"

namespace {

// A parameter, the option that sets it (null: always the default) and the default.
struct ParameterRow {
  const char* parameter;
  // The same key may stand in more than one table; each table can then give it a different
  // default.
  const char* key;
  // Defaults are kept as text because the mapping receives its parameters as text, exactly as an
  // option would supply them.
  const char* fallback;
};

// The parameters set for both the perceptual and the saturation mapping,
// each with its option and default per intent, in the order they are set.
struct IntentRow {
  const char* parameter;
  const char* perceptualKey;
  const char* perceptualDefault;
  const char* saturationKey;
  const char* saturationDefault;
};

constexpr IntentRow kIntentRows[] = {
    {"canChangeAnyColor", "canChangeAnyColorP", "1.0", "canChangeAnyColorS", "1.0"},
    {"MaxLightnessCorrection", ".MaxLightnessCorrectionP", "40.0", ".MaxLightnessCorrectionS", "40.0"},
    {"MinLightnessCorrection", ".MinLightnessCorrectionP", "-40.0", ".MinLightnessCorrectionS", "-40.0"},
    {"MaxLightnessCorrectionRate", ".MaxLightnessCorrectionRateP", "0.7", ".MaxLightnessCorrectionRateS", "1.0"},
    {"ControlLightnessCorrection", ".ControlLightnessCorrectionP", "0.0", ".ControlLightnessCorrectionS", "0.0"},
    {"MappingMethod", ".MappingMethodP", "5.0", ".MappingMethodS", "0.0"},
    {"LightnessStrictness", "StrictnessLPerceptual", "0.5", "StrictnessLSaturation", "0.50"},
    {"ColorfOflightCorrectionThreshold", ".ColorfOflightCorrectionThresholdP", "0.25",
     ".ColorfOflightCorrectionThresholdS", "0.2"},
    {"MaxLightnessVsColorfulnessRate", ".MaxLightnessVsColorfulnessRateP", "0.6",
     ".MaxLightnessVsColorfulnessRateS", "0.65"},
    {"NormalLightnessVsColorfulnessRate", ".NormalLightnessVsColorfulnessRateP", "0.3",
     ".NormalLightnessVsColorfulnessRateS", "0.3"},
    {"CuspPivot", ".CuspPivotP", "0.3", ".CuspPivotS", "0.3"},
    {"MinGamutBorderSlope", ".MinGamutBorderSlopeP", "0.5", ".MinGamutBorderSlopeS", "1.0"},
    {"MaxClipping", ".MaxClippingP", "0.9", ".MaxClippingS", "0.9"},
    {"MinClipping", ".MinClippingP", "0.2", ".MinClippingS", "0.4"},
    {"MaxChromaReduction", "MaxChromaReductionP", "2.5", ".MaxChromaReductionS", "2.0"},
    {"ClippingMethod", ".ClippingMethodP", "1.0", ".ClippingMethodS", "0.0"},
    {"HueCorrectionfactor15", ".HueCorrectionfactor15P", "0.0", ".HueCorrectionfactor15S", "0.0"},
    {"HueCorrectionfactor40", ".HueCorrectionfactor40P", "1.0", ".HueCorrectionfactor40S", "1.0"},
    {"HueCorrectionfactor85", ".HueCorrectionfactor85P", "2.0", ".HueCorrectionfactor85S", "2.0"},
    {"HueCorrectionWidth", ".HueCorrectionWidthP", "8.0", ".HueCorrectionWidthS", "15.0"},
    {"MaxHueShift", ".MaxHueShiftP", "20.0", ".MaxHueShiftS", "25.0"},
    {"MinPrimaryLuminance", ".MinPrimaryLuminanceP", "25.0", ".MinPrimaryLuminanceS", "25.0"},
    {"ApplyHueShift", ".ApplyHueShiftP", "1.0", ".ApplyHueShiftS", "1.0"},
    {"ApplyHueFlattening", ".ApplyHueFlatteningP", "1.0", ".ApplyHueFlatteningS", "1.0"},
    {"RGBHueShiftFactor", ".RGBHueShiftFactorP", "0.5", ".RGBHueShiftFactorS", "1.0"},
    {"AlwaysUseMulticolorGamutMapping", ".AlwaysUseMulticolorGamutMappingP", "0.0",
     ".AlwaysUseMulticolorGamutMappingS", "0.0"},
    {"InterpolateSmooth", ".InterpolateSmoothP", "0.0", ".InterpolateSmoothS", "0.0"},
};

constexpr ParameterRow kCommonRows[] = {
    {"HueCorrection", "HueCorrection", "1.0"},
    {"MappingTolerance", ".MappingTolerance", "1.0"},
    {"TetraSideUpperLimit", ".TetraSideUpperLimit", "40.0"},
    {"TetraLowerVolumeLimit", ".TetraLowerVolumeLimit", "0.01"},
    {"TetraFaceLowerSurfaceLimit", ".TetraFaceLowerSurfaceLimit", "0.48"},
    {"handleConcaveGamuts", ".handleConcaveGamuts", "1.0"},
    {"ReferenceGamut", ".ReferenceGamut", ""},
};

// The colorimetric mapping's parameters: method, lightness strictness,
// lightness correction, cusp pivot, border slope, clipping, no free colour
// change, smooth interpolation and debug output.
constexpr ParameterRow kColorimetricRows[] = {
    {"MappingMethod", "MappingMethodC", "0.0"},
    {"LightnessStrictness", "StrictnessLColorimetric", "0.0"},
    {"ColorfOflightCorrectionThreshold", "ColorfOflightCorrectionThresholdC", "0.5"},
    {"CuspPivot", "CuspPivotC", "0.3"},
    {"MinGamutBorderSlope", ".MinGamutBorderSlopeC", "1.0"},
    {"ClippingMethod", ".ClippingMethodC", "0.0"},
    {"canChangeAnyColor", nullptr, "0.0"},
    {"InterpolateSmooth", ".InterpolateSmoothC", "0.0"},
    {"PrintDebugOutput", ".PrintDebugOutputC", "0.0"},
};

// The multicolour defaults of the perceptual set.
constexpr ParameterRow kMulticolorRows[] = {
    {"ApplyHueShift", ".ApplyHueShiftP", "0.0"},
    {"MaxLightnessCorrection", ".MaxLightnessCorrectionP", "20.0"},
    {"MinLightnessCorrection", ".MinLightnessCorrectionP", "-20.0"},
    {"MaxLightnessCorrectionRate", ".MaxLightnessCorrectionRateP", "0.35"},
};

// A null key bypasses the option store, so no option can change that row. The colorimetric
// canChangeAnyColor is such a row and is passed as 0.0 every time.
QsaStatus SetRow(const TsmSession* session, TGamutMapping* mapping, const ParameterRow& row) {
  return mapping->SetParameter(row.parameter, row.key ? TsmGetOptionText(session, row.key, row.fallback) : row.fallback);
}

// The row count comes from the array type, so a row added to a table is picked up without a
// separate count. After a failure the remaining rows are not sent.
template <size_t N>
QsaStatus WalkRows(const TsmSession* session, TGamutMapping* mapping, const ParameterRow (&rows)[N]) {
  QsaStatus status = kQsaOk;
  for (size_t i = 0; i < N && status == kQsaOk; ++i) status = SetRow(session, mapping, rows[i]);
  return status;
}

QsaStatus WalkIntentRows(const TsmSession* session, TGamutMapping* mapping, bool perceptual) {
  QsaStatus status = kQsaOk;
  for (const IntentRow& row : kIntentRows) {
    // Reduces the five-column row to the three columns of one intent, so that both intents go
    // through the same SetRow.
    const ParameterRow one{row.parameter, perceptual ? row.perceptualKey : row.saturationKey,
                           perceptual ? row.perceptualDefault : row.saturationDefault};
    // The loop runs on after a failure but sends nothing more, which keeps the first failing
    // status for the caller.
    if (status == kQsaOk) status = SetRow(session, mapping, one);
  }
  return status;
}

// The separation's ink maxima as the mapping's device black.
QsaStatus GiveDeviceBlack(const TsmSession* session, TGamutMapping* mapping) {
  const QsaSeparationParam* separation = session->handle ? session->handle->separation : nullptr;
  // A CMYK session with forced black therefore needs a separation record; without one the whole
  // perceptual or saturation call ends with kQsaBadArgument.
  if (!separation) return kQsaBadArgument;
  int16_t type = 0;
  double startK = 0, widthK = 0;
  QsaColorRec black{};
  black.space = kQsaSigCMYK;
  // The ink maxima go straight into the colour record's channel values. Type, start and width are
  // fetched only because the call returns them and are then dropped.
  QsaStatus status = QsaSeparationParamGet(separation, &type, &startK, &widthK, black.value, nullptr, nullptr, nullptr);
  if (status == kQsaOk) status = mapping->SetDeviceBlack(black);
  // Switched on only after the mapping has accepted the black, so the flag is not raised without a
  // colour behind it.
  if (status == kQsaOk) status = mapping->SetParameter("ForceDeviceBlackUse", "1.0");
  return status;
}

// The forced device black (CMYK only) and then the debug switch, after the
// perceptual and saturation parameters.
QsaStatus ForceBlackAndDebug(const TsmSession* session, TGamutMapping* mapping, QsaStatus status,
                             const ParameterRow& debug) {
  // The option defaults to 1.0, so CMYK output forces its black unless the caller sets 0.5 or
  // less. Other device spaces take the else branch whatever the option says.
  if (TsmGetOptionDouble(session, ".ForceBlackCMYK", 1.0) > 0.5 && session->deviceColorSpace == kQsaSigCMYK) {
    if (status != kQsaOk) return status;
    status = GiveDeviceBlack(session, mapping);
  } else {
    // Sent even when the intent rows failed, and its own result is dropped; the status passed in
    // decides what is returned.
    mapping->SetParameter("ForceDeviceBlackUse", "0.0");
  }
  return status == kQsaOk ? SetRow(session, mapping, debug) : status;
}

}  // namespace

QsaStatus TsmSetMappingParameters(TsmSession* session, TGamutMapping* mapping) {
  if (!session || !mapping) return kQsaBadArgument;
  const QsaStatus status = WalkRows(session, mapping, kCommonRows);
  // The major version is in the top byte of an ICC version word, so 0x04000000 and above give
  // "4.0", while 0x02400000 gives "2.0". A 3.x word or a session without a handle also gives
  // "2.0".
  const bool version4 = session->handle && session->handle->version > 0x03FFFFFFu;
  mapping->SetParameter("ICCProfileVersion", version4 ? "4.0" : "2.0");
  return status;
}

QsaStatus TsmSetPerceptualMappingParameters(TsmSession* session, TGamutMapping* mapping, bool multicolor) {
  if (!session || !mapping) return kQsaBadArgument;
  QsaStatus status = WalkIntentRows(session, mapping, true);
  status = ForceBlackAndDebug(session, mapping, status, {"PrintDebugOutput", ".PrintDebugOutputP", "1.0"});
  // These rows reuse the option keys of the intent rows. With no option set,
  // MaxLightnessCorrection goes from 40.0 to 20.0; with one set, the same option value is simply
  // sent again. They must therefore stay behind WalkIntentRows.
  if (status == kQsaOk && multicolor) status = WalkRows(session, mapping, kMulticolorRows);
  return status;
}

QsaStatus TsmSetSaturationMappingParameters(TsmSession* session, TGamutMapping* mapping) {
  if (!session || !mapping) return kQsaBadArgument;
  const QsaStatus status = WalkIntentRows(session, mapping, false);
  // Differs from the perceptual call in the debug default, which is 0.0 here and 1.0 there.
  return ForceBlackAndDebug(session, mapping, status, {"PrintDebugOutput", ".PrintDebugOutputS", "0.0"});
}

QsaStatus TsmSetColorimetricMappingParameters(TsmSession* session, TGamutMapping* mapping) {
  if (!session || !mapping) return kQsaBadArgument;
  const QsaStatus status = WalkRows(session, mapping, kColorimetricRows);
  // The colorimetric mapping does not go through ForceBlackAndDebug, so its device black stays
  // unforced for CMYK too, whatever .ForceBlackCMYK says.
  mapping->SetParameter("ForceDeviceBlackUse", "0.0");
  return status;
}
