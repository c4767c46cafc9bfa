/*
 * Draws three indicators over dialog items: a gamut triangle, gamma curves and a quality marker.
 * The two picture controls let their base class draw first and then paint on top, while the gamma
 * control draws its own white paper. Setters store the values and ask for a redraw; OnDraw fetches
 * the item's rectangle anew. The drawing methods share the port's fore colour with the dialog, so
 * they save it and put it back.
 */
#include "imaging/views/indicator_controls_win32.h"

#include <cstring>

#include "colorlib/icc/tag_values.h"
#include "colorlib/spaces/tristimulus.h"
#include "framework/dialogs/dialog_win32.h"
#include "framework/platform/drawing_port_win32.h"
#include "framework/platform/video_lut.h"
#include "imaging/views/indicator_geometry.h"
#include "imaging/views/window_bitmaps_win32.h"

QsaStatus TMntGammutPictureCntrl::Attach(TDialog* dialog, int16_t item) {
  QsaStatus status = TResourceDataPictureCntrl::Attach(dialog, item);
  if (status != kQsaOk) return status;
  return LoadBitmapByName(kQsaChromaticityPicture);
}

// The loop stops at the first tag that is missing or cannot be converted, and its status is the
// answer.
QsaStatus TMntGammutPictureCntrl::SetProfile(QsaProfileRec* profile) {
  if (!profile) return kQsaBadArgument;
  static const uint32_t kTags[3] = {uint32_t(QsaFourCC("rXYZ")), uint32_t(QsaFourCC("gXYZ")),
                                    uint32_t(QsaFourCC("bXYZ"))};
  QsaStatus status = LoadBitmapByName(kQsaChromaticityPicture);
  for (int n = 0; n < 3 && status == kQsaOk; ++n) {
    double xyz[3] = {};
    status = QsaICCGetXYZTag(profile, kTags[n], &xyz[0], &xyz[1], &xyz[2]);
    // Stored as Y, x, y, so OnDraw takes the chromaticity from elements 1 and 2.
    if (status == kQsaOk) status = QsaColorConvertTristimulusImpl(kQsaSigXYZ, xyz, kQsaSigYxy, primaries_[n]);
  }
  // Clears all three, so that primaries of the new profile are never mixed with those left from
  // the previous one.
  if (status != kQsaOk) std::memset(primaries_, 0, sizeof primaries_);
  // Also done after a failure, so that the old triangle does not stay on screen. Before Attach
  // there may be no owner to tell.
  if (owner_) owner_->InvalidateItem(itemId_);
  return status;
}

void TMntGammutPictureCntrl::GetPrimary(int index, double* Yxy) const {
  std::memcpy(Yxy, primaries_[index], sizeof primaries_[index]);
}

QsaStatus TMntGammutPictureCntrl::OnDraw(TQsaEvent* event) {
  QsaStatus status = TResourceDataPictureCntrl::OnDraw(event);
  if (status != kQsaOk || !owner_) return status;
  QsaRect item{};
  owner_->GetItemRect(itemId_, &item);
  QsaPoint corner[3];
  for (int n = 0; n < 3; ++n) corner[n] = QsaChromaticityPoint(item, primaries_[n][1], primaries_[n][2]);
  QsaRGB saved{};
  QsaGetForeColor(&saved);
  // The dialog leaves its own colour in the port: the triangle is black.
  const QsaRGB black{0, 0, 0};
  QsaSetForeColor(&black);
  // The remainder closes the triangle: 0 to 1, 1 to 2, then 2 back to 0.
  for (int n = 0; n < 3; ++n) QsaDrawLine(corner[n], corner[(n + 1) % 3]);
  QsaSetForeColor(&saved);
  return kQsaOk;
}

QsaStatus TGammaCurveControl::AttachAndColor(TDialog* dialog, int16_t item, int32_t flag) {
  QsaStatus status = TLightweightControl::AttachAndColor(dialog, item, flag);
  if (status == kQsaOk) HidePlaceholderWindow();
  return status;
}

namespace {

// The curves' paper, as the gamut's diagram has it: white, framed, with
// grid lines every fifth of the range.
void DrawGraphPaper(const QsaRect& item) {
  const QsaRGB white{255, 255, 255}, grid{200, 200, 200};
  QsaSetForeColor(&white);
  QsaPaintRect(&item);
  QsaSetForeColor(&grid);
  // The right and bottom edges lie outside the rectangle, so one is taken off to keep the last
  // lines inside. An item from 0 to 101 gives width 100 and lines at 0, 20, 40, 60, 80 and 100;
  // the first and last form the frame.
  const int32_t width = item.right - 1 - item.left, height = item.bottom - 1 - item.top;
  for (int32_t n = 0; n <= 5; ++n) {
    const int16_t h = int16_t(item.left + width * n / 5), v = int16_t(item.top + height * n / 5);
    QsaDrawLine(QsaPoint{item.top, h}, QsaPoint{int16_t(item.bottom - 1), h});
    QsaDrawLine(QsaPoint{v, item.left}, QsaPoint{v, int16_t(item.right - 1)});
  }
}

}  // namespace

QsaStatus TGammaCurveControl::OnDraw(TQsaEvent*) {
  if (!owner_ || !QsaCanSetVideoLut(screen_)) return kQsaOk;
  QsaRect item{};
  owner_->GetItemRect(itemId_, &item);
  QsaVideoLut* table = QsaNewVideoLut();
  if (!table) return kQsaOutOfMemory;
  // If reading the ramp fails, neither paper nor curves are drawn, but the code still runs to the
  // end so that the colour is restored and the table released.
  QsaStatus status = QsaGetVideoLut(table, screen_);
  QsaRGB saved{};
  QsaGetForeColor(&saved);
  if (status == kQsaOk) DrawGraphPaper(item);
  for (int channel = 0; channel < 3 && status == kQsaOk; ++channel) {
    for (int index = 0; index < kQsaVideoLutEntries; ++index) {
      const QsaRGB color = QsaGammaSegmentColor(table, channel, index);
      QsaSetForeColor(&color);
      // Each step joins the previous entry to this one. The first step asks for index -1, so
      // QsaGammaCurvePoint has to accept it.
      QsaDrawLine(QsaGammaCurvePoint(item, table, channel, index - 1), QsaGammaCurvePoint(item, table, channel, index));
    }
  }
  QsaSetForeColor(&saved);
  QsaDisposeMemory(table);
  return status;
}

QsaStatus TQualityIndicatorControl::AttachWithColor(TDialog* dialog, int16_t item, QsaRGB color) {
  QsaStatus status = TDisplayDataPictureCntrl::Attach(dialog, item);
  if (status == kQsaOk) HidePlaceholderWindow();
  // The colour is kept even if attaching failed.
  markerColor_ = color;
  return status;
}

void TQualityIndicatorControl::SetBitmap(HBITMAP bitmap) {
  QsaGetBitmapSize(bitmap, &scaleWidth_, &scaleHeight_);
  TDisplayDataPictureCntrl::SetBitmap(bitmap);
}

void TQualityIndicatorControl::SetValue(double value) {
  // Clamped on the way in, so GetValue may return something other than what was set: 1.5 reads
  // back as 1.
  value_ = QsaClampQualityValue(value);
  Redraw(false);
}

QsaStatus TQualityIndicatorControl::OnDraw(TQsaEvent* event) {
  if (!owner_) return kQsaOk;
  QsaStatus status = TDisplayDataPictureCntrl::OnDraw(event);
  if (status != kQsaOk) return status;
  QsaRect item{};
  owner_->GetItemRect(itemId_, &item);
  // The position is worked out from the item's current rectangle at each drawing.
  const QsaRect marker = QsaQualityMarkerRect(item, value_);
  QsaRGB saved{};
  QsaGetForeColor(&saved);
  QsaSetPenStyle(kQsaPenSolid);
  QsaSetForeColor(&markerColor_);
  // Filled before it is framed, because the fill would otherwise cover the black outline.
  QsaPaintRect(&marker);
  const QsaRGB black{0, 0, 0};
  QsaSetForeColor(&black);
  QsaFrameRect(&marker);
  QsaSetForeColor(&saved);
  return kQsaOk;
}
