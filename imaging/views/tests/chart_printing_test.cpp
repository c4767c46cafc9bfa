// Printing test charts without a printer: fax printers left out, the
// colour space of a printer description, the place of a chart on the
// page, the print bitmap's pixels and the chunks of a file sent as it is.
#include "imaging/views/chart_printing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "imaging/formats/pixmap.h"

namespace {

// Binary mode keeps \r and \n as given, which the line-end cases below depend on. An existing file
// of the same name is replaced.
std::string WriteFile(const std::string& name, const std::string& text) {
  const std::string path = testing::TempDir() + name;
  FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
  return path;
}

}  // namespace

// The cases expect "fax" to be found anywhere in the name or the port, in either letter case, but
// not with other characters between its letters. A null name or port simply does not match.
TEST(ChartPrinting, FaxPrintersAreLeftOutByNameOrPort) {
  struct Case {
    const char* name;
    const char* port;
    bool fax;
  } cases[] = {{"Office Laser", "LPT1:", false},   {"Fax", "LPT1:", true},        {"Laser", "SHRFAX:", true},
               {"Faxinator 3000", "USB001", true}, {"Studio fAx room", "", true}, {"Proof", nullptr, false},
               {nullptr, "faxmodem", true},        {"F A X", "F-AX", false}};
  for (const Case& c : cases) EXPECT_EQ(QsaIsFaxPrinter(c.name, c.port), c.fax) << (c.name ? c.name : "null");
}

// Lines may end in \n, \r or both. The value, unlike the key, is accepted in lower case ("cmy"),
// and what follows a slash is ignored, so CMYK/RGB counts as CMYK.
TEST(ChartPrinting, PrinterDescriptionsDeclareTheirColourSpace) {
  struct Case {
    const char* text;
    int32_t space;
  } cases[] = {
      {"*PPD-Adobe: \"4.3\"\n*DefaultColorSpace: CMYK\n", kQsaPpdCmyk},
      {"*DefaultColorSpace: Gray\r\n", kQsaPpdOther},
      {"*DefaultColorSpace CMYK\n", kQsaPpdOther},  // no colon
      {"*ColorDevice: True\r*DefaultColorSpace: RGB\r", kQsaPpdRgb},
      {"*DefaultColorSpace: cmy\n*DefaultColorSpace: CMYK\n", kQsaPpdCmy},  // the first line counts
      {"*defaultcolorspace: CMYK\n", kQsaPpdOther},                         // the key is case-sensitive
      {"*DefaultColorSpace: CMYK/RGB\n", kQsaPpdCmyk},
      {"", kQsaPpdOther},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string path = WriteFile("describe" + std::to_string(n++) + ".ppd", c.text);
    EXPECT_EQ(QsaProbePpdColorSpace(path.c_str()), c.space) << c.text;
  }
  // A line longer than the line buffer is read on in pieces.
  const std::string longLine = "*Comment: " + std::string(2500, 'x') + "\n*DefaultColorSpace: CMYK\n";
  EXPECT_EQ(QsaProbePpdColorSpace(WriteFile("long.ppd", longLine).c_str()), kQsaPpdCmyk);
  // A missing file and a null path give the same answer as a description without the key, not an
  // error of their own.
  EXPECT_EQ(QsaProbePpdColorSpace((testing::TempDir() + "missing.ppd").c_str()), kQsaPpdOther);
  EXPECT_EQ(QsaProbePpdColorSpace(nullptr), kQsaPpdOther);
}

TEST(ChartPrinting, ChartsKeepTheirSizeTurnedWhenOnlyThatFits) {
  struct Case {
    int32_t width, height, resolution, pageWidth, pageHeight;
    bool turned;
    int32_t outWidth, outHeight, left, top;
  } cases[] = {
      {1000, 800, 100, 5100, 6600, true, 4800, 6000, 150, 300},    // 6000 wide does not fit
      {1000, 800, 100, 4800, 6600, false, 6000, 4800, -600, 900},  // turned it would only touch the edge
      {400, 300, 100, 5100, 6600, false, 2400, 1800, 1350, 2400},
      {3000, 3000, 100, 5100, 6600, false, 18000, 18000, -6450, -5700},  // fits neither way
  };
  for (const Case& c : cases) {
    // The printer has 600 dots per inch, so 1000 pixels at 100 per inch become 6000 dots. Turned,
    // that chart is 4800 wide and is centred on a page of 5100 at (5100 - 4800) / 2 = 150. A side
    // equal to the page does not count as fitting, and a chart too large both ways stays unturned
    // with negative offsets.
    QsaChartPlacement place = QsaPlaceChartImage(c.width, c.height, c.resolution, 600, 600, c.pageWidth, c.pageHeight);
    EXPECT_EQ(place.turned, c.turned) << c.width << " on " << c.pageWidth;
    EXPECT_EQ(place.width, c.outWidth);
    EXPECT_EQ(place.height, c.outHeight);
    EXPECT_EQ(place.left, c.left);
    EXPECT_EQ(place.top, c.top);
  }
}

namespace {

// Red and green hold column + 1 and row + 1, so a pixel tells where it came from and differs from
// zero padding. Sizes up to 255 keep the values distinct. The caller disposes of the pixmap.
QsaPixmap* Gradient(int32_t width, int32_t height) {
  QsaPixmap* pixmap = nullptr;
  EXPECT_EQ(QsaAllocPixmap(&pixmap, height, width, 0, kQsaSigRGB, 8), kQsaOk);
  for (int32_t row = 0; row < height; ++row)
    for (int32_t column = 0; column < width; ++column) {
      const uint8_t rgb[3] = {uint8_t(column + 1), uint8_t(row + 1), 200};
      QsaSetPixel(pixmap, row, column, rgb);
    }
  return pixmap;
}

}  // namespace

// A device-independent bitmap's rows take a multiple of 4 bytes: a chart
// 230 pixels wide has 690 bytes of pixels and 2 of padding a row.
TEST(ChartPrinting, PrintBitmapsAreBlueGreenRedInRowsOfWholeWords) {
  struct Case {
    int32_t width, height;
    bool turned;
    int32_t rowBytes;  // 3 bytes a pixel, rounded up to a multiple of 4
  } cases[] = {{230, 3, false, 692}, {101, 3, false, 304}, {4, 5, false, 12}, {101, 3, true, 12},
               {2, 230, true, 692}};
  for (const Case& c : cases) {
    QsaPixmap* pixmap = Gradient(c.width, c.height);
    QsaPrintBitmapBits bits{};
    ASSERT_EQ(QsaMakePrintBitmapBits(pixmap, c.turned, &bits), kQsaOk);
    const int32_t width = c.turned ? c.height : c.width, height = c.turned ? c.width : c.height;
    EXPECT_EQ(bits.width, width) << c.width;
    EXPECT_EQ(bits.height, height) << c.width;
    // The loops below index with this row size, so a wrong one has to end the test here. 101
    // pixels take 303 bytes, rounded up to 304.
    ASSERT_EQ(bits.rowBytes, c.rowBytes) << c.width;
    ASSERT_EQ(bits.bytes.size(), size_t(c.rowBytes) * size_t(height)) << c.width;
    for (int32_t i = 0; i < height; ++i) {
      const uint8_t* row = bits.bytes.data() + size_t(i) * size_t(c.rowBytes);
      // Unturned, the rows stay in order from the top. For the 101 x 3 chart turned, output row 0,
      // column 0 comes from source row 2, column 0: the bottom left corner moves to the top left,
      // a clockwise turn.
      for (int32_t j = 0; j < width; ++j) {
        // Turned, (row i, column j) comes from source row height - 1 - j, column i.
        const int32_t sourceRow = c.turned ? c.height - 1 - j : i, sourceColumn = c.turned ? i : j;
        const uint8_t* pixel = row + 3 * j;
        ASSERT_EQ(pixel[0], 200) << c.width << " row " << i << " column " << j;  // blue, green, red
        ASSERT_EQ(pixel[1], sourceRow + 1) << c.width << " row " << i << " column " << j;
        ASSERT_EQ(pixel[2], uint8_t(sourceColumn + 1)) << c.width << " row " << i << " column " << j;
      }
      // Padding has to be zero, not leftover memory: for 230 pixels these are bytes 690 and 691.
      for (int32_t b = 3 * width; b < c.rowBytes; ++b) EXPECT_EQ(row[b], 0) << c.width << " row " << i;
    }
    QsaDisposePixmap(pixmap);
  }

  QsaPrintBitmapBits bits{};
  QsaPixmap* lab = nullptr;
  ASSERT_EQ(QsaAllocPixmap(&lab, 2, 2, 0, kQsaSigLab, 8), kQsaOk);
  // Lab pixels are refused rather than converted.
  EXPECT_EQ(QsaMakePrintBitmapBits(lab, false, &bits), kQsaBadArgument);
  EXPECT_EQ(QsaMakePrintBitmapBits(nullptr, false, &bits), kQsaBadArgument);
  QsaDisposePixmap(lab);
}

namespace {

// What the callback received. failAt is the index of the chunk to refuse; -1 never equals a chunk
// count, so nothing is refused.
struct Sent {
  std::vector<uint16_t> counts;
  std::vector<uint8_t> data;
  int failAt = -1;
};

bool Record(void* context, const uint8_t* countAndChunk, uint16_t count) {
  auto* sent = static_cast<Sent*>(context);
  if (int(sent->counts.size()) == sent->failAt) return false;
  // The count lies in front of the chunk, low byte first: 4465 arrives as 0x71, 0x11. It has to
  // agree with the count passed as an argument.
  sent->counts.push_back(uint16_t(countAndChunk[0] | countAndChunk[1] << 8));
  EXPECT_EQ(sent->counts.back(), count);
  sent->data.insert(sent->data.end(), countAndChunk + 2, countAndChunk + 2 + count);
  return true;
}

}  // namespace

// A chunk holds at most 65535 bytes, the largest 16-bit count, and a shorter one marks the end. A
// size that is a multiple of 65535, zero included, therefore ends with an empty chunk.
TEST(ChartPrinting, FilesGoOutInCountedChunksEndingShort) {
  struct Case {
    size_t size;
    std::vector<uint16_t> counts;
  } cases[] = {{65535, {65535, 0}}, {0, {0}}, {100, {100}}, {70000, {65535, 4465}}, {131070, {65535, 65535, 0}}};
  for (const Case& c : cases) {
    // The two extra bytes in front leave room for a count ahead of the data.
    std::vector<uint8_t> block(c.size + 2);
    // Multiplying by 7 modulo 256 repeats only after 256 bytes, so data shifted by a byte or two
    // at a chunk boundary would show.
    for (size_t n = 0; n < c.size; ++n) block[n + 2] = uint8_t(n * 7);
    const std::vector<uint8_t> original(block.begin() + 2, block.end());
    Sent sent;
    ASSERT_EQ(QsaSendPassThrough(block.data(), c.size, Record, &sent), kQsaOk);
    EXPECT_EQ(sent.counts, c.counts) << c.size;
    EXPECT_EQ(sent.data, original);
  }
  std::vector<uint8_t> block(70002);
  Sent failing;
  // 70000 bytes need two chunks: the first is accepted, the second refused, and the refusal has to
  // come back as an error.
  failing.failAt = 1;
  EXPECT_EQ(QsaSendPassThrough(block.data(), 70000, Record, &failing), kQsaSystemError);
}
