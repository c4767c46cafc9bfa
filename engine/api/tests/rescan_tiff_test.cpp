// The rescan image reader on images made by the TIFF tools and on damaged
// images made here.
#include <gtest/gtest.h>

#include <vector>

#include "colorlib/spaces/color_convert.h"
#include "colorlib/spaces/pixel_encodings.h"
#include "framework/core/status.h"
#include "engine/api/rescan_tiff.h"
#include "engine/api/tests/test_tiff.h"
#include "imaging/formats/fuzz/fuzz_files.h"

namespace {

// The images of the TIFF tools lie here; the damaged ones are built in memory by MakeTestTiff and
// never touch the disk.
const std::string kData = std::string(SUITE_TEST_DIR) + "/tests/data/";

// A cell buffer together with the image record that the reader fills. The record points into this
// object's own cells, so a copied Grid would still have its image point at the first one's buffer;
// the tests hand the record on by address.
struct Grid {
  int rows, columns;
  std::vector<uint16_t> cells;
  TsmRescanImage image;
  // The image takes cells.data(), so cells has to stay declared before image: members are
  // initialised in the order of their declaration.
  Grid(int r, int c) : rows(r), columns(c), cells(size_t(r) * c * kTsmRescanSlots), image{r, c, cells.data(), 0} {}
  // Channel k of cell (i, j) in the units of the image's space.
  double At(int i, int j, int k) const {
    // Cells lie row by row, each taking kTsmRescanSlots words: in a grid of 23 columns cell (6,
    // 11) is number 6 * 23 + 11 = 149. The conversion goes by image.space, which the reader sets,
    // so At makes sense only after a successful read.
    double values[kQsaColorValues] = {};
    QsaColorChannelsFromWords(image.space, cells.data() + (size_t(i) * columns + j) * kTsmRescanSlots, values);
    return values[k];
  }
};

// The reader on bytes held in memory.
QsaStatus ReadBytes(const uint8_t* data, size_t size, TsmRescanImage* image) {
  // The stream stands in for a file, so that broken images reach the same reader without being
  // written out first.
  FuzzStream stream(data, size);
  return TsmReadRescanTiffStream(&stream, image);
}

// The image is drawn so that a cell's colour tells its place: red is 10 times the row and green 10
// times the column. Cell (12, 22) must read 120, 220, 200, and swapped rows and columns would show
// at once.
TEST(RescanTiff, ReadsTheCellCentresOfAnImageOfTheTiffTools) {
  Grid grid(13, 23);
  ASSERT_EQ(TsmReadRescanTiff((kData + "rescan_rgb.tif").c_str(), &grid.image), kQsaOk);
  EXPECT_EQ(grid.image.space, kQsaSigRGB);
  for (int i : {0, 6, 12}) {
    for (int j : {0, 11, 22}) {
      EXPECT_NEAR(grid.At(i, j, 0), 10 * i, 0.01);
      EXPECT_NEAR(grid.At(i, j, 1), 10 * j, 0.01);
      EXPECT_NEAR(grid.At(i, j, 2), 200, 0.01);
    }
  }
}

TEST(RescanTiff, GreyWithBlackAtZeroRunsTheScaleDown) {
  Grid grid(13, 23);
  ASSERT_EQ(TsmReadRescanTiff((kData + "rescan_grey.tif").c_str(), &grid.image), kQsaOk);
  EXPECT_EQ(grid.image.space, kQsaSigGray);
  // Grey is ink cover 0..100: sample 0 is full cover, sample 220 little.
  EXPECT_NEAR(grid.At(0, 0, 0), 100, 0.01);
  // Sample 220 leaves 35 of 255 steps of ink, a cover of about 13.7.
  EXPECT_NEAR(grid.At(5, 22, 0), 100 * (255 - 220) / 255.0, 0.01);
}

TEST(RescanTiff, RefusesWhatItCannotRead) {
  Grid grid(13, 23);
  EXPECT_EQ(TsmReadRescanTiff((kData + "rescan_lzw.tif").c_str(), &grid.image), kQsaTiffCompressed);
  EXPECT_EQ(TsmReadRescanTiff((kData + "rescan_palette.tif").c_str(), &grid.image), kQsaTiffBadPhotometric);
  EXPECT_EQ(TsmReadRescanTiff((kData + "missing.tif").c_str(), &grid.image), kQsaOpenFailed);

  // Two pixels per cell each way, for 23 columns and 13 rows. Each failing case below is a copy of
  // this image with one defect, and the unchanged image heads the list to show that the refusals
  // come from the defects.
  TestTiff good;
  good.width = 46;
  good.height = 26;
  good.pixels.assign(46 * 26 * 3, 128);
  struct Case {
    const char* what;
    TestTiff tiff;
    QsaStatus expected;
  } cases[] = {
      {"good", good, kQsaOk},
      {"16-bit samples", [&] { TestTiff t = good; t.bits = 16; return t; }(), kQsaTiffBadPhotometric},
      {"no bits per sample", [&] { TestTiff t = good; t.withBitsPerSample = false; return t; }(), kQsaTiffBadPhotometric},
      {"strip shorter than the image", [&] { TestTiff t = good; t.stripByteCountDelta = -100; return t; }(), kQsaTiffBadStrip},
      {"no strip byte counts", [&] { TestTiff t = good; t.withStripByteCounts = false; return t; }(), kQsaTiffNoDirectory},
      {"pixels beyond the file", [&] { TestTiff t = good; t.height = 40; t.stripByteCountDelta = 46 * 14 * 3; return t; }(), kQsaTiffBadStrip},
      {"zero width", [&] { TestTiff t = good; t.width = 0; return t; }(), kQsaTiffEmptyImage},
      {"fewer samples than channels", [&] { TestTiff t = good; t.samples = 1; t.pixels.resize(46 * 26); return t; }(), kQsaTiffBadPhotometric},
      {"photometric 3", [&] { TestTiff t = good; t.photometric = 3; return t; }(), kQsaTiffBadPhotometric},
      {"compressed", [&] { TestTiff t = good; t.compression = 5; return t; }(), kQsaTiffCompressed},
  };
  // The strip cases turn on sizes: 46 * 26 * 3 = 3588 bytes of pixels exist, while a height of 40
  // needs 46 * 14 * 3 = 1932 more than the file holds.
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = MakeTestTiff(c.tiff);
    EXPECT_EQ(ReadBytes(bytes.data(), bytes.size(), &grid.image), c.expected) << c.what;
  }
  // These bytes begin like a ZIP archive, not with a TIFF byte order mark.
  const uint8_t notTiff[] = {'P', 'K', 3, 4, 0, 0, 0, 0};
  EXPECT_EQ(ReadBytes(notTiff, sizeof notTiff, &grid.image), kQsaTiffNoDirectory);
}

TEST(RescanTiff, TheSampleSquareStaysInsideTheImage) {
  struct Side {
    uint32_t width;
    int columns, side;
  } sides[] = {{20, 23, 1}, {46, 23, 1}, {690, 23, 10}, {5000, 23, 16}, {432, 18, 8}};
  // The expected sides are a third of the cell's width, held to 1..16: 690 / 23 = 30 pixels give
  // 10, 46 / 23 = 2 still give 1, and 5000 / 23 = 217 stop at 16.
  for (const Side& s : sides) EXPECT_EQ(TsmRescanSampleSide(s.width, s.columns), s.side) << s.width;

  // A wide, low image: the 16-pixel square is held to the 13 rows there are.
  TestTiff low;
  // 1104 / 23 = 48 pixels per cell ask for the largest square, 16, which is more than the image is
  // high.
  low.width = 1104;
  low.height = 13;
  low.photometric = 1;
  low.samples = 1;
  low.pixels.assign(1104 * 13, 0);
  for (uint32_t x = 0; x < 1104; ++x) low.pixels[12 * 1104 + x] = 255;  // a white last row
  std::vector<uint8_t> bytes = MakeTestTiff(low);
  Grid grid(13, 23);
  ASSERT_EQ(ReadBytes(bytes.data(), bytes.size(), &grid.image), kQsaOk);
  // Every square covers all 13 rows: 12 black, one white.
  EXPECT_NEAR(grid.At(0, 0, 0), 100.0 * 12 / 13, 0.01);
  // The bottom cell must read the same 92.3 as the top one. A square merely cut off at the edge
  // would miss the white row in the top cells and weigh it more heavily in the bottom ones.
  EXPECT_NEAR(grid.At(12, 22, 0), 100.0 * 12 / 13, 0.01);
}

}  // namespace
