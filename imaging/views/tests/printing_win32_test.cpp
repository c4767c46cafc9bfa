// Printers and chart printing under Wine with a simulated spooler.
#include "imaging/views/printing_win32.h"

#include <windows.h>
// these need windows.h first
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/formats/image_files.h"
#include "imaging/formats/pixmap.h"
#include "imaging/views/tests/simulated_spooler.h"

using KesaString::Utilities::String;
using printing_test::Job;
using printing_test::kSheetWidth;
using printing_test::Spooler;

namespace {

class SimulatedSpooler : public testing::Test {
 protected:
  SimulatedSpooler() { job_.descriptions["Proofer"] = ""; }
  Job job_;
  Spooler spooler_{&job_};
};

std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::string path = testing::TempDir() + name;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  return path;
}

// A grey 'RGB ' TIFF file of the size.
std::string WriteTiff(const std::string& name, int32_t width, int32_t height) {
  QsaPixmap* pixmap = nullptr;
  EXPECT_EQ(QsaAllocPixmap(&pixmap, height, width, 0, kQsaSigRGB, 8), kQsaOk);
  const uint8_t grey[3] = {128, 128, 128};
  QsaFillPixmapRect(pixmap, nullptr, grey);
  const std::string path = testing::TempDir() + name;
  EXPECT_EQ(QsaWritePixmapFile(path.c_str(), pixmap, kQsaWriteTiff, nullptr, nullptr), kQsaOk);
  QsaDisposePixmap(pixmap);
  return path;
}

TEST_F(SimulatedSpooler, FaxPrintersAreNotListed) {
  job_.printers = {{"Proofer", "Ne01:"},
                   {"Office Fax", "LPT1:"},
                   {"Laser", "SHRFAX:"},
                   {"Plotter", "USB001"},
                   {"Telefaxgerät", "COM1:"}};
  QsaPrinterList list;
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_STREQ(list.GetName(0).CStr(), "Proofer");
  EXPECT_STREQ(list.GetName(1).CStr(), "Plotter");
  EXPECT_STREQ(list.GetName(2).CStr(), "");
  EXPECT_STREQ(list.GetName(-1).CStr(), "");
  job_.printers.clear();
  QsaPrinterList none;
  EXPECT_EQ(none.GetCount(), 0);
  EXPECT_STREQ(none.GetName(0).CStr(), "");
  EXPECT_STREQ(QsaGetDefaultPrinter().CStr(), "Proofer");
}

TEST_F(SimulatedSpooler, CmykPostScriptPrintersAreFoundByTheirDescription) {
  struct Case {
    const char* text;
    bool cmyk;
  } cases[] = {{"*DefaultColorSpace: CMYK\n", true},
               {"*DefaultColorSpace: CMY\n", true},
               {"*DefaultColorSpace: RGB\n", false},
               {"*DefaultColorSpace: Gray\n", false}};
  for (const Case& c : cases) {
    job_.descriptions["Proofer"] = WriteFile("proofer.ppd", std::vector<uint8_t>(c.text, c.text + std::strlen(c.text)));
    EXPECT_EQ(QsaIsCmykPostScriptPrinter("Proofer"), c.cmyk) << c.text;
  }
  EXPECT_FALSE(QsaIsCmykPostScriptPrinter("Unknown"));  // does not open
  job_.descriptions["Proofer"].clear();
  EXPECT_FALSE(QsaIsCmykPostScriptPrinter("Proofer"));  // no description file
}

TEST_F(SimulatedSpooler, RawFilesGoOutUnchangedInCountedChunks) {
  const std::string path = WriteFile("chart.ps", std::vector<uint8_t>(65535, 'x'));
  ASSERT_EQ(QsaPrintRawFile("Proofer", path.c_str()), kQsaOk);
  EXPECT_EQ(job_.chunkCounts, (std::vector<uint16_t>{65535, 0}));
  EXPECT_EQ(job_.chunkBytes, 65535u);
  EXPECT_EQ(job_.documents, 1);
  EXPECT_EQ(job_.pages, 1);
  EXPECT_EQ(job_.pageEnds, 1);
  EXPECT_EQ(job_.documentEnds, 1);
  EXPECT_EQ(job_.dialogPrinters, std::vector<std::string>{"Proofer"});

  // A file that does not open is reported before any dialog or job.
  EXPECT_EQ(QsaPrintRawFile("Proofer", (testing::TempDir() + "no-such-chart.ps").c_str()), kQsaOpenFailed);
  EXPECT_EQ(job_.dialogs, 1);
  EXPECT_EQ(job_.documents, 1);

  job_.cancel = true;  // cancelling prints nothing and is no failure
  EXPECT_EQ(QsaPrintRawFile("Proofer", path.c_str()), kQsaOk);
  EXPECT_EQ(job_.dialogs, 2);
  EXPECT_EQ(job_.documents, 1);
  job_.cancel = false;
  job_.noDeviceContext = true;
  EXPECT_EQ(QsaPrintRawFile("Proofer", path.c_str()), kQsaNullRecord);
  EXPECT_EQ(job_.documents, 1);
}

TEST_F(SimulatedSpooler, ChartImagesArePrintedAtTheirSizeTurnedToFit) {
  char paths[2][1024] = {};
  std::snprintf(paths[0], sizeof paths[0], "%s", WriteTiff("wide.tif", 1000, 800).c_str());
  std::snprintf(paths[1], sizeof paths[1], "%s", WriteTiff("small.tif", 300, 200).c_str());
  ASSERT_EQ(QsaPrintImageFiles("Proofer", paths, 2, 100), kQsaOk);
  ASSERT_EQ(job_.stretches.size(), 2u);
  const Job::Stretch& turned = job_.stretches[0];
  EXPECT_EQ(turned.left, 150);
  EXPECT_EQ(turned.top, 300);
  EXPECT_EQ(turned.width, 4800);
  EXPECT_EQ(turned.height, 6000);
  EXPECT_EQ(turned.sourceWidth, 800);  // the bitmap is turned too
  EXPECT_EQ(turned.sourceHeight, 1000);
  const Job::Stretch& small = job_.stretches[1];
  EXPECT_EQ(small.width, 1800);
  EXPECT_EQ(small.height, 1200);
  EXPECT_EQ(small.left, 1650);
  EXPECT_EQ(small.sourceWidth, 300);
  EXPECT_EQ(job_.documents, 1);  // one document, a page per image
  EXPECT_EQ(job_.pages, 2);
  EXPECT_EQ(job_.pageEnds, 2);
  EXPECT_EQ(job_.documentEnds, 1);

  std::snprintf(paths[1], sizeof paths[1], "%s", (testing::TempDir() + "missing.tif").c_str());
  EXPECT_NE(QsaPrintImageFiles("Proofer", paths, 2, 100), kQsaOk);
}

// Patches of 10 x 10 pixels, each of a colour of its own.
uint32_t PatchColour(int32_t row, int32_t column) {
  const uint32_t red = 20 + 7 * column % 230, green = 30 + 11 * row % 220, blue = (53 * column + 101 * row) % 256;
  return red << 16 | green << 8 | blue;
}

std::string WritePatchTiff(const std::string& name, int32_t width, int32_t height) {
  QsaPixmap* pixmap = nullptr;
  EXPECT_EQ(QsaAllocPixmap(&pixmap, height, width, 0, kQsaSigRGB, 8), kQsaOk);
  for (int32_t row = 0; row < height; ++row)
    for (int32_t column = 0; column < width; ++column) {
      const uint32_t colour = PatchColour(row / 10, column / 10);
      const uint8_t rgb[3] = {uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour)};
      QsaSetPixel(pixmap, row, column, rgb);
    }
  const std::string path = testing::TempDir() + name;
  EXPECT_EQ(QsaWritePixmapFile(path.c_str(), pixmap, kQsaWriteTiff, nullptr, nullptr), kQsaOk);
  QsaDisposePixmap(pixmap);
  return path;
}

// Printed at 75 pixels an inch on the 600-dpi page, an image pixel is a
// pixel of the sheet (an eighth of the page's resolution): the middle of
// each patch on the sheet, as GDI draws it, holds the patch's own colour,
// whatever the row's length in bytes (230 pixels: 690 bytes), turned or not.
TEST_F(SimulatedSpooler, ChartImagesArePrintedWithTheirOwnPixels) {
  struct Case {
    int32_t width, height;
    bool turned;  // 700 x 230 only fits the page turned
  } cases[] = {{230, 60, false}, {110, 40, false}, {240, 30, false}, {700, 230, true}};
  for (const Case& c : cases) {
    job_.sheets.clear();
    char paths[1][1024] = {};
    std::snprintf(paths[0], sizeof paths[0], "%s", WritePatchTiff("patches.tif", c.width, c.height).c_str());
    ASSERT_EQ(QsaPrintImageFiles("Proofer", paths, 1, 75), kQsaOk) << c.width;
    ASSERT_EQ(job_.sheets.size(), 1u);
    const std::vector<uint32_t>& sheet = job_.sheets[0];
    const int32_t across = c.turned ? c.height : c.width, down = c.turned ? c.width : c.height;
    const int32_t left = (5100 - across * 8) / 2 / 8, top = (6600 - down * 8) / 2 / 8;
    for (int32_t row = 0; row < c.height / 10; ++row)
      for (int32_t column = 0; column < c.width / 10; ++column) {
        // Turned a quarter: source row r, column k lies at sheet column
        // height - 1 - r, row k.
        const int32_t y = row * 10 + 5, x = column * 10 + 5;
        const int32_t sheetX = left + (c.turned ? c.height - 1 - y : x), sheetY = top + (c.turned ? x : y);
        ASSERT_EQ(sheet[size_t(sheetY) * kSheetWidth + size_t(sheetX)] & 0xFFFFFFu, PatchColour(row, column))
            << c.width << " x " << c.height << ": patch in row " << row << ", column " << column;
      }
  }
}

}  // namespace
