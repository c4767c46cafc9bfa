// Colour documents: image files opened from disk and saved back, grid
// positions, colour access and resampling into another document.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "framework/platform/file_kinds.h"
#include "imaging/formats/color_document.h"
#include "imaging/formats/image_files.h"
#include "imaging/formats/tests/image_test_files.h"

using namespace imaging_test;

namespace {

// The profile as read straight from the file, to compare with what a document holds. A failed read
// gives an empty vector, so callers also check that the document's profile is not empty. The bytes
// are copied before the reader's memory is released.
std::vector<uint8_t> FileProfile(const std::string& path) {
  QsaMemFile profile{};
  if (QsaReadImageProfile(path.c_str(), &profile) != kQsaOk) return {};
  std::vector<uint8_t> bytes(profile.data, profile.data + profile.size);
  QsaFreeMemory(profile.data);
  return bytes;
}

// A document of width x height RGB colours whose red is the index's column and green its row.
std::unique_ptr<THandlePict> Grid(int32_t width, int32_t height) {
  // EXPECT and not ASSERT is used here, because ASSERT needs a function that returns nothing.
  auto document = std::make_unique<THandlePict>();
  EXPECT_EQ(document->Create(width, height, 0, kQsaSigRGB), kQsaOk);
  for (int32_t i = 0; i < width * height; ++i) {
    // Index 205 in a grid 100 wide gets red 5 and green 2. Sides up to 256 keep these values
    // within an RGB byte.
    double values[kQsaColorValues] = {double(i % width), double(i / width), 0};
    EXPECT_EQ(document->SetColor(i, values), kQsaOk);
  }
  return document;
}

}  // namespace

TEST(ColorDocuments, OpenImageFilesAndSaveThemBack) {
  THandlePict fresh;
  char path[kQsaPathSize];
  fresh.GetPath(path);
  EXPECT_STREQ(path, "Untitled");
  for (const char* name : {"rgb-profile.tif", "rgb-profile.jpg", "rgb-profile.png"}) {
    SCOPED_TRACE(name);
    std::string source = DataPath(name);
    THandlePict document;
    ASSERT_EQ(document.Open(source.c_str()), kQsaOk);
    ASSERT_NE(document.GetPixmap(), nullptr);
    // For a raster image the data is the pixmap itself; the DCS test below shows the case where
    // the two differ.
    EXPECT_EQ(document.GetData(), document.GetPixmap());
    EXPECT_EQ(document.GetWidth(), kWidth);
    EXPECT_EQ(document.GetHeight(), kHeight);
    EXPECT_FALSE(document.GetProfile().empty());
    EXPECT_EQ(document.GetProfile(), FileProfile(source));
    // Copied before any saving, as the reference for both the TIFF, which must match exactly, and
    // the JPEG, which may not.
    std::vector<uint8_t> pixels = PixmapBytes(document.GetPixmap());

    ASSERT_EQ(document.SaveAs("document.tif"), kQsaOk);
    THandlePict tiff;
    ASSERT_EQ(tiff.Open("document.tif"), kQsaOk);
    EXPECT_EQ(PixmapBytes(tiff.GetPixmap()), pixels);
    EXPECT_EQ(tiff.GetProfile(), document.GetProfile());
#ifndef _WIN32
    // A second opinion from libtiff's own tool: the profile must be in the file with its full
    // size, not merely be read back by the code that wrote it.
    std::string info = CommandOutput("tiffinfo document.tif");
    std::string present = "ICC Profile: <present>, " + std::to_string(document.GetProfile().size()) + " bytes";
    EXPECT_NE(info.find(present), std::string::npos) << info;
#endif

    ASSERT_EQ(document.SaveAsKind(kQsaWriteJpeg, "document.jpg"), kQsaOk);
    THandlePict jpeg;
    ASSERT_EQ(jpeg.Open("document.jpg"), kQsaOk);
    EXPECT_EQ(jpeg.GetProfile(), document.GetProfile());
    EXPECT_LE(LargestDifference(PixmapBytes(jpeg.GetPixmap()), pixels), 160);  // a noise pattern of 7 x 5
    EXPECT_FALSE(jpeg.IsModified());
  }
  std::remove("document.tif");
  std::remove("document.jpg");
}

TEST(ColorDocuments, ReducedOpeningAndKindsWithoutRaster) {
  // The 4 x 4 is a box to fit into, not the size to produce: the picture keeps its proportions and
  // comes out as 4 x 2.
  std::unique_ptr<THandlePict> reduced(QsaOpenPictureHandle(DataPath("rgb8-none.tif").c_str(), 4, 4));
  ASSERT_NE(reduced, nullptr);
  EXPECT_EQ(reduced->GetWidth(), 4);
  EXPECT_EQ(reduced->GetHeight(), 2);
  EXPECT_EQ(QsaOpenPictureHandle(nullptr, 0, 0), nullptr);
  // Just the GIF signature and two zero bytes. Opening it must fail and leave no pixmap, both
  // through the helper, which returns null, and through Open, which returns a status.
  WriteBytes("document.gif", {'G', 'I', 'F', '8', '9', 'a', 0, 0});
  EXPECT_EQ(QsaOpenPictureHandle("document.gif", 800, 600), nullptr);
  THandlePict gif;
  EXPECT_EQ(gif.Open("document.gif"), kQsaUnreadableText);
  EXPECT_EQ(gif.GetPixmap(), nullptr);
  EXPECT_EQ(gif.Save(), kQsaCancelled);  // nothing to save
  std::remove("document.gif");
  THandlePict missing;
  EXPECT_NE(missing.Open("no such file.tif"), kQsaOk);
  EXPECT_EQ(missing.GetPixmap(), nullptr);
}

TEST(ColorDocuments, PositionsColoursAndSpaces) {
  std::unique_ptr<THandlePict> grid = Grid(100, 100);
  char text[32];
  // The column comes first: 205 % 100 = 5, then 205 / 100 = 2.
  grid->FormatPosition(205, text);
  EXPECT_STREQ(text, "(5/2)");
  // Rows and columns run from 0 to 99, so 100 is the first position outside and gives -1; the last
  // inside is 99 x 100 + 99 = 9999.
  EXPECT_EQ(grid->IndexFromPosition({0, 100}), -1);
  EXPECT_EQ(grid->IndexFromPosition({99, 99}), 9999);
  EXPECT_EQ(grid->GetColorCount(), 10000);

  std::unique_ptr<THandlePict> small = Grid(10, 10);
  ASSERT_EQ(grid->CopyColorsTo(small.get()), kQsaOk);
  double values[kQsaColorValues], source[kQsaColorValues];
  // The first colour, its neighbour, one in the middle and the last. Index 55 is column 5, row 5
  // of the small grid and comes from 5 x 1000 + 5 x 10 = 5050, which is column 50, row 50 of the
  // large one.
  for (int32_t i : {0, 1, 55, 99}) {
    ASSERT_EQ(small->GetColor(i, values), kQsaOk);
    ASSERT_EQ(grid->GetColor((i / 10) * 1000 + (i % 10) * 10, source), kQsaOk);  // from (10 x, 10 y)
    // RGB bytes truncate what they are given: one step may be lost on the way.
    EXPECT_NEAR(values[0], source[0], 1.0);
    EXPECT_NEAR(values[1], source[1], 1.0);
    // Checked against the plain number too, so that a wrong source colour cannot agree with an
    // equally wrong copy.
    EXPECT_NEAR(values[0], (i % 10) * 10, 1.0);
  }

  // Cleared first, so that the flag seen below can only come from SetColorSpace: a refused change
  // must leave it alone, a successful one must set it.
  grid->SetModified(false);
  EXPECT_EQ(grid->SetColorSpace(kQsaSigCMYK), kQsaNoConversion);
  EXPECT_FALSE(grid->IsModified());
  EXPECT_EQ(grid->SetColorSpace(kQsaSigLab), kQsaOk);
  EXPECT_TRUE(grid->IsModified());
  // The caller owns the clone. It is made after the change to Lab and must carry that space along.
  std::unique_ptr<THandleColor> clone(grid->Clone());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetColorSpace(), kQsaSigLab);
  THandleColor plain;
  EXPECT_EQ(plain.GetColor(0, values), kQsaNotImplemented);
  EXPECT_EQ(plain.Load(), kQsaNotImplemented);
}

TEST(ColorDocuments, DcsFilesGiveAPixmapButNoData) {
  // Both lines name the same plate file, which is enough for two plates and so a two-colour
  // pixmap.
  std::string text =
      "%!PS-Adobe-3.0 EPSF-3.0\n%%PlateFile: (C) EPS Local plate.c\n%%PlateFile: (M) EPS Local plate.c\n"
      "%%EndSetup\n";
  // One row of two 8-bit samples, 0x10 and 0x20, after the marker line "go". Neither sample is
  // zero, since a string made from a literal ends at the first zero byte.
  std::string plate = "%ImageData: 2 1 8 0 1 2 1 \"go\"\ngo\n\x10\x20\n";
  WriteBytes("document.eps", {text.begin(), text.end()});
  WriteBytes("plate.c", {plate.begin(), plate.end()});
  THandlePict document;
  ASSERT_EQ(document.Open("document.eps"), kQsaOk);
  ASSERT_NE(document.GetPixmap(), nullptr);
  EXPECT_EQ(document.GetData(), nullptr);
  EXPECT_EQ(document.GetColorSpace(), kQsaSig2Color);
  std::remove("document.eps");
  std::remove("plate.c");
}
