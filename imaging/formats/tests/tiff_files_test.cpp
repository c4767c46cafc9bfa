// TIFF files: files written by libtiff's tools read back to their source
// pixels, the writer's layout, and libtiff reading what the writer wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "framework/platform/tests/temp_names.h"
#include "imaging/formats/byte_order.h"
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
  EXPECT_EQ(Le16(b, 10 + 13 * 12), 338);    // ExtraSamples, count 1, value 2: an alpha, colours not premultiplied
  EXPECT_EQ(Le32(b, 10 + 13 * 12 + 4), 1u);
  EXPECT_EQ(Le16(b, 10 + 13 * 12 + 8), 2);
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
      {HandMadeTiff(60000, 60000, true, 64), kQsaTiffBadStrip},      // beyond any pixmap too: the strip tells
      {HandMadeTiff(0, 8, true, 64), kQsaNotATiff},
      {{'I', 'I', 43, 0, 8, 0, 0, 0}, kQsaTiffNotRead},  // a BigTIFF's header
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

// An 8-bit RGB TIFF of 24000 x 30000 pixels (2.16 GB) as libtiff lays
// one out: a strip a row, the directory and the strip arrays after the
// pixels, so that they and the last rows lie past 2 GiB.  Written by
// python as a sparse file (the black rows are holes, no disk), but for two
// bands of 120 rows: rows 1000 to 1119 red on the left half, green on the
// right, rows 29850 to 29969 blue on the left, white on the right.
constexpr uint32_t kBigWidth = 24000, kBigHeight = 30000;
struct Band {
  uint32_t first, end;
  uint8_t left[3], right[3];
};
constexpr Band kBands[] = {{1000, 1120, {200, 30, 30}, {30, 200, 30}}, {29850, 29970, {30, 30, 200}, {255, 255, 255}}};

std::string SparseBigTiffScript(const std::string& path) {
  std::string bands;
  for (const Band& b : kBands)
    bands += "(" + std::to_string(b.first) + "," + std::to_string(b.end) + ",bytes((" + std::to_string(b.left[0]) +
             "," + std::to_string(b.left[1]) + "," + std::to_string(b.left[2]) + ")),bytes((" +
             std::to_string(b.right[0]) + "," + std::to_string(b.right[1]) + "," + std::to_string(b.right[2]) + "))),";
  return "python3 - '" + HostPathOf(path) + "' " + std::to_string(kBigWidth) + " " + std::to_string(kBigHeight) +
         " <<'PY'\n"
         "import struct, sys\n"
         "path, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])\n"
         "row = 3 * w\n"
         "bands = [" + bands + "]\n"
         "ifd = 8 + h * row\n"
         "tags = [(256, 3, 1, w), (257, 3, 1, h), (258, 3, 3, None), (259, 3, 1, 1), (262, 3, 1, 2),\n"
         "        (273, 4, h, None), (277, 3, 1, 3), (278, 3, 1, 1), (279, 4, h, None), (284, 3, 1, 1)]\n"
         "after = ifd + 2 + 12 * len(tags) + 4\n"
         "arrays = {258: struct.pack('<3H', 8, 8, 8), 273: struct.pack('<%dI' % h, *(8 + r * row for r in range(h))),\n"
         "          279: struct.pack('<%dI' % h, *([row] * h))}\n"
         "directory, tail = struct.pack('<H', len(tags)), b''\n"
         "for tag, kind, count, value in tags:\n"
         "    if value is None:\n"
         "        field, tail = struct.pack('<I', after + len(tail)), tail + arrays[tag]\n"
         "    else:\n"
         "        field = struct.pack('<HH', value, 0) if kind == 3 else struct.pack('<I', value)\n"
         "    directory += struct.pack('<HHI', tag, kind, count) + field\n"
         "with open(path, 'wb') as f:\n"
         "    f.write(b'II*\\0' + struct.pack('<I', ifd))\n"
         "    for first, end, left, right in bands:\n"
         "        f.seek(8 + first * row)\n"
         "        f.write((left * (w // 2) + right * (w - w // 2)) * (end - first))\n"
         "    f.seek(ifd)\n"
         "    f.write(directory + struct.pack('<I', 0) + tail)\n"
         "PY";
}

// The colour of a pixel of the big picture's row and column, null for black.
const uint8_t* BandColour(uint32_t row, uint32_t column) {
  for (const Band& b : kBands)
    if (row >= b.first && row < b.end) return column < kBigWidth / 2 ? b.left : b.right;
  return nullptr;
}

// Such a TIFF, valid as libtiff reads it, was refused as damaged: the
// reader sought its directory with a 32-bit offset.  Its size and colour
// space come from its header; it is too large to be read whole (21002),
// and read to fit 800 x 600 (480 x 600, a kept row and column from every
// 50) its bands and black come back where they lie: every reduced row and
// column whose share of the picture lies inside a band or outside both.
TEST(TiffFiles, APictureOverTwoGigabytesWithItsDirectoryAfterThePixelsIsReadReduced) {
  const std::string path = temp_names::UniqueTempPath("big.tif");
  const struct Removed {
    const std::string& path;
    ~Removed() { std::remove(path.c_str()); }
  } removed{path};  // also where a check stops the test
  ASSERT_EQ(CommandOutput(SparseBigTiffScript(path)), "");
  const std::string dump = CommandOutput("tiffdump '" + HostPathOf(path) + "' | head -3");
  const size_t at = dump.find("Directory 0: offset ");
  ASSERT_NE(at, std::string::npos) << dump;
  EXPECT_GT(std::stoull(dump.substr(at + 20)), uint64_t{1} << 31) << dump;
  const std::string info = CommandOutput("tiffinfo '" + HostPathOf(path) + "'");
  EXPECT_NE(info.find("Image Width: 24000 Image Length: 30000"), std::string::npos) << info;
  EXPECT_EQ(info.find("Error"), std::string::npos) << info;
  icColorSpaceSignature space = 0;
  int32_t width = 0, height = 0;
  EXPECT_EQ(QsaReadImageInfo(path.c_str(), &space, &width, &height), kQsaOk);
  EXPECT_EQ(space, kQsaSigRGB);
  EXPECT_EQ(width, int32_t(kBigWidth));
  EXPECT_EQ(height, int32_t(kBigHeight));
  QsaPixmap* pixmap = nullptr;
  EXPECT_EQ(QsaReadPixmapFile(path.c_str(), &pixmap, nullptr, nullptr), kQsaOutOfMemory);
  EXPECT_EQ(pixmap, nullptr);
  ASSERT_EQ(QsaReadPixmapFileScaled(path.c_str(), &pixmap, 800, 600, nullptr, nullptr), kQsaOk);
  ASSERT_EQ(pixmap->width, 480);
  ASSERT_EQ(pixmap->height, 600);
  const std::vector<uint8_t> bytes = PixmapBytes(pixmap);
  QsaDisposePixmap(pixmap);
  const uint32_t step = kBigHeight / 600;  // rows and columns to a reduced one
  size_t wrong = 0, checked = 0;
  for (uint32_t y = 0; y < 600; ++y)
    for (uint32_t x = 0; x < 480; ++x) {
      const uint8_t* first = BandColour(y * step, x * step);
      const uint8_t* last = BandColour(y * step + step - 1, x * step + step - 1);
      if (first != last) continue;  // a share across a band's edge
      const uint8_t black[3] = {0, 0, 0};
      const uint8_t* expected = first ? first : black;
      ++checked;
      wrong += !std::equal(expected, expected + 3, bytes.begin() + (size_t(y) * 480 + x) * 3);
    }
  EXPECT_EQ(wrong, 0u) << "of " << checked;
  EXPECT_GT(checked, 590u * 480u);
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
    // One extra channel is an alpha the colours are not multiplied by.
    if (w.extra == 1) EXPECT_NE(info.find("Extra Samples: 1<unassoc-alpha>"), std::string::npos) << info;
  }
  std::remove("libtiff_check.tif");
}
#endif

#ifndef _WIN32
// Files that libtiff's tools and ImageMagick make at test time from the raw
// patterns, with each value of every tag that changes the pixels: read as
// the tools read them, whole, through the reader interface and reduced, or
// refused with what is not read named.
class TiffTags : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = temp_names::UniqueTempPath("tiff_tags");
    std::filesystem::create_directories(folder_);
    // The bases, as ImageMagick writes them: the lowest bit last, rows from
    // the top, uncompressed in strips of two rows; RGB with an alpha too.
    std::string alpha;
    for (int i = 0; i < kWidth * kHeight; ++i) alpha += char(i == 3 ? 0 : i == 4 ? 255 : (i * 47 + 11) % 256);
    const std::vector<uint8_t> rgb = ReadBytes(DataPath("pattern.rgb"));
    std::vector<uint8_t> rgba;
    for (int i = 0; i < kWidth * kHeight; ++i) {
      rgba.insert(rgba.end(), rgb.begin() + 3 * i, rgb.begin() + 3 * i + 3);
      rgba.push_back(uint8_t(alpha[size_t(i)]));
    }
    WriteBytes(folder_ + "/pattern.rgba", rgba);
    Run("convert -size 7x5 -depth 8 rgb:" + DataPath("pattern.rgb") + " -define tiff:rows-per-strip=2 rgb.tif");
    Run("convert -size 7x5 -depth 16 -endian MSB rgb:" + DataPath("pattern16.rgb") + " rgb16.tif");
    Run("convert -size 7x5 -depth 8 cmyk:" + DataPath("pattern.cmyk") + " cmyk.tif");
    Run("convert -size 7x5 -depth 8 gray:" + DataPath("pattern.gray") + " gray.tif");
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Runs the commands in the folder.
  void Run(const std::string& commands) {
    const std::string said = CommandOutput("cd '" + folder_ + "' && " + commands);
    EXPECT_EQ(said.find("(failed)"), std::string::npos) << commands << ": " << said;
  }
  // The commands make "f.tif" anew.
  void Make(const std::string& commands) { Run("rm -f f.tif && " + commands); }
  // What ImageMagick reads of the file, as raw samples of the format
  // ("rgb", "gray", ...), the picture shown as its orientation says.
  std::vector<uint8_t> Magick(const std::string& format, int depth = 8) {
    const std::string raw = folder_ + "/magick.raw";
    Run("convert f.tif -auto-orient -depth " + std::to_string(depth) + " -endian LSB " + format + ":magick.raw");
    return ReadBytes(raw);
  }
  // The file read whole, through the reader interface and reduced to at
  // most its own size: the same pixels each way, as the picture shows.
  std::vector<uint8_t> Read(int32_t* width, int32_t* height) {
    const std::string path = folder_ + "/f.tif";
    QsaPixmap *whole = nullptr, *viaReader = nullptr, *reduced = nullptr;
    EXPECT_EQ(QsaReadPixmapFile(path.c_str(), &whole, nullptr, nullptr), kQsaOk);
    if (!whole) return {};
    EXPECT_EQ(QsaReadPixmapWithReader(0, nullptr, &viaReader, path.c_str(), nullptr), kQsaOk);
    EXPECT_EQ(QsaReadPixmapFileScaled(path.c_str(), &reduced, 100, 100, nullptr, nullptr), kQsaOk);
    const std::vector<uint8_t> pixels = PixmapBytes(whole);
    for (QsaPixmap* other : {viaReader, reduced}) {
      EXPECT_TRUE(other && other->width == whole->width && other->height == whole->height);
      if (other) EXPECT_EQ(PixmapBytes(other), pixels);
    }
    *width = whole->width;
    *height = whole->height;
    for (QsaPixmap* pixmap : {whole, viaReader, reduced}) QsaDisposePixmap(pixmap);
    return pixels;
  }

  std::string folder_;
};

TEST_F(TiffTags, EveryValueThatChangesThePixelsIsReadAsLibtiffReadsIt) {
  const std::string pattern = DataPath("pattern.rgb");
  std::vector<std::pair<std::string, std::string>> rgb = {
      {"the lowest bit first, packed in runs, as raw2tiff writes it", "raw2tiff -w 7 -l 5 -b 3 -p rgb " + pattern +
                                                                          " f.tif"},
      {"the lowest bit first, uncompressed", "raw2tiff -c none -w 7 -l 5 -b 3 -p rgb " + pattern + " f.tif"},
      {"the lowest bit first, LZW with differencing", "tiffcp -f lsb2msb -c lzw:2 -r 2 rgb.tif f.tif"},
      {"the lowest bit first, LZW, most significant byte first", "tiffcp -B -f lsb2msb -c lzw -r 3 rgb.tif f.tif"},
  };
  for (int orientation = 1; orientation <= 8; ++orientation)
    rgb.push_back({"orientation " + std::to_string(orientation),
                   "tiffcp rgb.tif f.tif && tiffset -s 274 " + std::to_string(orientation) + " f.tif"});
  for (const auto& [what, make] : rgb) {
    SCOPED_TRACE(what);
    Make(make);
    int32_t width = 0, height = 0;
    const std::vector<uint8_t> read = Read(&width, &height);
    const std::vector<uint8_t> magick = Magick("rgb");
    EXPECT_EQ(read, magick);
    EXPECT_EQ(width * height * 3, int32_t(magick.size()));
    if (what == "orientation 6") EXPECT_EQ(width, kHeight) << "a quarter turn";
  }
}

// Grey either way round, 16 bits, CIELab and alphas: the pixmap's grey is
// ink (0 white), its Lab ICC's; an alpha the colours are premultiplied by
// is divided out again, as ImageMagick does.
TEST_F(TiffTags, GreyLabAndAlphasAreReadAsTheirTagsSay) {
  int32_t width = 0, height = 0;
  const auto ink = [](std::vector<uint8_t> intensity) {
    for (uint8_t& v : intensity) v = uint8_t(255 - v);
    return intensity;
  };
  Make("raw2tiff -w 7 -l 5 -b 1 -p miniswhite " + DataPath("pattern.gray") + " f.tif");
  EXPECT_EQ(Read(&width, &height), ink(Magick("gray"))) << "white is zero, the lowest bit first";
  Make("tiffcp -f lsb2msb -c lzw:2 gray.tif f.tif");
  EXPECT_EQ(Read(&width, &height), ink(Magick("gray"))) << "black is zero";
  Make("convert gray.tif -depth 16 f.tif");
  std::vector<uint8_t> wide = Magick("gray", 16);
  for (size_t i = 0; i + 1 < wide.size(); i += 2) QsaStoreLE16(&wide[i], uint16_t(65535 - QsaLoadLE16(&wide[i])));
  EXPECT_EQ(Read(&width, &height), wide) << "16 bits, black is zero";
  Make("tiffcp -f lsb2msb -c packbits rgb16.tif f.tif");
  EXPECT_EQ(Read(&width, &height), Magick("rgb", 16)) << "16 bits, the lowest bit first";

  // CIELab stores a* and b* signed, ICC's Lab 128 above: the TIFF rule.
  const std::vector<uint8_t> pattern = ReadBytes(DataPath("pattern.rgb"));
  std::vector<uint8_t> icc = pattern;
  for (size_t i = 0; i < icc.size(); ++i) icc[i] = uint8_t(i % 3 == 0 ? icc[i] : icc[i] ^ 0x80);
  Make("raw2tiff -w 7 -l 5 -b 3 -p cielab " + DataPath("pattern.rgb") + " f.tif");
  EXPECT_EQ(Read(&width, &height), icc) << "CIELab";
  Make("raw2tiff -w 7 -l 5 -b 3 -p icclab " + DataPath("pattern.rgb") + " f.tif");
  EXPECT_EQ(Read(&width, &height), pattern) << "ICCLab";

  Make("convert -size 7x5 -depth 8 rgba:pattern.rgba -define tiff:alpha=unassociated f.tif");
  EXPECT_EQ(Read(&width, &height), Magick("rgba")) << "an alpha the colours are not multiplied by";
  Make("convert -size 7x5 -depth 8 rgba:pattern.rgba -define tiff:alpha=associated f.tif");
  EXPECT_LE(LargestDifference(Read(&width, &height), Magick("rgba")), 1) << "premultiplied colours";
}

// Every value that is not read is refused, whole, through the reader and
// reduced, and named: the imaging text and the value it names.
TEST_F(TiffTags, WhatIsNotReadIsRefusedAndNamed) {
  const std::string gray = DataPath("pattern.gray"), pattern16 = DataPath("pattern16.rgb");
  // The third sample of 16 bits, the other two of 8: valid TIFF, which
  // libtiff itself refuses.
  const std::string mixedBits =
      "python3 -c \"import struct\nb = bytearray(open('rgb.tif', 'rb').read())\n"
      "at = struct.unpack_from('<I', b, 4)[0]\n"
      "for i in range(struct.unpack_from('<H', b, at)[0]):\n"
      "  tag, kind, count, value = struct.unpack_from('<HHII', b, at + 2 + 12 * i)\n"
      "  if tag == 258: struct.pack_into('<H', b, value + 4, 16)\n"
      "open('f.tif', 'wb').write(b)\"";
  const struct {
    const char* what;
    std::string make;
    int32_t text;
    const char* value;
  } cases[] = {
      {"BigTIFF", "tiffcp -8 rgb.tif f.tif", kQsaTextBigTiff, ""},
      {"Deflate", "tiffcp -c zip rgb.tif f.tif", kQsaTextTiffCompression, "Deflate (ZIP)"},
      {"JPEG", "tiffcp -c jpeg -r 16 rgb.tif f.tif", kQsaTextTiffCompression, "JPEG"},
      {"Zstandard", "tiffcp -c zstd rgb.tif f.tif", kQsaTextTiffCompression, "Zstandard"},
      {"a compression of no name", "tiffcp rgb.tif f.tif && tiffset -s 259 12345 f.tif",
       kQsaTextTiffCompressionNumber, "12345"},
      {"1 bit, CCITT Group 4", "convert gray.tif -monochrome -compress Group4 f.tif", kQsaTextTiffSampleBits, "1"},
      {"4 bits", "convert gray.tif -depth 4 f.tif", kQsaTextTiffSampleBits, "4"},
      {"32-bit integers", "convert rgb.tif -depth 32 f.tif", kQsaTextTiffSampleBits, "32"},
      {"samples of different sizes", mixedBits, kQsaTextTiffMixedSampleBits, "8, 8, 16"},
      {"floating point", "convert rgb.tif -define quantum:format=floating-point -depth 32 -compress lzw f.tif",
       kQsaTextTiffFloatSamples, ""},
      {"signed", "raw2tiff -w 7 -l 5 -b 3 -d sshort -p rgb " + pattern16 + " f.tif", kQsaTextTiffSignedSamples, ""},
      {"tiles", "tiffcp -t -w 16 -l 16 rgb.tif f.tif", kQsaTextTiffTiles, ""},
      {"planes", "tiffcp -p separate rgb.tif f.tif", kQsaTextTiffPlanes, ""},
      {"a palette", "convert rgb.tif -type palette f.tif", kQsaTextTiffPalette, ""},
      {"YCbCr", "raw2tiff -w 7 -l 5 -b 3 -p ycbcr " + DataPath("pattern.rgb") + " f.tif", kQsaTextTiffColourModel,
       "YCbCr"},
      {"a colour model of no name", "tiffcp rgb.tif f.tif && tiffset -s 262 7 f.tif", kQsaTextTiffColourModelNumber,
       "7"},
      {"no colour model", "tiffcp rgb.tif f.tif && tiffset -u 262 f.tif", kQsaTextTiffNoColourModel, ""},
      {"one sample of RGB", "raw2tiff -w 7 -l 5 -b 1 -p rgb " + gray + " f.tif", kQsaTextTiffFewSamples, "1"},
      {"a floating-point predictor", "tiffcp -c lzw rgb.tif f.tif && tiffset -s 317 3 f.tif",
       kQsaTextTiffPredictor, "3"},
      {"inks other than CMYK", "tiffcp cmyk.tif f.tif && tiffset -s 332 2 f.tif", kQsaTextTiffInks, ""},
  };
  const std::string path = folder_ + "/f.tif";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Make(c.make);
    if (c.text != kQsaTextTiffMixedSampleBits)
      EXPECT_EQ(CommandOutput("tiffinfo " + path + " >/dev/null 2>&1 && echo read"), "read\n") << "libtiff reads it";
    const QsaTiffUnread unread = QsaTiffFindUnreadInFile(path.c_str());
    EXPECT_EQ(unread.text, c.text);
    EXPECT_EQ(unread.value, c.value);
    QsaPixmap* pixmap = nullptr;
    EXPECT_NE(QsaReadPixmapFile(path.c_str(), &pixmap, nullptr, nullptr), kQsaOk);
    EXPECT_NE(QsaReadPixmapWithReader(0, nullptr, &pixmap, path.c_str(), nullptr), kQsaOk);
    EXPECT_NE(QsaReadPixmapFileScaled(path.c_str(), &pixmap, 4, 4, nullptr, nullptr), kQsaOk);
    EXPECT_EQ(pixmap, nullptr);
    QsaDisposePixmap(pixmap);
  }
}
#endif

}  // namespace
