#pragma once
// The option record of a colour transform: whether its grid comes from the
// device-link build, and that build's settings.
#include <cstdint>

#include "colorlib/icc/profile.h"

struct QsaTransformOptions {
  uint32_t buildLinkLut;
  QsaProfileLocation sourceProfile;
  QsaProfileLocation destinationProfile;
  int16_t intent;
  int32_t blackAxisMode, greyAxisMode, cornerFixOff;
  int16_t cornerRadius;
  double chromaBoostScale;
  int32_t blackGenerationMode;
  double blackGenerationStart, maximumBlack;
  double totalInkLimit;
};
