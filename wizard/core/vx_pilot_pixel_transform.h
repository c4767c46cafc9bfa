#pragma once
// A pixel transform of the picture pages' previews: it keeps the pixmap and
// the rectangle it is run over (the whole pixmap when none is given) and is
// set to a position of the option matrix before each use.
#include <cstdint>

#include "imaging/formats/pixmap.h"

class TVxPilotPixelTransform : public TPixelTransform {
 public:
  virtual ~TVxPilotPixelTransform() = default;
  virtual void SetParameters(int16_t x, int16_t y) = 0;

  void Begin(QsaPixmap* pixmap, const QsaRect* rect) override {
    pixmap_ = pixmap;
    hasRect_ = rect != nullptr;
    if (rect) rect_ = *rect;
  }
  void End() override {}

 protected:
  QsaPixmap* pixmap_ = nullptr;
  QsaRect rect_{};
  bool hasRect_ = false;
};
