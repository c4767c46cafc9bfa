// TIFF files: files written by libtiff's tools read back to their source
// pixels, the writer's layout, and libtiff reading what the writer wrote.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "imaging/formats/image_files.h"
#include "imaging/formats/tests/image_test_files.h"
#include "imaging/formats/tiff_files.h"

namespace {

using namespace imaging_test;

// The pixmap bytes expected from the raw pattern of a fixture family.
std::vector<uint8_t> ExpectedPixels(const std::string& family) {
  if (family == "rgb8") return ReadBytes(DataPath("pattern.rgb"));
  if (family == "cmyk8") return ReadBytes(DataPath("pattern.cmyk"));
  if (family == "gray8") {  // the files are black-is-zero; the pixmap holds ink
    std::vector<uint8_t> grey = ReadBytes(DataPath("pattern.gray"));
    for (uint8_t& v : grey) v = uint8_t(255 - v);
    return grey;
  }
  std::vector<uint8_t> big = ReadBytes(DataPath("pattern16.rgb"));  // most significant byte first
  for (size_t i = 0; i + 1 < big.size(); i += 2) std::swap(big[i], big[i + 1]);
  return big;
}

TEST(TiffFiles, FilesOfLibtiffToolsReadBackToTheirPixels) {
  const char* families[] = {"rgb8", "cmyk8", "gray8", "rgb16"};
  const char* variants[] = {"none", "lzw", "lzw-predictor", "packbits", "lzw-predictor-mm", "none-mm"};
  for (const char* family : families) {
    std::vector<uint8_t> expected = ExpectedPixels(family);
    for (const char* variant : variants) {
      std::string name = std::string(family) + "-" + variant + ".tif";
      SCOPED_TRACE(name);
      QsaPixmap* pixmap = nullptr;
      ASSERT_EQ(QsaReadPixmapFile(DataPath(name).c_str(), &pixmap, nullptr, nullptr), kQsaOk);
      EXPECT_EQ(pixmap->width, kWidth);
      EXPECT_EQ(pixmap->height, kHeight);
      EXPECT_EQ(pixmap->bitsPerChannel, std::string(family) == "rgb16" ? 16 : 8);
      EXPECT_EQ(PixmapBytes(pixmap), expected);
      QsaDisposePixmap(pixmap);
      // The reader interface gives the same pixels, row by row.
      QsaPixmap* viaReader = nullptr;
      ASSERT_EQ(QsaReadPixmapWithReader(0, nullptr, &viaReader, DataPath(name).c_str(), nullptr), kQsaOk);
      EXPECT_EQ(PixmapBytes(viaReader), expected);
      QsaDisposePixmap(viaReader);
    }
  }
}

TEST(TiffFiles, InfoAndReducedReading) {
  icColorSpaceSignature space = 0;
  int32_t w = 0, h = 0;
  ASSERT_EQ(QsaReadImageInfo(DataPath("gray8-lzw.tif").c_str(), &space, &w, &h), kQsaOk);
  EXPECT_EQ(space, kQsaSigGray);  // black-is-zero files report grey
  EXPECT_EQ(w, kWidth);
  EXPECT_EQ(h, kHeight);
  // 7 x 5 into at most 4 x 4: 4 x 2 keeping the ratio (integer arithmetic).
  QsaPixmap* pixmap = nullptr;
  ASSERT_EQ(QsaReadPixmapFileScaled(DataPath("rgb8-lzw-predictor.tif").c_str(), &pixmap, 4, 4, nullptr, nullptr),
            kQsaOk);
  ASSERT_EQ(pixmap->width, 4);
  ASSERT_EQ(pixmap->height, 2);
  std::vector<uint8_t> source = ExpectedPixels("rgb8"), got = PixmapBytes(pixmap);
  // Rows 0 and 3 (steps of 0.4), columns 0, 2, 4, 6 (steps of 4/7).
  const int rows[] = {0, 3}, columns[] = {0, 2, 4, 6};
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 4; ++c)
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(got[size_t((r * 4 + c) * 3 + k)], source[size_t((rows[r] * kWidth + columns[c]) * 3 + k)]);
  QsaDisposePixmap(pixmap);
}

QsaPixmap* PatternPixmapWithExtras(icColorSpaceSignature space, int extra) {
  QsaPixmap* pixmap = nullptr;
  EXPECT_EQ(QsaAllocPixmap(&pixmap, kHeight, kWidth, extra, space, 8), kQsaOk);
  auto* data = static_cast<uint8_t*>(QsaLockPixmap(pixmap));
  for (uint64_t i = 0; i < QsaGetPixmapDataSize(pixmap); ++i) data[i] = uint8_t(i * 29 + 3);
  QsaUnlockPixmap(pixmap);
  return pixmap;
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) | (uint32_t(b[at + 3]) << 24);
}
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }

TEST(TiffWriter, LayoutOfAnRgbImage) {
  QsaPixmap* pixmap = PatternPixmapWithExtras(kQsaSigRGB, 0);
  ASSERT_EQ(QsaWritePixmapFile("writer_layout.tif", pixmap, kQsaWriteTiff, nullptr, nullptr), kQsaOk);
  std::vector<uint8_t> b = ReadBytes("writer_layout.tif");
  ASSERT_EQ(b.size(), 192u + kWidth * kHeight * 3);
  EXPECT_EQ(Le16(b, 0), 0x4949);
  EXPECT_EQ(Le16(b, 8), 13);                             // tags
  EXPECT_EQ(Le32(b, 10 + 3 * 12 + 8), 170u);             // BitsPerSample values
  EXPECT_EQ(Le16(b, 170), 8);
  EXPECT_EQ(Le16(b, 174), 8);
  EXPECT_EQ(Le32(b, 10 + 10 * 12 + 8), 176u);            // XResolution
  EXPECT_EQ(Le32(b, 10 + 11 * 12 + 8), 184u);            // YResolution
  EXPECT_EQ(Le32(b, 176), 72u);
  EXPECT_EQ(Le32(b, 180), 1u);
  EXPECT_EQ(Le32(b, 10 + 6 * 12 + 8), 192u);             // StripOffsets
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 192, b.end()), PixmapBytes(pixmap));
  QsaDisposePixmap(pixmap);
  std::remove("writer_layout.tif");
}

TEST(TiffWriter, GreyWithAnExtraChannelKeepsBitsInTheEntry) {
  QsaPixmap* pixmap = PatternPixmapWithExtras(kQsaSigGray, 1);
  ASSERT_EQ(QsaWritePixmapFile("writer_grey.tif", pixmap, kQsaWriteTiff, nullptr, nullptr), kQsaOk);
  std::vector<uint8_t> b = ReadBytes("writer_grey.tif");
  ASSERT_EQ(Le16(b, 8), 14);
  EXPECT_EQ(Le16(b, 10 + 3 * 12 + 4), 2);   // BitsPerSample count 2 ...
  EXPECT_EQ(Le16(b, 10 + 3 * 12 + 8), 8);   // ... held in the entry
  EXPECT_EQ(Le16(b, 10 + 3 * 12 + 10), 8);
  EXPECT_EQ(Le16(b, 10 + 13 * 12), 338);    // ExtraSamples, count 1, value 1
  EXPECT_EQ(Le32(b, 10 + 13 * 12 + 4), 1u);
  EXPECT_EQ(Le16(b, 10 + 13 * 12 + 8), 1);
  QsaPixmap* back = nullptr;
  ASSERT_EQ(QsaReadPixmapFile("writer_grey.tif", &back, nullptr, nullptr), kQsaOk);
  EXPECT_EQ(back->colorSpace, kQsaSigGray);
  EXPECT_EQ(back->extraChannels, 1);
  EXPECT_EQ(PixmapBytes(back), PixmapBytes(pixmap));  // white is zero on both sides
  QsaDisposePixmap(back);
  QsaDisposePixmap(pixmap);
  std::remove("writer_grey.tif");
}

TEST(TiffWriter, RoundTripsAndRefusals) {
  for (icColorSpaceSignature space : {kQsaSigRGB, kQsaSigCMYK, kQsaSigLab, kQsaSig6Color}) {
    QsaPixmap* pixmap = PatternPixmapWithExtras(space, 0);
    ASSERT_EQ(QsaWritePixmapFile("writer_round.tif", pixmap, kQsaWriteTiff, nullptr, nullptr), kQsaOk);
    QsaPixmap* back = nullptr;
    QsaStatus status = QsaReadPixmapFile("writer_round.tif", &back, nullptr, nullptr);
    if (space == kQsaSig6Color) {
      EXPECT_EQ(status, kQsaOk);  // read as CMYK with two extra channels
      if (back) {
        EXPECT_EQ(back->extraChannels, 2);
      }
    } else {
      ASSERT_EQ(status, kQsaOk);
      EXPECT_EQ(back->colorSpace, space);
      EXPECT_EQ(PixmapBytes(back), PixmapBytes(pixmap));
    }
    QsaDisposePixmap(back);
    QsaDisposePixmap(pixmap);
  }
  QsaPixmap* deep = nullptr;
  ASSERT_EQ(QsaAllocPixmap(&deep, 2, 2, 0, kQsaSigRGB, 16), kQsaOk);
  std::remove("writer_deep.tif");
  EXPECT_EQ(QsaWritePixmapFile("writer_deep.tif", deep, kQsaWriteTiff, nullptr, nullptr), kQsaNotImplemented);
  EXPECT_FALSE(FileExists("writer_deep.tif"));
  QsaDisposePixmap(deep);
  QsaPixmap* xyz = PatternPixmapWithExtras(kQsaSigXYZ, 0);
  EXPECT_EQ(QsaWritePixmapFile("writer_xyz.tif", xyz, kQsaWriteTiff, nullptr, nullptr), kQsaTiffBadPhotometric);
  EXPECT_FALSE(FileExists("writer_xyz.tif"));
  QsaDisposePixmap(xyz);
  std::remove("writer_round.tif");
}

// A minimal little-endian file: one strip of width x height grey bytes.
std::vector<uint8_t> HandMadeTiff(uint32_t width, uint32_t height, bool withBits, uint32_t stripBytes) {
  std::vector<uint8_t> b(8 + 2 + 8 * 12 + 4);
  b[0] = b[1] = 'I';
  Put16(b, 2, 42);
  Put32(b, 4, 8);
  std::vector<std::vector<uint32_t>> tags = {{256, 4, 1, width}, {257, 4, 1, height}, {258, 3, 1, 8},
                                             {262, 3, 1, 0},     {273, 4, 1, 0},      {279, 4, 1, stripBytes}};
  if (!withBits) tags.erase(tags.begin() + 2);
  Put16(b, 8, uint16_t(tags.size()));
  size_t at = 10;
  for (auto& t : tags) {
    Put16(b, at, uint16_t(t[0]));
    Put16(b, at + 2, uint16_t(t[1]));
    Put32(b, at + 4, t[2]);
    if (t[1] == 3) Put16(b, at + 8, uint16_t(t[3])); else Put32(b, at + 8, t[3]);
    at += 12;
  }
  uint32_t data = uint32_t(b.size());
  for (size_t i = 10; i < at; i += 12)
    if (Le16(b, i) == 273) Put32(b, i + 8, data);
  b.resize(data + 64, 0x11);
  return b;
}

TEST(TiffFiles, MalformedFilesGetAStatus) {
  struct Case {
    std::vector<uint8_t> bytes;
    QsaStatus status;
  } cases[] = {
      {HandMadeTiff(8, 8, false, 64), kQsaNotATiff},                 // no BitsPerSample
      {HandMadeTiff(40000, 40000, true, 64), kQsaTiffBadStrip},      // far more than its strip holds
      {HandMadeTiff(60000, 60000, true, 64), kQsaOutOfMemory},       // beyond any pixmap
      {HandMadeTiff(0, 8, true, 64), kQsaNotATiff},
      {{'I', 'I', 43, 0, 8, 0, 0, 0}, kQsaNotATiff},
  };
  for (const Case& c : cases) {
    WriteBytes("malformed.tif", c.bytes);
    QsaPixmap* pixmap = nullptr;
    EXPECT_EQ(QsaReadTiffFile(&pixmap, "malformed.tif", nullptr, nullptr), c.status);
    EXPECT_EQ(pixmap, nullptr);
  }
  WriteBytes("malformed.tif", HandMadeTiff(8, 8, true, 64));
  QsaPixmap* pixmap = nullptr;
  ASSERT_EQ(QsaReadTiffFile(&pixmap, "malformed.tif", nullptr, nullptr), kQsaOk);  // one sample per pixel
  EXPECT_EQ(pixmap->colorSpace, kQsaSigGray);
  QsaDisposePixmap(pixmap);
  std::remove("malformed.tif");
}

#ifndef _WIN32
TEST(TiffWriter, LibtiffReadsWhatTheWriterWrote) {
  struct Case {
    const char* source;
    const char* reference;
  } cases[] = {{"rgb8-lzw.tif", "rgb8-none.tif"}, {"cmyk8-packbits.tif", "cmyk8-none.tif"}};
  for (const Case& c : cases) {
    QsaPixmap* pixmap = nullptr;
    ASSERT_EQ(QsaReadPixmapFile(DataPath(c.source).c_str(), &pixmap, nullptr, nullptr), kQsaOk);
    ASSERT_EQ(QsaWritePixmapFile("libtiff_check.tif", pixmap, kQsaWriteTiff, nullptr, nullptr), kQsaOk);
    QsaDisposePixmap(pixmap);
    std::string info = CommandOutput("tiffinfo -D libtiff_check.tif");
    EXPECT_EQ(info.find("Warning"), std::string::npos) << info;
    EXPECT_EQ(info.find("Error"), std::string::npos) << info;
    EXPECT_EQ(info.find("(failed)"), std::string::npos) << info;
    // The same tags and pixels; only the subfile type, which the reference lacks, is ours alone.
    std::string compared = CommandOutput("tiffcmp libtiff_check.tif " + DataPath(c.reference));
    EXPECT_EQ(compared, "SubFileType tag appears only in libtiff_check.tif\n") << compared;
  }
  // Extra channels and the other colour spaces are read without a warning too.
  struct Written {
    icColorSpaceSignature space;
    int extra;
  } written[] = {{kQsaSigGray, 1}, {kQsaSigRGB, 2}, {kQsaSigLab, 0}, {kQsaSig6Color, 0}, {kQsaSigGrayInverted, 0}};
  for (const Written& w : written) {
    QsaPixmap* pixmap = PatternPixmapWithExtras(w.space, w.extra);
    ASSERT_EQ(QsaWritePixmapFile("libtiff_check.tif", pixmap, kQsaWriteTiff, nullptr, nullptr), kQsaOk);
    QsaDisposePixmap(pixmap);
    std::string info = CommandOutput("tiffinfo -D libtiff_check.tif");
    EXPECT_EQ(info.find("Warning"), std::string::npos) << info;
    EXPECT_EQ(info.find("(failed)"), std::string::npos) << info;
  }
  std::remove("libtiff_check.tif");
}
#endif

}  // namespace
