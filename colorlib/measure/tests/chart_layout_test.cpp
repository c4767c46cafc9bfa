/*
 * Checks that a patch index, its label and its place on the chart agree in both directions. A set
 * is built from a count and row length, the index is turned into a label and a position, and both
 * are then looked up again and must give the same index. Names stored in the set and the FORMAT
 * keyword change the labels, and short buffers cut them.
 */
#include "colorlib/measure/chart_layout.h"

#include <gtest/gtest.h>

#include "colorlib/measure/meas_data.h"

namespace {

std::string Label(QsaMeasData* ds, int index) {
  char buffer[64];
  QsaMeasDataGetPatchLabel(ds, index, buffer, sizeof(buffer));
  return buffer;
}

struct LabelCase {
  int count;
  int rowLength;
  int index;
  const char* label;
  int x;
  int y;
};

TEST(ChartLayout, GeneratedLabelsAndPositions) {
  const LabelCase cases[] = {
      {264, 19, 151, "H19", 19, 7},  {264, 19, 152, "I1", 1, 8},    {264, 19, 239, "L22", 22, 11},
      {264, 19, 240, "GS0", 0, 13},  {264, 19, 263, "GS23", 23, 13}, {928, 38, 0, "A1", 12, 18},
      {928, 38, 13, "B1", 12, 19},   {928, 38, 78, "G1", 25, 18},    {928, 38, 182, "1A1", 14, 17},
      {928, 38, 183, "1A2", 14, 16}, {928, 38, 927, "26D4", 13, 15}, {96, 12, 0, "A1", 0, 0},
      {96, 12, 11, "A12", 0, 11},    {96, 12, 12, "B1", 1, 0},       {96, 12, 13, "B2", 1, 1},
      {1218, 42, 43, "B-2", 1, 1},   {288, 22, 264, "A14", 0, 13},   {2000, 10, 260, "2A1", 26, 0},
  };
  for (const LabelCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + "/" + std::to_string(c.index));
    QsaMeasData* ds = QsaMeasDataNew(kQsaSigCMYK, c.count, c.rowLength);
    EXPECT_EQ(Label(ds, c.index), c.label);
    QsaChartPosition p;
    QsaChartPatchPosition(c.count, c.rowLength, c.index, &p);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
    // Starts at neither a valid index nor the -1 that means no patch, so an output left unwritten
    // fails the comparison.
    int back = -2;
    QsaChartPatchIndex(c.count, c.rowLength, p, &back);
    EXPECT_EQ(back, c.index);
    EXPECT_EQ(QsaMeasDataFindPatch(ds, c.label), c.index);
    QsaMeasDataFree(ds);
  }
}

TEST(ChartLayout, EveryPatchOfTheFixedLayoutsHasItsOwnPlace) {
  for (auto [count, rowLength] : {std::pair{928, 38}, {528, 29}, {264, 19}, {288, 22}}) {
    int rows = 0, columns = 0;
    QsaChartGridSize(count, rowLength, &rows, &columns);
    for (int i = 0; i < count; ++i) {
      QsaChartPosition p;
      QsaChartPatchPosition(count, rowLength, i, &p);
      ASSERT_TRUE(p.x >= 0 && p.x < columns && p.y >= 0 && p.y < rows) << count << " " << i;
      int back = -1;
      QsaChartPatchIndex(count, rowLength, p, &back);
      ASSERT_EQ(back, i) << count;
    }
  }
  // Lettered rows of this layout start at x = 1, which leaves the cell at 0,0 empty.
  int index = 0;
  QsaChartPatchIndex(264, 19, QsaChartPosition{0, 0}, &index);
  EXPECT_EQ(index, -1);
  // 96 patches in twelves fill columns 0 to 7, so x = 8 lies just outside.
  QsaChartPatchIndex(96, 12, QsaChartPosition{8, 0}, &index);
  EXPECT_EQ(index, -1);
  EXPECT_TRUE(QsaChartIsStandardLayout(288, 22));
  EXPECT_FALSE(QsaChartIsStandardLayout(528, 29));
}

TEST(ChartLayout, GridSizes) {
  int rows = 0, columns = 0;
  QsaChartGridSize(96, 12, &rows, &columns);
  EXPECT_EQ(rows, 12);
  EXPECT_EQ(columns, 8);
  QsaChartGridSize(928, 38, &rows, &columns);
  EXPECT_EQ(rows, 26);
  EXPECT_EQ(columns, 38);
  QsaChartGridSize(10, 0, &rows, &columns);
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(columns, 10);
}

TEST(ChartLayout, StoredNamesAndTheBlockFormat) {
  QsaMeasData* ds = QsaMeasDataNew(kQsaSigLab, 30, 10);
  QsaMeasDataSetPatchName(ds, 0, "Cyan 100");
  EXPECT_EQ(Label(ds, 0), "Cyan 100");
  EXPECT_EQ(QsaMeasDataFindPatch(ds, "Cyan 100"), 0);
  EXPECT_EQ(QsaMeasDataFindPatch(ds, "cyan 100"), -1);
  char buffer[64];
  int generated = -1;
  // Five bytes hold four characters and the terminator, so the stored name is cut to Cyan.
  QsaMeasDataGetPatchLabelEx(ds, 30, 0, 10, buffer, 5, &generated);
  EXPECT_STREQ(buffer, "Cyan");
  EXPECT_EQ(generated, 0);
  QsaMeasDataGetPatchLabelEx(ds, 30, 1, 10, buffer, sizeof(buffer), &generated);
  EXPECT_EQ(generated, 1);
  QsaMeasDataSetKeyword(ds, "FORMAT", "is12642");
  // The keyword overrides the row length of 10: with 13 patches to a letter, index 13 is the first
  // of B.
  EXPECT_EQ(Label(ds, 13), "B1");
  QsaMeasDataFree(ds);

  QsaMeasDataGetPatchLabel(nullptr, 0, buffer, sizeof(buffer));
  EXPECT_STREQ(buffer, "A 1");
  QsaFormatPatchNumber(1234, buffer, 3);
  EXPECT_STREQ(buffer, "12");
}

}  // namespace
