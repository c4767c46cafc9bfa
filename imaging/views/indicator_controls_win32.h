#pragma once
// The small indicator pictures of the monitor and validation pages:
// a display profile's primaries on the xy chromaticity diagram, a
// screen's video-card gamma curves, and a marker on a quality scale.
// Windows tree only.
#include <windows.h>

#include <cstdint>

#include "framework/dialogs/controls_win32.h"
#include "imaging/views/picture_controls_win32.h"

struct QsaProfileRec;

// The name of the 175 x 175 picture of the xy diagram behind the gamut
// triangle (x and y from 0 to 1 across it).
constexpr char kQsaChromaticityPicture[] = "DefaultShoesole";

class TMntGammutPictureCntrl : public TResourceDataPictureCntrl {
 public:
  // The base attach, then the diagram picture; the first failure.
  QsaStatus Attach(TDialog* dialog, int16_t item) override;
  // Reloads the picture and takes the primaries from the profile's
  // 'rXYZ', 'gXYZ' and 'bXYZ' tags; on a failure all three become 0 and
  // its status is answered.  20003 for a null profile.
  virtual QsaStatus SetProfile(QsaProfileRec* profile);
  // The picture, then the triangle red - green - blue in black.
  QsaStatus OnDraw(TQsaEvent* event) override;
  // The primary as Yxy (0 red, 1 green, 2 blue).
  void GetPrimary(int index, double* Yxy) const;

 private:
  double primaries_[3][3] = {};
};

class TGammaCurveControl : public TLightweightControl {
 public:
  // The item's window becomes a hidden placeholder the dialog draws over.
  QsaStatus AttachAndColor(TDialog* dialog, int16_t item, int32_t flag) override;
  void SetScreen(int32_t screen) { screen_ = screen; }
  // The screen's current ramp as three curves on framed graph paper;
  // nothing when the ramp cannot be set.
  QsaStatus OnDraw(TQsaEvent* event) override;

 private:
  int32_t screen_ = 0;
};

class TQualityIndicatorControl : public TDisplayDataPictureCntrl {
 public:
  // Attaches and keeps the marker colour.
  virtual QsaStatus AttachWithColor(TDialog* dialog, int16_t item, QsaRGB color);
  // Takes the scale picture and records its size.
  void SetBitmap(HBITMAP bitmap);
  // Kept within -1 .. 1; redrawn.
  void SetValue(double value);
  double GetValue() const { return value_; }
  int32_t GetScaleWidth() const { return scaleWidth_; }
  int32_t GetScaleHeight() const { return scaleHeight_; }
  // The scale, then the marker framed in black.
  QsaStatus OnDraw(TQsaEvent* event) override;

 protected:
  // For a scale picture of known size that is not given by SetBitmap.
  void SetScaleSize(int32_t width, int32_t height) {
    scaleWidth_ = width;
    scaleHeight_ = height;
  }

 private:
  int32_t markerWidth_ = 6;
  int32_t markerHeight_ = 20;
  double value_ = 0.0;
  QsaRGB markerColor_{};
  int32_t scaleWidth_ = 0;
  int32_t scaleHeight_ = 0;
};
