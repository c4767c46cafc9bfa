// The geometry of the colour views: the patch grid in its item and the
// zoomable image view with its quarter turns.
#include <gtest/gtest.h>

#include <cstdint>

#include "imaging/views/image_view_geometry.h"
#include "imaging/views/patch_grid.h"

TEST(PatchGrid, TheAreaKeepsTheGridAspectAndCentresHorizontally) {
  QsaPatchGrid grid = QsaMakePatchGrid(10, 10, 100);
  // QsaRect lists top, left, bottom, right: this item is 200 wide and 100 high, so the square grid
  // is 100 wide and starts at 20 + (200 - 100) / 2 = 70.
  QsaRect area = QsaFitPatchArea(&grid, QsaRect{10, 20, 110, 220});
  EXPECT_EQ(area.left, 70);
  EXPECT_EQ(area.top, 10);
  EXPECT_EQ(area.right - area.left, 100);
  EXPECT_EQ(area.bottom - area.top, 100);
  grid.centreV = 1;
  // The item is now 200 high and 100 wide; with centreV set, the spare 100 is split into 50 above
  // and 50 below.
  area = QsaFitPatchArea(&grid, QsaRect{0, 0, 200, 100});
  EXPECT_EQ(area.top, 50);
  EXPECT_EQ(area.bottom, 150);
  // An item without height gives an area without width, held at the item's left edge and not
  // centred.
  area = QsaFitPatchArea(&grid, QsaRect{30, 40, 30, 90});
  EXPECT_EQ(area.left, 40);
  EXPECT_EQ(area.right, 40);
  grid.keepAspect = 0;
  area = QsaFitPatchArea(&grid, QsaRect{0, 0, 200, 100});
  EXPECT_EQ(area.bottom, 200);
}

TEST(PatchGrid, CellsAndTheCellUnderAPoint) {
  // Both grids get cells of 10 x 10 (240 / 24 and 150 / 15). Only the patch count differs: 360
  // fills the grid, while 264 does not and gets a taller row 13.
  QsaPatchGrid chart = QsaMakePatchGrid(24, 15, 264), plain = QsaMakePatchGrid(24, 15, 360);
  chart.area = plain.area = QsaRect{0, 0, 150, 240};
  QsaRect cell{};
  ASSERT_EQ(QsaPatchCellRect(&chart, 3, 13, &cell), kQsaOk);
  EXPECT_EQ(cell.top, 130);
  EXPECT_EQ(cell.bottom, 150);  // the grey row reaches the bottom
  ASSERT_EQ(QsaPatchCellRect(&plain, 3, 13, &cell), kQsaOk);
  EXPECT_EQ(cell.bottom, 140);
  EXPECT_EQ(cell.left, 30);
  int32_t x = -1, y = -1;
  // QsaPoint lists v before h: 239 / 10 gives column 23 and 149 / 10 gives row 14. The right edge
  // is exclusive, so h = 240 below hits no cell.
  ASSERT_EQ(QsaPatchCellAt(&plain, QsaPoint{149, 239}, &x, &y), kQsaOk);
  EXPECT_EQ(x, 23);
  EXPECT_EQ(y, 14);
  EXPECT_EQ(QsaPatchCellAt(&plain, QsaPoint{10, 240}, &x, &y), kQsaCancelled);
  QsaPatchGrid empty = QsaMakePatchGrid(0, 5, 0);
  EXPECT_EQ(QsaPatchCellRect(&empty, 0, 0, &cell), kQsaBadArgument);
}

TEST(ImageView, FitZoomAndCoordinates) {
  const QsaRect item{0, 0, 400, 400};
  // The tighter side decides: 400 / 1000 = 0.4 against 400 / 500 = 0.8. The next two cases would
  // give 200 and 0.005 and are held to the limits 30 and 0.01.
  EXPECT_DOUBLE_EQ(QsaFitImageZoom(item, QsaRect{0, 0, 500, 1000}), 0.4);
  EXPECT_DOUBLE_EQ(QsaFitImageZoom(item, QsaRect{0, 0, 2, 2}), 30);
  EXPECT_DOUBLE_EQ(QsaFitImageZoom(QsaRect{0, 0, 100, 100}, QsaRect{0, 0, 20000, 20000}), 0.01);
  EXPECT_EQ(QsaFitImageZoom(QsaRect{0, 0, 0, 400}, QsaRect{0, 0, 2, 2}), 0);

  QsaImageView view{QsaRect{10, 20, 410, 420}, 2, 2, 0, 0};
  QsaPoint p = QsaViewToImagePoint(&view, QsaPoint{15, 25}, false);  // 2.5 pixels in
  EXPECT_EQ(p.h, 3);
  EXPECT_EQ(p.v, 3);
  // With true the 2.5 is cut to the pixel that holds the point; with false it is rounded to the
  // nearest pixel edge.
  p = QsaViewToImagePoint(&view, QsaPoint{15, 25}, true);
  EXPECT_EQ(p.h, 2);
  p = QsaViewToImagePoint(&view, QsaPoint{15, 0}, false);  // left of the view: its left edge
  EXPECT_EQ(p.h, 0);
  view.scrollColumn = 7;
  // Column 9 is two columns past the scroll position, so h = 20 + 2 * 2 = 24, and row 1 gives v =
  // 10 + 2 = 12. With true the point moves half a zoomed pixel to 25.
  QsaPoint back = QsaImageToViewPoint(&view, 9, 1, false);
  EXPECT_EQ(back.h, 24);
  EXPECT_EQ(back.v, 12);
  back = QsaImageToViewPoint(&view, 9, 1, true);
  EXPECT_EQ(back.h, 25);
}

TEST(ImageView, QuarterTurnsMovePixelsAndFourRestoreTheImage) {
  // 3 x 2 (width x height); pixel (row, column) holds 10 row + column.
  QsaPixmap* image = nullptr;
  ASSERT_EQ(QsaAllocPixmap(&image, 2, 3, 0, kQsaSigRGB, 8), kQsaOk);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) {
      const uint8_t rgb[3] = {uint8_t(10 * r + c), 0, 0};
      QsaSetPixel(image, r, c, rgb);
    }
  auto at = [](QsaPixmap* p, int r, int c) {
    uint8_t rgb[3];
    QsaGetPixel(p, r, c, rgb);
    return int(rgb[0]);
  };
  QsaPixmap* turned = nullptr;
  ASSERT_EQ(QsaTurnPixmapCopy(image, 1, &turned), kQsaOk);
  EXPECT_EQ(turned->width, 2);
  EXPECT_EQ(turned->height, 3);
  EXPECT_EQ(at(turned, 0, 0), 10);  // the top row is the left column read bottom to top
  EXPECT_EQ(at(turned, 0, 1), 0);
  EXPECT_EQ(at(turned, 2, 0), 12);
  // Type 2 is a half turn, so (0, 0) takes the last pixel, 12. Type 3 turns the other way from
  // type 1, so the right column (2, 12) becomes the top row.
  struct Case {
    int type, row, column, value;
  } cases[] = {{2, 0, 0, 12}, {2, 1, 2, 0}, {3, 0, 0, 2}, {3, 2, 1, 10}};
  for (const Case& k : cases) {
    QsaPixmap* other = nullptr;
    ASSERT_EQ(QsaTurnPixmapCopy(image, k.type, &other), kQsaOk);
    EXPECT_EQ(at(other, k.row, k.column), k.value) << "type " << k.type;
    QsaDisposePixmap(other);
  }
  // Three more turns follow the one above. Each source is disposed of only after its copy has been
  // made.
  for (int i = 0; i < 3; ++i) {
    QsaPixmap* next = nullptr;
    ASSERT_EQ(QsaTurnPixmapCopy(turned, 1, &next), kQsaOk);
    QsaDisposePixmap(turned);
    turned = next;
  }
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(at(turned, r, c), 10 * r + c);
  QsaPixmap* none = nullptr;
  // Type 0 is refused and leaves the output pointer null, so there is nothing to dispose of.
  EXPECT_EQ(QsaTurnPixmapCopy(image, 0, &none), kQsaBadArgument);
  EXPECT_EQ(none, nullptr);
  QsaDisposePixmap(turned);
  QsaDisposePixmap(image);
}
