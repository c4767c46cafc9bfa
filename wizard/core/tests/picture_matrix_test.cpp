// The matrix of the options-by-pictures page: offsets, moves and undo,
// the shown cells, the re-use of previews and the layout.
#include "wizard/core/vx_picture_matrix.h"

#include <gtest/gtest.h>

namespace {

TEST(PictureMatrix, ColumnsStandForMinusFourToPlusFour) {
  // Columns 0 to 4 are passed as steps from the centre, k - 2, so -2 to 2. The outer steps stand
  // for 4 and not for 2: the scale is not linear.
  const int16_t expected[5] = {-4, -1, 0, 1, 4};
  for (int16_t k = 0; k < 5; ++k) EXPECT_EQ(VxPictureOffset(int16_t(k - 2)), expected[k]) << k;
}

TEST(PictureMatrix, FineClicksMoveByTheirCellsOffsets) {
  TVxPictureMatrix m;
  m.coarse = 0;
  const struct {
    int16_t column, row, dx, dy;
  } cases[] = {{4, 2, 4, 0}, {3, 2, 1, 0}, {1, 2, -1, 0}, {0, 2, -4, 0}, {2, 0, 0, -4}, {3, 4, 1, 4}};
  // The matrix is not reset between cases, so the differences are checked against the position
  // before each click. x runs 4, 5, 4, 0, 0, 1 and y ends at 0 after -4, which stays within the
  // limits throughout.
  for (const auto& c : cases) {
    const int16_t x = m.x, y = m.y;
    ASSERT_TRUE(m.MoveBy(int16_t(c.column - 2), int16_t(c.row - 2), true));
    EXPECT_EQ(m.x - x, c.dx) << c.column << "," << c.row;
    EXPECT_EQ(m.y - y, c.dy) << c.column << "," << c.row;
  }
}

TEST(PictureMatrix, MovesBeyondTheLimitsAreRefused) {
  TVxPictureMatrix m;
  m.x = 8;
  EXPECT_FALSE(m.InLimits(m.CellX(14), m.CellY(14)));  // column 4 shows 12: grey
  // A refused move leaves the position alone and records nothing, although recording was asked
  // for; otherwise an undo would take back a step that was never made.
  EXPECT_FALSE(m.MoveBy(2, 0, true));
  EXPECT_EQ(m.x, 8);
  EXPECT_FALSE(m.CanUndo());
}

TEST(PictureMatrix, UndoTakesMovesBackInReverseOrder) {
  TVxPictureMatrix m;
  m.coarse = 0;
  ASSERT_TRUE(m.MoveBy(2, 0, true));   // 4, 0
  ASSERT_TRUE(m.MoveBy(0, -1, true));  // 4, -1
  ASSERT_TRUE(m.MoveBy(-1, 2, true));  // 3, 3
  ASSERT_TRUE(m.MoveBy(1, 0, false));  // 4, 3, not recorded
  // Undo subtracts the recorded offsets and does not restore old positions, so the unrecorded step
  // of 1 in x survives: from 4, 3 taking back (-1, +4) gives 5, -1, then (0, -1) gives 5, 0, then
  // (+4, 0) gives 1, 0.
  const int16_t back[3][2] = {{5, -1}, {5, 0}, {1, 0}};
  for (const auto& position : back) {
    ASSERT_TRUE(m.CanUndo());
    ASSERT_TRUE(m.Undo());
    EXPECT_EQ(m.x, position[0]);
    EXPECT_EQ(m.y, position[1]);
  }
  EXPECT_FALSE(m.CanUndo());
  EXPECT_FALSE(m.Undo());
}

TEST(PictureMatrix, ResetEmptiesTheUndoStackEvenWhenZeroIsOutOfReach) {
  TVxPictureMatrix m;
  ASSERT_TRUE(m.MoveBy(2, 2, true));
  EXPECT_TRUE(m.Reset());
  EXPECT_EQ(m.x, 0);
  EXPECT_EQ(m.y, 0);
  EXPECT_FALSE(m.CanUndo());
  // With a lower limit of 2 the position 0 is not allowed: Reset reports false and leaves x at 4,
  // but the undo stack is emptied all the same.
  m.lowerX = 2;
  m.x = 3;
  ASSERT_TRUE(m.MoveBy(1, 0, true));
  EXPECT_FALSE(m.Reset());
  EXPECT_EQ(m.x, 4);
  EXPECT_FALSE(m.CanUndo());
}

// The shown cells as a 5 x 5 picture, row by row.
std::string Shown(const TVxPictureMatrix& m) {
  std::string s;
  for (int16_t c = 0; c < kVxMatrixCells; ++c) s += m.IsCellShown(c) ? '#' : '.';
  return s;
}

TEST(PictureMatrix, ViewsChooseTheShownCells) {
  const struct {
    uint8_t coarse, whole, zoom;
    bool oneAxis;
    const char* shown;
  } cases[] = {
      {0, 1, 0, false, "#########################"},
      {1, 1, 0, false, "#.#.#.....#.#.#.....#.#.#"},
      {0, 0, 0, false, "..#....#..#####..#....#.."},
      {1, 0, 0, false, "..#.......#.#.#.......#.."},
      {0, 1, 0, true, "..........#####.........."},
      {1, 1, 0, true, "..........#.#.#.........."},
      {0, 1, 1, false, "........................."},
  };
  // Coarse keeps the even rows and columns, and without the whole matrix just the middle row and
  // column remain. The two rules combine, and zoom hides all cells whatever the others say.
  for (const auto& c : cases) {
    TVxPictureMatrix m;
    m.coarse = c.coarse;
    m.wholeMatrix = c.whole;
    m.zoom = c.zoom;
    // Equal limits leave y a single value, so only the middle row has anything to offer.
    if (c.oneAxis) m.lowerY = m.upperY = 0;
    EXPECT_EQ(Shown(m), c.shown) << int(c.coarse) << int(c.whole) << int(c.zoom) << c.oneAxis;
  }
}

TEST(PictureMatrix, CoarseMovesKeepThePreviewsStillInTheMatrix) {
  TVxPictureMatrix m;
  for (int16_t c = 0; c < kVxMatrixCells; ++c) m.SetClean(c);
  int16_t before[kVxMatrixCells];
  for (int16_t c = 0; c < kVxMatrixCells; ++c) before[c] = m.PictureOfCell(c);
  ASSERT_TRUE(m.MoveBy(2, 0, true));  // x + 4: the right column is new
  // After x + 4 column 0 shows what column 2 showed, and column 2 what column 4 showed, so their
  // pictures move along and stay clean. Column 4 now stands for a value no cell had before. Odd
  // rows are skipped because the coarse matrix hides them.
  for (int16_t row = 0; row < 5; row += 2) {
    EXPECT_EQ(m.PictureOfCell(int16_t(row * 5)), before[row * 5 + 2]);
    EXPECT_EQ(m.PictureOfCell(int16_t(row * 5 + 2)), before[row * 5 + 4]);
    EXPECT_FALSE(m.IsDirty(int16_t(row * 5))) << row;
    EXPECT_FALSE(m.IsDirty(int16_t(row * 5 + 2))) << row;
    EXPECT_TRUE(m.IsDirty(int16_t(row * 5 + 4))) << row;
  }
  // Every picture still shows exactly one cell.
  for (int16_t p = 0; p < kVxMatrixCells; ++p) EXPECT_GE(m.CellOfPicture(p), 0) << p;
  // Fine moves recompute everything.
  m.coarse = 0;
  for (int16_t c = 0; c < kVxMatrixCells; ++c) m.SetClean(c);
  ASSERT_TRUE(m.MoveBy(1, 0, true));
  // Even the centre is dirty, though column 3 showed its new value before the move: fine moves
  // hand no previews on.
  for (int16_t c = 0; c < kVxMatrixCells; ++c) EXPECT_TRUE(m.IsDirty(c)) << c;
}

TEST(PictureMatrix, CellsZoomAndMarkersLieWhereTheAreaPutsThem) {
  TVxPictureMatrix m;
  VxCellRect cells[kVxMatrixCells];
  m.LayoutCells(120, 90, cells);  // 3 x 3: cells 162 x 122, centred
  EXPECT_EQ(cells[0].left, 53);
  EXPECT_EQ(cells[0].top, 35);
  EXPECT_EQ(cells[0].width, 162);
  EXPECT_EQ(cells[0].height, 122);
  // Cell 24 is column 4, row 4, the third shown in each direction, so it lies two pitches from
  // cell 0. A pitch is the cell plus a gap of 10: 162 + 10 = 172 across and 122 + 10 = 132 down.
  EXPECT_EQ(cells[24].left, 53 + 2 * 172);
  EXPECT_EQ(cells[24].top, 35 + 2 * 132);
  EXPECT_EQ(cells[1].width, 0);  // hidden
  const VxCellRect zoom = m.ZoomRect(120, 90);
  EXPECT_EQ(zoom.width, 517);   // 388 x 4 / 3, height-limited
  EXPECT_EQ(zoom.height, 388);
  EXPECT_EQ(zoom.left, 32 + 10 + (549 - 517 - 20) / 2);
  EXPECT_EQ(zoom.top, 34);
  VxCellRect before, after;
  m.CompareRects(120, 90, &before, &after);
  EXPECT_EQ(before.height, 189);
  EXPECT_EQ(before.top + before.height, 24 + 204 - 5);
  // The two pictures are stacked with a gap of 10: the first ends at 223, the second starts at
  // 233.
  EXPECT_EQ(after.top, before.top + before.height + 10);
  const struct {
    int16_t x;
    int32_t left;
  } markers[] = {{0, 303}, {5, 303 + 120}, {-5, 303 - 120}, {10, 303 + 240}};
  // The marker moves 24 pixels for each unit of x around 303, so 5 gives 120 and the limit 10
  // gives 240; its top does not depend on x.
  for (const auto& c : markers) {
    m.x = c.x;
    EXPECT_EQ(m.XMarker().left, c.left) << c.x;
    EXPECT_EQ(m.XMarker().top, 444);
  }
}

TEST(PictureMatrix, AxisTextsCarryTheSignedScaledValue) {
  // The value is multiplied by the step, 3 x 10 = 30. A plus is written for positive values only,
  // so zero carries no sign.
  EXPECT_EQ(TVxPictureMatrix::AxisText("Exposure", 3, 10, " %"), "Exposure +30 %");
  EXPECT_EQ(TVxPictureMatrix::AxisText("Exposure", -2, 10, " %"), "Exposure -20 %");
  EXPECT_EQ(TVxPictureMatrix::AxisText("Exposure", 0, 10, ""), "Exposure 0");
}

}  // namespace
