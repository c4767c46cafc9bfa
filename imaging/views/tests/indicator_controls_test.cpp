// The indicator pictures on a dialog under Wine: the gamut triangle of a
// display profile over the xy diagram, the quality marker on its scale
// and the gamma curves of screen 0, painted through the dialog's paint
// messages.  VIEWS_SHOWCASE_SECONDS keeps the dialog on the screen for a
// screenshot.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "colorlib/icc/profile.h"
#include "colorlib/icc/tag_values.h"
#include "framework/dialogs/dialog_win32.h"
#include "framework/platform/gamma_ramps.h"
#include "imaging/views/indicator_controls_win32.h"
#include "imaging/views/window_bitmaps_win32.h"
#include "view_showcase.h"

namespace {

constexpr int16_t kIndicatorDialog = 301;
enum : int16_t { kGamut = 1, kCurves = 2, kQuality = 3 };

using view_test::Repaint;
using view_test::Showcase;

// A display profile with sRGB-like primaries; without green when asked.
QsaProfileRec* DisplayProfile(bool withGreen) {
  QsaProfileRec* profile = nullptr;
  EXPECT_EQ(QsaICCNewProfile(&profile, nullptr), kQsaOk);
  EXPECT_EQ(QsaICCSetXYZTag(profile, QsaFourCC("rXYZ"), 41.24, 21.26, 1.93), kQsaOk);
  if (withGreen) EXPECT_EQ(QsaICCSetXYZTag(profile, QsaFourCC("gXYZ"), 35.76, 71.52, 11.92), kQsaOk);
  EXPECT_EQ(QsaICCSetXYZTag(profile, QsaFourCC("bXYZ"), 18.05, 7.22, 95.05), kQsaOk);
  return profile;
}


// Places the item at the top-left corner with the size in pixels.
QsaRect PlaceItem(TDialog& dialog, int16_t item, int16_t left, int16_t top, int16_t width, int16_t height) {
  QsaRect rect{top, left, int16_t(top + height), int16_t(left + width)};
  dialog.SetItemRect(item, &rect);
  return rect;
}

// A video card of its own: the ramp held in memory.
class VirtualRamps : public QsaGammaRamps {
 public:
  VirtualRamps() {
    for (int c = 0; c < 3; ++c)
      for (int i = 0; i < 256; ++i) ramp_[c * 256 + i] = uint16_t(i * 257);
  }
  QsaStatus Read(int, uint16_t* ramp) override {
    std::copy(ramp_, ramp_ + 768, ramp);
    return kQsaOk;
  }
  QsaStatus Write(int, const uint16_t* ramp) override {
    std::copy(ramp, ramp + 768, ramp_);
    return kQsaOk;
  }
  uint16_t ramp_[768];
};

}  // namespace

TEST(IndicatorControls, GamutTriangleOfTheProfileIsDrawnOnTheDiagram) {
  TDialog dialog(kIndicatorDialog);
  ASSERT_EQ(dialog.Create(0, nullptr, 0, 0), kQsaOk);
  SetWindowPos(dialog.GetHWND(), nullptr, 20, 20, 420, 300, SWP_NOZORDER);
  dialog.SetBackColor(QsaRGB{236, 233, 216});
  const QsaRect item = PlaceItem(dialog, kGamut, 10, 10, 175, 175);
  TMntGammutPictureCntrl gamut;
  ASSERT_EQ(gamut.Attach(&dialog, kGamut), kQsaOk);  // loads "DefaultShoesole"
  EXPECT_EQ(gamut.SetProfile(nullptr), kQsaBadArgument);

  QsaProfileRec* broken = DisplayProfile(false);
  EXPECT_EQ(gamut.SetProfile(broken), kQsaTagMissing);
  double Yxy[3] = {1, 1, 1};
  for (int n = 0; n < 3; ++n) {  // collapsed onto the lower-left corner
    gamut.GetPrimary(n, Yxy);
    EXPECT_EQ(Yxy[1], 0.0);
    EXPECT_EQ(Yxy[2], 0.0);
  }
  QsaICCFreeProfile(broken);

  QsaProfileRec* profile = DisplayProfile(true);
  ASSERT_EQ(gamut.SetProfile(profile), kQsaOk);
  gamut.GetPrimary(0, Yxy);
  EXPECT_NEAR(Yxy[1], 0.64, 0.002);
  EXPECT_NEAR(Yxy[2], 0.33, 0.002);
  QsaICCFreeProfile(profile);

  dialog.Show();
  Repaint(dialog.GetHWND());
  HDC dc = GetDC(dialog.GetHWND());
  // The red corner (112, 117 inside the item) and the middle of the
  // red-blue side carry the foreground colour; the diagram's white
  // shows beside them.
  EXPECT_EQ(GetPixel(dc, item.left + 112, item.top + 117), RGB(0, 0, 0));
  gamut.GetPrimary(2, Yxy);
  QsaPoint blue{int16_t(item.bottom - 175 * Yxy[2]), int16_t(item.left + 175 * Yxy[1])};
  EXPECT_EQ(GetPixel(dc, (item.left + 112 + blue.h) / 2, (item.top + 117 + blue.v) / 2), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, item.left + 170, item.top + 100), RGB(255, 255, 255));
  ReleaseDC(dialog.GetHWND(), dc);
  dialog.Close();
}

TEST(IndicatorControls, QualityMarkerSitsOnTheScaleAndGammaCurvesDraw) {
  TDialog dialog(kIndicatorDialog);
  ASSERT_EQ(dialog.Create(0, nullptr, 0, 0), kQsaOk);
  SetWindowPos(dialog.GetHWND(), nullptr, 20, 20, 420, 300, SWP_NOZORDER);
  dialog.SetBackColor(QsaRGB{236, 233, 216});
  TMntGammutPictureCntrl gamut;
  PlaceItem(dialog, kGamut, 10, 10, 175, 175);
  ASSERT_EQ(gamut.Attach(&dialog, kGamut), kQsaOk);
  QsaProfileRec* profile = DisplayProfile(true);
  ASSERT_EQ(gamut.SetProfile(profile), kQsaOk);
  QsaICCFreeProfile(profile);
  VirtualRamps card;  // linear on all three channels but blue at the top
  card.ramp_[2 * 256 + 255] = 60000;
  QsaGammaRamps* system = QsaInstallGammaRamps(&card);
  TGammaCurveControl curves;
  const QsaRect curveItem = PlaceItem(dialog, kCurves, 200, 10, 180, 120);
  ASSERT_EQ(curves.Attach(&dialog, kCurves), kQsaOk);
  curves.SetScreen(0);

  const QsaRect scale = PlaceItem(dialog, kQuality, 10, 200, 300, 24);
  TQualityIndicatorControl quality;
  ASSERT_EQ(quality.AttachWithColor(&dialog, kQuality, QsaRGB{250, 220, 0}), kQsaOk);
  HBITMAP bitmap = nullptr;
  ASSERT_EQ(QsaLoadBitmap(0, "QualityScale", dialog.GetHWND(), &bitmap, nullptr), kQsaOk);
  quality.SetBitmap(bitmap);
  quality.SetValue(2.5);
  EXPECT_EQ(quality.GetValue(), 1.0);
  quality.SetValue(-0.5);
  EXPECT_EQ(quality.GetValue(), -0.5);
  quality.SetValue(1.0);

  dialog.Show();
  Repaint(dialog.GetHWND());
  HDC dc = GetDC(dialog.GetHWND());
  // Value 1: the marker's 6 pixels end at the item's right edge, filled
  // with the marker colour inside a black frame.
  EXPECT_EQ(GetPixel(dc, scale.right - 3, scale.bottom - 10), RGB(250, 220, 0));
  EXPECT_EQ(GetPixel(dc, scale.right - 1, scale.bottom - 10), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, scale.right - 6, scale.bottom - 10), RGB(0, 0, 0));
  EXPECT_NE(GetPixel(dc, scale.right - 8, scale.bottom - 10), RGB(250, 220, 0));
  quality.SetValue(-1.0);
  Repaint(dialog.GetHWND());
  EXPECT_EQ(GetPixel(dc, scale.left + 3, scale.bottom - 10), RGB(250, 220, 0));
  EXPECT_NE(GetPixel(dc, scale.right - 3, scale.bottom - 10), RGB(250, 220, 0));
  // The three curves run together: black where they coincide (entry 128
  // at h 90, v 60 up from the bottom), blue where blue leaves them (the
  // segment from entry 254).
  EXPECT_EQ(GetPixel(dc, curveItem.left + 90, curveItem.bottom - 61), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, curveItem.left + 178, curveItem.bottom - 120), RGB(0, 0, 0));    // entry 253
  EXPECT_EQ(GetPixel(dc, curveItem.left + 179, curveItem.bottom - 120), RGB(0, 0, 255));  // entry 254
  ReleaseDC(dialog.GetHWND(), dc);

  quality.SetValue(0.4);
  Repaint(dialog.GetHWND());
  Showcase();
  dialog.Close();
  QsaInstallGammaRamps(system);
}
