#pragma once
// A pixel transform of the picture pages' previews: it is set to a position
// of the option matrix before each use and works pixel by pixel, so it has
// nothing to set up before a pixmap or to finish after it.
#include <cstdint>

#include "imaging/formats/pixmap.h"

class TVxPilotPixelTransform : public TPixelTransform {
 public:
  virtual ~TVxPilotPixelTransform() = default;
  virtual void SetParameters(int16_t x, int16_t y) = 0;

  void Begin(QsaPixmap*, const QsaRect*) override {}
  void End() override {}
};
