#pragma once
// The framework's quality indicator with the program's own 186 x 30 scale
// picture, "QualityIndicatorBG.jpg" in the "Screens" folder.
#include <cstdint>

#include "imaging/views/indicator_controls_win32.h"

class TVxQualityIndicatorControl : public TQualityIndicatorControl {
 public:
  TVxQualityIndicatorControl();

  // The framework's attach, then the scale picture (no language folder);
  // the first failure.
  QsaStatus AttachWithColor(TDialog* dialog, int16_t item, QsaRGB color) override;
};
