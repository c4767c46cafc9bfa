#pragma once
// The numeric and switch parameters of the CIECAM02 gamut mapping, read
// from the mapping's parameter store with their defaults and limits.
#include <cstdint>

class TQsaGamutMapping;

struct TsmCiecamParameters {
  int32_t iccVersion = 2;
  double colourfulnessThreshold = 0.25;
  double changeWeight = 1.0;
  double maxLightnessCorrection = 40;
  double minLightnessCorrection = -40;
  double maxLightnessCorrectionRate = 0.7;
  double maxLightnessVsColourfulnessRate = 0.6;
  double normalLightnessVsColourfulnessRate = 0.25;
  double hueCorrectionWidth = 8;
  double hueCorrectionFactor15 = 0;
  double hueCorrectionFactor40 = 1;
  double hueCorrectionFactor85 = 2;
  double maxHueShift = 20;
  double minPrimaryLuminance = 25;
  double rgbHueShiftFactor = 0.5;
  double cuspPivot = 0.5;
  double gamutBorderSlope = 1 / 0.9;  // 1 / max(MinGamutBorderSlope, 0.01)
  double minClipping = 0.2;
  double maxClipping = 0.9;
  double maxChromaReduction = 2.5;
  double tetraSideLowerLimit = 8;
  double tetraSideUpperLimit = 20;
  double tetraVolumeLimit = 0.15;
  double tetraFaceSurfaceLimit = 0.25;
  int32_t mappingMethod = 3;
  int32_t clippingMethod = 1;
  uint8_t applyHueShift = 1;
  uint8_t applyHueFlattening = 1;
  uint8_t controlHueShifts = 1;
  uint8_t doesTheMapping = 1;
  uint8_t interpolateSmooth = 0;
  uint8_t controlLightnessCorrection = 0;
  uint8_t forceDeviceBlack = 0;
  uint8_t alwaysMulticolour = 0;
};

// Reads every parameter; missing or unreadable values keep the defaults.
void TsmReadCiecamParameters(const TQsaGamutMapping& mapping, TsmCiecamParameters* out);
