// Chart layouts and patch labels.
#include "colorlib/measure/chart_layout.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "colorlib/measure/meas_data.h"
#include "framework/platform/text_utils.h"

namespace {

// The 928-patch chart: blocks of patches in index order, each filled in
// runs along x (x = x0 + minor, y = y0 + major) or along y downwards
// (x = x0 + major, y = y0 - minor).
struct Block {
  int16_t first;
  int16_t run;
  int16_t x0;
  int16_t y0;
  bool columns;  // runs go up the chart
};

// Must stay sorted by first, since a block ends where the next one begins. The last holds 4 runs
// of 4, 912 to 927. The order also matters for labels, which are built from the block's place in
// this table.
constexpr Block kBlocks928[] = {
    {0, 13, 12, 18, false},   {78, 13, 25, 18, false},  {182, 6, 14, 17, true},  {218, 6, 14, 11, true},
    {254, 6, 14, 5, true},    {290, 6, 20, 17, true},   {326, 6, 20, 11, true},  {362, 6, 20, 5, true},
    {398, 6, 26, 17, true},   {434, 6, 26, 11, true},   {470, 6, 26, 5, true},   {506, 6, 32, 17, true},
    {542, 6, 32, 11, true},   {578, 6, 32, 5, true},    {614, 5, 0, 0, false},   {639, 5, 5, 0, false},
    {664, 5, 0, 5, false},    {689, 5, 5, 5, false},    {714, 5, 0, 10, false},  {739, 5, 5, 10, false},
    {764, 5, 0, 15, false},   {789, 5, 5, 15, false},   {814, 5, 0, 20, false},  {839, 5, 5, 20, false},
    {864, 4, 10, 0, false},   {880, 4, 10, 4, false},   {896, 4, 10, 8, false},  {912, 4, 10, 12, false},
};
constexpr int kBlockCount928 = sizeof(kBlocks928) / sizeof(kBlocks928[0]);

// The 528-patch chart: rectangles filled row by row in index order.
struct Rect {
  int16_t x0, y0, width, height;
};
// The areas add up to 528, so each index from 0 to 527 falls into one rectangle. Changing a size
// or the order moves all later patches.
constexpr Rect kRects528[] = {
    {0, 0, 1, 1},   {14, 0, 2, 1},  {28, 0, 1, 1},  {0, 1, 29, 2},  {1, 3, 27, 8},
    {0, 11, 16, 1}, {25, 11, 4, 1}, {1, 12, 27, 7}, {0, 19, 1, 1},  {13, 19, 16, 1},
    {0, 20, 1, 1},  {13, 20, 16, 1}, {0, 21, 1, 1}, {13, 21, 2, 1}, {25, 21, 4, 1},
};

// Finds the last block that starts at or before index: 190 gives block 2, which covers 182 to 217.
// An index beyond the chart stays in the last block.
int BlockOf928(int index) {
  int block = 0;
  while (block + 1 < kBlockCount928 && kBlocks928[block + 1].first <= index) ++block;
  return block;
}

QsaChartPosition Position928(int index) {
  const Block& b = kBlocks928[BlockOf928(index)];
  // Index 190 is 8 into block 2 with runs of 6, so minor = 2 and major = 1; being a column block
  // it lands at (14 + 1, 17 - 2) = (15, 15).
  int d = index - b.first;
  int minor = d % b.run, major = d / b.run;
  if (b.columns) return {static_cast<int16_t>(b.x0 + major), static_cast<int16_t>(b.y0 - minor)};
  return {static_cast<int16_t>(b.x0 + minor), static_cast<int16_t>(b.y0 + major)};
}

QsaChartPosition Position528(int index) {
  for (const Rect& r : kRects528) {
    int area = r.width * r.height;
    if (index < area)
      return {static_cast<int16_t>(r.x0 + index % r.width), static_cast<int16_t>(r.y0 + index / r.width)};
    // What is left counts from the start of the next rectangle. Index 40 loses 1, 2 and 1, and the
    // remaining 36 in the 29-wide rectangle gives (0 + 7, 1 + 1) = (7, 2).
    index -= area;
  }
  return {-1, -1};
}

// Inverts the irregular layouts by trying every index through QsaChartPatchPosition, so the two
// directions cannot drift apart. The cost grows with count on each call.
int SearchIndex(int count, int rowLength, QsaChartPosition position) {
  for (int i = 0; i < count; ++i) {
    QsaChartPosition p;
    QsaChartPatchPosition(count, rowLength, i, &p);
    if (p.x == position.x && p.y == position.y) return i;
  }
  return -1;
}

void CopyCut(const char* text, char* buffer, size_t size) {
  // Without this, size - 1 would wrap to a huge value and the terminator would be written outside
  // the buffer.
  if (size == 0) return;
  size_t n = std::strlen(text);
  if (n > size - 1) n = size - 1;
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
}

void TrimTrailingBlanks(char* text) {
  size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
}

bool IsBlockFormat(const QsaMeasData* ds) {
  const char* format = QsaMeasDataGetKeyword(ds, "FORMAT", nullptr);
  return format && (QsaEqualStringsIgnoreCase(format, "IS12642") || QsaEqualStringsIgnoreCase(format, "KESA_IS12642"));
}

}  // namespace

bool QsaChartIsStandardLayout(int count, int rowLength) {
  return (count == 928 && rowLength == 38) || (count == 264 && rowLength == 19) ||
         (count == 288 && rowLength == 22);
}

void QsaChartPatchPosition(int count, int rowLength, int index, QsaChartPosition* position) {
  auto at = [position](int x, int y) {
    position->x = static_cast<int16_t>(x);
    position->y = static_cast<int16_t>(y);
  };
  if (count == 928 && rowLength == 38) {
    *position = Position928(index);
  } else if (count == 264 && rowLength == 19) {
    // Eight rows of 19 (0 to 151), four rows of 22 (152 to 239), then 24 patches in row 13. Row 12
    // stays empty, and the upper rows start at x = 1 while the last starts at 0.
    if (index < 152)
      at(index % 19 + 1, index / 19);
    else if (index < 240)
      at((index - 152) % 22 + 1, (index - 152) / 22 + 8);
    else
      at(index - 240, 13);
  } else if (count == 288 && rowLength == 22) {
    // Twelve rows of 22 use up 264 patches; the last 24 go to row 13, again from x = 0.
    if (index < 264)
      at(index % 22 + 1, index / 22);
    else
      at(index - 264, 13);
  } else if (count == 528) {
    *position = Position528(index);
  } else {
    // Here rowLength counts patches down a column: with 33, index 40 lies at (1, 7). Values below
    // 1 count as 1, which avoids dividing by zero.
    int r = rowLength < 1 ? 1 : rowLength;
    at(index / r, index % r);
  }
}

// The reverse of QsaChartPatchPosition; the ranges tested here must follow any change made there.
// Results outside 0 to count - 1 become -1, which covers the unfilled end of a last column.
void QsaChartPatchIndex(int count, int rowLength, QsaChartPosition position, int* index) {
  int x = position.x, y = position.y, result = -1;
  if ((count == 928 && rowLength == 38) || count == 528) {
    result = SearchIndex(count, rowLength, position);
  } else if (count == 264 && rowLength == 19) {
    // In the second range, 22 * y + x - 25 is 152 + (x - 1) + 22 * (y - 8), so (1, 8) gives 152.
    // The last range takes y = 14 as well as 13 and answers both with the same index.
    if (x >= 1 && x <= 19 && y >= 0 && y <= 7)
      result = x - 1 + 19 * y;
    else if (x >= 1 && x <= 22 && y >= 8 && y <= 11)
      result = 22 * y + x - 25;
    else if (x >= 0 && x <= 23 && (y == 13 || y == 14))
      result = x + 240;
  } else if (count == 288 && rowLength == 22) {
    if (x >= 1 && x <= 22 && y >= 0 && y <= 11)
      result = x - 1 + 22 * y;
    else if (x >= 0 && x <= 23 && (y == 13 || y == 14))
      result = x + 264;
  } else {
    int r = rowLength < 1 ? 1 : rowLength;
    // The test y < r keeps a position below the grid from running into the next column: with r =
    // 10, (0, 12) would otherwise give 12, which belongs to (1, 2).
    if (x >= 0 && y >= 0 && y < r) result = x * r + y;
  }
  *index = (result >= 0 && result < count) ? result : -1;
}

void QsaChartGridSize(int count, int rowLength, int* rows, int* columns) {
  if (count == 928 && rowLength == 38) {
    *rows = 26;
    *columns = 38;
  } else if ((count == 264 && rowLength == 19) || (count == 288 && rowLength == 22)) {
    *rows = 15;
    *columns = 24;
  } else if (count == 528) {
    *rows = 22;
    *columns = 29;
  } else {
    // Columns are rounded up, so 40 patches at 33 per column need 2.
    int r = rowLength < 1 ? 1 : rowLength;
    *rows = r;
    *columns = (count + r - 1) / r;
  }
}

void QsaFormatPatchNumber(int n, char* buffer, size_t size) {
  char text[16];
  std::snprintf(text, sizeof(text), "%d", n + 1);
  CopyCut(text, buffer, size);
}

void QsaMeasDataGetPatchLabelEx(const QsaMeasData* ds, int count, int index, int rowLength, char* buffer,
                                size_t size, int* generated) {
  // A stored name wins over the layout. An index outside the set, or a patch without a name, gets
  // a generated label.
  if (ds && index >= 0 && index < ds->count && ds->patches[index].name) {
    CopyCut(ds->patches[index].name, buffer, size);
    if (generated) *generated = 0;
    return;
  }
  if (generated) *generated = 1;
  char text[64];
  if (count == 264) {
    if (index < 152)
      std::snprintf(text, sizeof(text), "%c%-4d", 'A' + index / 19, index % 19 + 1);
    else if (index < 240)
      std::snprintf(text, sizeof(text), "%c%-4d", 'I' + (index - 152) / 22, (index - 152) % 22 + 1);
    else
      std::snprintf(text, sizeof(text), "GS%-4d", index - 240);
  } else if ((count == 928 && rowLength == 38) || (count != 1218 && IsBlockFormat(ds))) {
    int block = BlockOf928(index);
    const Block& b = kBlocks928[block];
    int d = index - b.first;
    int letter = d / b.run, number = d % b.run + 1;
    // Block 0 uses letters A to F and block 1 goes on from G to N. Later blocks carry a number
    // from 1 instead, so index 190 is 1B3 and index 927 is 26D4.
    if (block == 0)
      std::snprintf(text, sizeof(text), "%c%-4d", 'A' + letter, number);
    else if (block == 1)
      std::snprintf(text, sizeof(text), "%c%-4d", 'G' + letter, number);
    else
      std::snprintf(text, sizeof(text), "%d%c%-4d", block - 1, 'A' + letter, number);
  } else {
    QsaChartPosition p;
    QsaChartPatchPosition(count, rowLength, index, &p);
    int x = p.x, y = p.y;
    // This chart letters its rows and numbers its columns: index 40 at (7, 2) becomes C8.
    if (count == 528) std::swap(x, y);
    char letters[16], number[16];
    // After Z a number goes in front of the letter: x = 26 gives 2A and x = 52 gives 3A.
    if (x <= 25)
      std::snprintf(letters, sizeof(letters), "%c", 'A' + x);
    else
      std::snprintf(letters, sizeof(letters), "%d%c", x / 26 + 1, 'A' + x % 26);
    QsaFormatPatchNumber(y, number, sizeof(number));
    std::snprintf(text, sizeof(text), count == 1218 ? "%s-%s" : "%s%s", letters, number);
  }
  CopyCut(text, buffer, size);
}

int QsaMeasDataGetPatchLabel(const QsaMeasData* ds, int index, char* buffer, size_t size) {
  // Returns before the trimming and strlen below, which need a terminated buffer.
  if (size == 0) return 0;
  if (ds) {
    QsaMeasDataGetPatchLabelEx(ds, ds->count, index, ds->rowLength, buffer, size, nullptr);
  } else {
    char text[16];
    // Only trailing blanks are removed later, so index 4 without a data set stays "A 5" with its
    // inner blank.
    std::snprintf(text, sizeof(text), "A%2d", index + 1);
    CopyCut(text, buffer, size);
  }
  TrimTrailingBlanks(buffer);
  return static_cast<int>(std::strlen(buffer));
}

// Builds the label of each patch in turn, so stored and generated names are both found. The
// comparison is case-sensitive, and a label passed with trailing blanks never matches because the
// built ones are trimmed.
int QsaMeasDataFindPatch(const QsaMeasData* ds, const char* label) {
  if (!ds || !label) return -1;
  char buffer[256];
  for (int i = 0; i < ds->count; ++i) {
    QsaMeasDataGetPatchLabel(ds, i, buffer, sizeof(buffer));
    if (std::strcmp(buffer, label) == 0) return i;
  }
  return -1;
}
