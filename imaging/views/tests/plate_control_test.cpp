// Plates and picture controls on a dialog under Wine: the plate grows its
// item by the border, lends its colour to the items on it and draws its
// face and shadow; a picture control shows a resource picture.
// VIEWS_SHOWCASE_SECONDS keeps the dialog on the screen for a screenshot.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "framework/dialogs/dialog_win32.h"
#include "framework/dialogs/picture_services_win32.h"
#include "imaging/views/picture_controls_win32.h"
#include "imaging/views/plate_control_win32.h"
#include "imaging/views/window_bitmaps_win32.h"
#include "view_showcase.h"

namespace {

constexpr int16_t kPlateDialog = 300;
enum : int16_t { kPlate = 1, kOnPlate = 2, kCheck = 3, kBeside = 4, kPicture = 5 };

QsaRect ItemRect(TDialog& dialog, int32_t item) {
  QsaRect rect{};
  dialog.GetItemRect(item, &rect);
  return rect;
}

using view_test::Showcase;

}  // namespace

TEST(PlateControl, PlateGrowsItsItemAndColoursTheItemsOnIt) {
  ASSERT_EQ(QsaLoadPlateImages(), kQsaOk);
  TDialog dialog(kPlateDialog);
  ASSERT_EQ(dialog.Create(kQsaDialogHidden, nullptr, 0, 0), kQsaOk);
  QsaRect face = ItemRect(dialog, kPlate);
  TPlateControl plate;
  plate.SetBackgroundColor(QsaRGB{90, 140, 210});
  ASSERT_EQ(plate.Attach(&dialog, kPlate), kQsaOk);
  QsaRect grown = ItemRect(dialog, kPlate);
  EXPECT_EQ(grown.left, face.left - 6);  // the margins of the ImageMagick pieces
  EXPECT_EQ(grown.bottom, face.bottom + 6);
  QsaRGB color{};
  dialog.GetItemBackColor(&color, kOnPlate);
  EXPECT_EQ(color.blue, 210);
  dialog.GetItemBackColor(&color, kBeside);
  EXPECT_NE(color.blue, 210);

  TPlateControl twice;  // attaching again grows again
  ASSERT_EQ(twice.Attach(&dialog, kPlate), kQsaOk);
  EXPECT_EQ(ItemRect(dialog, kPlate).left, face.left - 12);
  dialog.Close();
}

TEST(PlateControl, FaceShadowAndPictureArePainted) {
  QsaInstallPictureServices();
  TDialog dialog(kPlateDialog);
  ASSERT_EQ(dialog.Create(0, nullptr, 0, 0), kQsaOk);
  SetWindowPos(dialog.GetHWND(), nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  dialog.SetBackColor(QsaRGB{230, 230, 220});
  TPlateControl plate;
  plate.SetBackgroundColor(QsaRGB{90, 140, 210});
  ASSERT_EQ(plate.Attach(&dialog, kPlate), kQsaOk);
  TResourceDataPictureCntrl picture;
  ASSERT_EQ(picture.Attach(&dialog, kPicture), kQsaOk);
  EXPECT_EQ(picture.LoadBitmapByName("Shadow6"), kQsaOk);
  EXPECT_EQ(picture.LoadBitmapByName("NoSuchPicture"), kQsaAnsweredNo);
  dialog.Show();
  view_test::Repaint(dialog.GetHWND());

  QsaRect outer = ItemRect(dialog, kPlate), shown = ItemRect(dialog, kPicture);
  HDC dc = GetDC(dialog.GetHWND());
  int centreX = (outer.left + outer.right) / 2;
  EXPECT_EQ(GetPixel(dc, outer.left + 8, outer.bottom - 8), RGB(90, 140, 210));  // the face
  // Below the face: highlight rows tinted from the plate colour (150 / 204),
  // then the shadow fading from 40 % of the background to the background.
  EXPECT_EQ(GetPixel(dc, centreX, outer.bottom - 6), RGB(66, 102, 154));
  COLORREF shadow = GetPixel(dc, centreX, outer.bottom - 3);
  EXPECT_LT(GetRValue(shadow), 230);
  EXPECT_GT(GetRValue(shadow), 92);
  EXPECT_EQ(GetPixel(dc, centreX, outer.bottom + 2), RGB(230, 230, 220));  // the dialog around it
  // The picture: Shadow6 (6 x 6) as the largest centred square of the
  // item, its dark corner at the square's top-left, white at its bottom-right.
  int side = std::min(shown.right - shown.left, shown.bottom - shown.top);
  int left = shown.left + (shown.right - shown.left - side) / 2, top = shown.top + (shown.bottom - shown.top - side) / 2;
  EXPECT_LT(GetRValue(GetPixel(dc, left + 1, top + 1)), 140);
  EXPECT_EQ(GetPixel(dc, left + side - 2, top + side - 2), RGB(255, 255, 255));
  ReleaseDC(dialog.GetHWND(), dc);

  Showcase();
  dialog.Close();
  QsaSetPictureServices(nullptr);
}
