/*
 * Reads the mapping's named settings into TsmCiecamParameters, with a default for each missing
 * key. Most numbers are taken as given; switches are cut at a threshold, and some clipping values
 * are limited, truncated or inverted so that later code can use them directly. The settings are
 * read in four groups, and each call overwrites the fields it reads, which lets PrepareSteps scale
 * maxHueShift afterwards without the change carrying over to the next run.
 */
#include "engine/gamut/ciecam_parameters.h"

#include <algorithm>

#include "engine/gamut/gamut_mapping.h"

namespace {

// The comparison is strict, so a value equal to the threshold is off. The default passes through
// the same test as a given value.
uint8_t Flag(const TQsaGamutMapping& m, const char* key, double fallback, double threshold) {
  return m.GetParameterDouble(key, fallback) > threshold ? 1 : 0;
}

double Unit(const TQsaGamutMapping& m, const char* key, double fallback) {
  return std::clamp(m.GetParameterDouble(key, fallback), 0.0, 1.0);
}

void ReadCorrectionLimits(const TQsaGamutMapping& m, TsmCiecamParameters* p) {
  // The cast drops the fraction, so 4.3 is read as 4.
  p->iccVersion = static_cast<int32_t>(m.GetParameterDouble("ICCProfileVersion", 2));
  p->colourfulnessThreshold = m.GetParameterDouble("ColorfOflightCorrectionThreshold", 0.25);
  p->changeWeight = m.GetParameterDouble("canChangeAnyColor", 1);
  p->maxLightnessCorrection = m.GetParameterDouble("MaxLightnessCorrection", 40);
  p->minLightnessCorrection = m.GetParameterDouble("MinLightnessCorrection", -40);
  p->maxLightnessCorrectionRate = m.GetParameterDouble("MaxLightnessCorrectionRate", 0.7);
  p->maxLightnessVsColourfulnessRate = m.GetParameterDouble("MaxLightnessVsColorfulnessRate", 0.6);
  p->normalLightnessVsColourfulnessRate = m.GetParameterDouble("NormalLightnessVsColorfulnessRate", 0.25);
}

void ReadHueShift(const TQsaGamutMapping& m, TsmCiecamParameters* p) {
  p->hueCorrectionWidth = m.GetParameterDouble("HueCorrectionWidth", 8);
  p->hueCorrectionFactor15 = m.GetParameterDouble("HueCorrectionfactor15", 0);
  p->hueCorrectionFactor40 = m.GetParameterDouble("HueCorrectionfactor40", 1);
  p->hueCorrectionFactor85 = m.GetParameterDouble("HueCorrectionfactor85", 2);
  p->maxHueShift = m.GetParameterDouble("MaxHueShift", 20);
  p->minPrimaryLuminance = m.GetParameterDouble("MinPrimaryLuminance", 25);
  p->applyHueShift = Flag(m, "ApplyHueShift", 1, 0.5);
  p->applyHueFlattening = Flag(m, "ApplyHueFlattening", 1, 0.5);
  p->rgbHueShiftFactor = m.GetParameterDouble("RGBHueShiftFactor", 0.5);
}

void ReadClipping(const TQsaGamutMapping& m, TsmCiecamParameters* p) {
  const double method = m.GetParameterDouble("MappingMethod", 3);
  // Values below 1, negative ones included, become 0; from 1 up the fraction is dropped, so 2.9
  // selects 2.
  p->mappingMethod = method < 1 ? 0 : static_cast<int32_t>(method);
  // The threshold of 0.1 is lower than for most switches: 0.3 turns this on but would leave
  // ApplyHueShift off.
  p->controlHueShifts = Flag(m, "ControlHueShifts", 1, 0.1);
  p->doesTheMapping = Flag(m, "DoesTheMapping", 1, 0.1);
  p->cuspPivot = m.GetParameterDouble("CuspPivot", 0.5);
  // Stored as the reciprocal: the default 0.9 gives about 1.11. The floor of 0.01 avoids division
  // by zero and a negative slope, and caps the result at 100.
  p->gamutBorderSlope = 1 / std::max(m.GetParameterDouble("MinGamutBorderSlope", 0.9), 0.01);
  p->minClipping = Unit(m, "MinClipping", 0.2);
  p->maxClipping = Unit(m, "MaxClipping", 0.9);
  const double reduction = m.GetParameterDouble("MaxChromaReduction", 2.5);
  // A negative reduction counts as 0.
  p->maxChromaReduction = reduction > 0 ? reduction : 0;
  p->interpolateSmooth = Flag(m, "InterpolateSmooth", 0, 0.5);
  // The default 1.01 is truncated to method 1.
  p->clippingMethod = static_cast<int32_t>(m.GetParameterDouble("ClippingMethod", 1.01));
  p->controlLightnessCorrection = Flag(m, "ControlLightnessCorrection", 0, 0.5);
  p->forceDeviceBlack = Flag(m, "ForceDeviceBlackUse", 0, 0.5);
  // Needs both limits read and clamped first. It keeps the lower one from passing the upper: 0.95
  // and 0.5 end as 0.5 and 0.5.
  p->minClipping = std::min(p->minClipping, p->maxClipping);
}

void ReadHullLimits(const TQsaGamutMapping& m, TsmCiecamParameters* p) {
  p->alwaysMulticolour = Flag(m, "AlwaysUseMulticolorGamutMapping", 0, 0.5);
  p->tetraSideLowerLimit = m.GetParameterDouble("TetraSideLowerLimitForConcavity", 8);
  p->tetraSideUpperLimit = m.GetParameterDouble("TetraSideUpperLimit", 20);
  p->tetraVolumeLimit = m.GetParameterDouble("TetraLowerVolumeLimit", 0.15);
  p->tetraFaceSurfaceLimit = m.GetParameterDouble("TetraFaceLowerSurfaceLimit", 0.25);
}

}  // namespace

void TsmReadCiecamParameters(const TQsaGamutMapping& mapping, TsmCiecamParameters* out) {
  ReadCorrectionLimits(mapping, out);
  ReadHueShift(mapping, out);
  ReadClipping(mapping, out);
  ReadHullLimits(mapping, out);
}
