// BMP, PNG and Scitex CT files, read whole through the file dispatch; the
// dispatch's reduced reading, sizes and refusals across the kinds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <zlib.h>

#include "imaging/formats/color_document.h"
#include "imaging/formats/image_files.h"
#include "imaging/formats/tests/image_test_files.h"

namespace {

using namespace imaging_test;

std::vector<uint8_t> ReadPixmapBytes(const std::string& path, QsaStatus* status, QsaPixmap** keep = nullptr) {
  QsaPixmap* pixmap = nullptr;
  *status = QsaReadPixmapFile(path.c_str(), &pixmap, nullptr, nullptr);
  std::vector<uint8_t> bytes = pixmap ? PixmapBytes(pixmap) : std::vector<uint8_t>{};
  if (keep) *keep = pixmap; else QsaDisposePixmap(pixmap);
  return bytes;
}

// A 24-bit BMP of width x |height| whose line i holds bytes (i, i+1, i+2)
// as blue, green, red for every pixel.
std::vector<uint8_t> HandMadeBmp(int32_t width, int32_t height, uint16_t bits = 24, uint32_t compression = 0) {
  uint32_t line = uint32_t(width) * 3, pad = (4 - line % 4) % 4, rows = uint32_t(height < 0 ? -height : height);
  std::vector<uint8_t> b(54 + (line + pad) * rows, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, uint32_t(b.size()));
  Put32(b, 10, 54);
  Put32(b, 14, 40);
  Put32(b, 18, uint32_t(width));
  Put32(b, 22, uint32_t(height));
  Put16(b, 26, 1);
  Put16(b, 28, bits);
  Put32(b, 30, compression);
  Put32(b, 38, 2835);
  for (uint32_t i = 0; i < rows; ++i)
    for (uint32_t p = 0; p < line; ++p) b[54 + i * (line + pad) + p] = uint8_t(i * 10 + p % 3);
  return b;
}

// The file with other sizes in its header.
std::vector<uint8_t> Announcing(std::vector<uint8_t> bmp, uint32_t width, uint32_t height) {
  Put32(bmp, 18, width);
  Put32(bmp, 22, height);
  return bmp;
}

TEST(BitmapReader, LinesAndOrder) {
  QsaStatus status;
  WriteBytes("reader.bmp", HandMadeBmp(3, 2));  // lines of 9 bytes and 3 pad bytes
  std::vector<uint8_t> up = ReadPixmapBytes("reader.bmp", &status);
  ASSERT_EQ(status, kQsaOk);
  // The file's last line is the top row; blue, green, red become red, green, blue.
  EXPECT_EQ(up, (std::vector<uint8_t>{12, 11, 10, 12, 11, 10, 12, 11, 10, 2, 1, 0, 2, 1, 0, 2, 1, 0}));
  WriteBytes("reader.bmp", HandMadeBmp(3, -2));  // a top-down file
  EXPECT_EQ(ReadPixmapBytes("reader.bmp", &status),
            (std::vector<uint8_t>{2, 1, 0, 2, 1, 0, 2, 1, 0, 12, 11, 10, 12, 11, 10, 12, 11, 10}));
  EXPECT_EQ(status, kQsaOk);
  std::remove("reader.bmp");
  // ImageMagick's file reads back to the pattern.
  EXPECT_EQ(ReadPixmapBytes(DataPath("rgb.bmp"), &status), ReadBytes(DataPath("pattern.rgb")));
  EXPECT_EQ(status, kQsaOk);
}

TEST(BitmapReader, RefusedFiles) {
  struct Case {
    std::string path;
    std::vector<uint8_t> bytes;
    QsaStatus status;
  } cases[] = {
      {DataPath("palette.bmp"), {}, kQsaBitmapNot24Bit},
      {DataPath("rle.bmp"), {}, kQsaNoFilterForKind},
      {"refused.bmp", Announcing(HandMadeBmp(3, 2), 30000, 30000), kQsaUnreadableText},  // more than it holds
      {"refused.bmp", HandMadeBmp(3, 2, 24, 3), kQsaNoFilterForKind},
  };
  for (Case& c : cases) {
    if (!c.bytes.empty()) WriteBytes(c.path, c.bytes);
    QsaStatus status;
    ReadPixmapBytes(c.path, &status);
    EXPECT_EQ(status, c.status) << c.path;
  }
  std::remove("refused.bmp");
}

TEST(PngReader, FilesOfImageMagickAndNetpbm) {
  std::vector<uint8_t> rgb = ReadBytes(DataPath("pattern.rgb")), grey = ReadBytes(DataPath("pattern.gray"));
  std::vector<uint8_t> ink = grey;
  for (uint8_t& v : ink) v = uint8_t(v ^ 0xFF);  // grey 0x20 becomes 0xDF
  std::vector<uint8_t> rgb16 = ReadBytes(DataPath("pattern16.rgb")), high;
  for (size_t i = 0; i < rgb16.size(); i += 2) high.push_back(rgb16[i]);
  std::vector<uint8_t> coords = ReadBytes(DataPath("coords.rgb"));
  struct Case {
    const char* name;
    std::vector<uint8_t> pixels;
  } cases[] = {{"rgb.png", rgb},          {"rgb-interlaced.png", rgb}, {"palette.png", rgb},
               {"gray.png", ink},         {"rgb16.png", high},         {"grey-20.png", {0xDF, 0x7F, 0x00}},
               {"coords.png", coords},    {"coords-interlaced.png", coords}};
  for (const Case& c : cases) {
    QsaStatus status;
    EXPECT_EQ(ReadPixmapBytes(DataPath(c.name), &status), c.pixels) << c.name;
    EXPECT_EQ(status, kQsaOk) << c.name;
  }
}

TEST(PngReader, TransparencyBecomesAnAlphaChannel) {
  QsaStatus status;
  QsaPixmap* pixmap = nullptr;
  std::vector<uint8_t> bytes = ReadPixmapBytes(DataPath("palette-transparent.png"), &status, &pixmap);
  ASSERT_EQ(status, kQsaOk);
  EXPECT_EQ(pixmap->colorSpace, kQsaSigRGB);
  EXPECT_EQ(pixmap->extraChannels, 1);
  std::vector<uint8_t> rgb = ReadBytes(DataPath("pattern.rgb"));
  ASSERT_EQ(bytes.size(), rgb.size() / 3 * 4);
  for (size_t p = 0; p < rgb.size() / 3; ++p) {
    EXPECT_EQ(bytes[p * 4], rgb[p * 3]);
    bool clear = rgb[p * 3] == 0 && rgb[p * 3 + 1] == 0x5b && rgb[p * 3 + 2] == 0xb6;
    EXPECT_EQ(bytes[p * 4 + 3], clear ? 0 : 255);
  }
  QsaDisposePixmap(pixmap);
}

// The pixmap read reduced to fit maxWidth x maxHeight (empty on failure).
std::vector<uint8_t> ReducedBytes(const std::string& path, int32_t maxWidth, int32_t maxHeight, QsaStatus* status,
                                  int32_t* width = nullptr, int32_t* height = nullptr) {
  QsaPixmap* pixmap = nullptr;
  *status = QsaReadPixmapFileScaled(path.c_str(), &pixmap, maxWidth, maxHeight, nullptr, nullptr);
  if (!pixmap) return {};
  if (width) *width = pixmap->width;
  if (height) *height = pixmap->height;
  std::vector<uint8_t> bytes = PixmapBytes(pixmap);
  QsaDisposePixmap(pixmap);
  return bytes;
}

// Whether the kept positions rise and each lies in its target position's
// share of the source (target k of n covers k x size / n up to (k + 1) x
// size / n).
bool KeptInTheirShares(const std::vector<int>& kept, int size) {
  const int n = int(kept.size());
  for (int k = 0; k < n; ++k) {
    if (k > 0 && kept[k] <= kept[k - 1]) return false;
    if ((kept[k] + 1) * n <= k * size || kept[k] * n >= (k + 1) * size) return false;
  }
  return true;
}

// An interlaced file read reduced gives the pixels of its plain twin: the
// coordinate picture (61 x 43, whose pixels tell their place) at several
// sizes, every pixel one of the picture's own, from its share of the
// picture; and the 1-bit page, grey as ink.
TEST(PngReader, AnInterlacedFileReadReducedGivesThePixelsOfItsPlainTwin) {
  const std::vector<uint8_t> coords = ReadBytes(DataPath("coords.rgb"));
  const int sourceWidth = 61, sourceHeight = 43;
  const struct {
    int32_t maxWidth, maxHeight, width, height;
  } sizes[] = {{19, 600, 19, 13}, {40, 600, 40, 28}, {800, 9, 12, 9}, {3, 600, 3, 2}, {800, 600, 61, 43}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.maxWidth) + " x " + std::to_string(size.maxHeight));
    QsaStatus status;
    int32_t width = 0, height = 0;
    const std::vector<uint8_t> plain = ReducedBytes(DataPath("coords.png"), size.maxWidth, size.maxHeight, &status);
    ASSERT_EQ(status, kQsaOk);
    const std::vector<uint8_t> interlaced =
        ReducedBytes(DataPath("coords-interlaced.png"), size.maxWidth, size.maxHeight, &status, &width, &height);
    ASSERT_EQ(status, kQsaOk);
    EXPECT_EQ(width, size.width);
    EXPECT_EQ(height, size.height);
    EXPECT_EQ(interlaced, plain);
    ASSERT_EQ(interlaced.size(), size_t(width * height * 3));
    std::vector<int> keptColumns, keptRows;
    for (int k = 0; k < width; ++k) keptColumns.push_back(interlaced[size_t(k) * 3] / 4);
    for (int k = 0; k < height; ++k) keptRows.push_back(interlaced[size_t(k * width) * 3 + 1] / 5);
    EXPECT_TRUE(KeptInTheirShares(keptColumns, sourceWidth));
    EXPECT_TRUE(KeptInTheirShares(keptRows, sourceHeight));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const size_t at = size_t(y * width + x) * 3, from = size_t(keptRows[y] * sourceWidth + keptColumns[x]) * 3;
        ASSERT_EQ(std::vector<uint8_t>(&interlaced[at], &interlaced[at] + 3),
                  std::vector<uint8_t>(&coords[from], &coords[from] + 3))
            << x << ", " << y;
      }
  }
  QsaStatus status;
  const std::vector<uint8_t> page = ReducedBytes(DataPath("page.png"), 800, 600, &status);
  ASSERT_EQ(status, kQsaOk);
  EXPECT_EQ(ReducedBytes(DataPath("page-interlaced.png"), 800, 600, &status), page);
  EXPECT_EQ(status, kQsaOk);
  EXPECT_EQ(page.size(), 424u * 600u);
  EXPECT_NE(std::count(page.begin(), page.end(), 0xFF), 0);  // black lines, as ink
  EXPECT_EQ(std::count(page.begin(), page.end(), 0xFF) + std::count(page.begin(), page.end(), 0), long(page.size()));
}

// The ink of the 1-bit page at 600 dpi (data/make_fixtures.sh draws it):
// a frame and lines of glyphs, black as ink 255, white paper 0.
uint8_t PageInk(int x, int y) {
  const int w = 4960, h = 7016;
  if (x < 300 || x >= w - 300 || y < 300 || y >= h - 300) return 0;
  if (x < 308 || x >= w - 308 || y < 308 || y >= h - 308) return 0xFF;
  const int line = (y - 400) / 90, inLine = (y - 400) % 90;
  if (y < 400 || inLine < 20 || inLine >= 62 || x < 400 || x >= w - 400) return 0;
  const int glyph = (x - 400) / 36, within = (x - 400) % 36;
  return within < 28 && (glyph * 7 + line * 13) % 11 != 0 && (glyph + line) % 5 != 4 ? 0xFF : 0;
}

// Pictures that deflate packs well beyond what their expanded samples
// would allow are read: the 1-bit A4 page of line art (20 KB for 35 MB of
// grey samples), plain and interlaced, a flat 4000 x 4000 palette picture
// of ImageMagick and the same made with zlib at its best ratio (16 KB for
// 48 MB of RGB samples).  Their sizes come from the header, and the
// editor's reduced read gives their pixels: the pages at an eighth, every
// eighth row and column (0.125 sums exactly), the flat pictures in their
// one colour.
TEST(PngReader, PicturesThatDeflatePacksWellAreRead) {
  const struct {
    const char* name;
    int32_t width, height;
    icColorSpaceSignature space;
  } cases[] = {{"page.png", 4960, 7016, kQsaSigGray},
               {"page-interlaced.png", 4960, 7016, kQsaSigGray},
               {"flat-palette.png", 4000, 4000, kQsaSigRGB},
               {"flat-zlib.png", 4000, 4000, kQsaSigRGB}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    icColorSpaceSignature space = 0;
    int32_t width = 0, height = 0;
    ASSERT_EQ(QsaReadImageInfo(DataPath(c.name).c_str(), &space, &width, &height), kQsaOk);
    EXPECT_EQ(space, c.space);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    QsaStatus status;
    const bool page = c.space == kQsaSigGray;
    const std::vector<uint8_t> bytes = ReducedBytes(DataPath(c.name), c.width / 8, c.height / 8, &status, &width, &height);
    ASSERT_EQ(status, kQsaOk);
    ASSERT_EQ(width, c.width / 8);
    ASSERT_EQ(height, c.height / 8);
    ASSERT_EQ(bytes.size(), size_t(width) * size_t(height) * (page ? 1 : 3));
    size_t wrong = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const size_t at = size_t(y) * size_t(width) + size_t(x);
        if (page)
          wrong += bytes[at] != PageInk(x * 8, y * 8);
        else
          wrong += bytes[at * 3] != 0x33 || bytes[at * 3 + 1] != 0x66 || bytes[at * 3 + 2] != 0xCC;
      }
    EXPECT_EQ(wrong, 0u);
  }
}

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();

// The most memory held while reading, above what was held before.
struct HeldDuringRead {
  size_t before = __sanitizer_get_current_allocated_bytes();
  size_t most = 0;

  static QsaStatus Progress(void* data, uint32_t) {
    auto* held = static_cast<HeldDuringRead*>(data);
    held->most = std::max(held->most, __sanitizer_get_current_allocated_bytes() - held->before);
    return kQsaOk;
  }
};

// A reduced read of an interlaced file holds about its output, as one of
// a plain file does: the page of 4960 x 7016 grey pixels (35 MB whole)
// read to fit 800 x 600.
TEST(PngReader, AReducedReadOfAnInterlacedFileHoldsAboutItsOutput) {
  for (const char* name : {"page.png", "page-interlaced.png"}) {
    SCOPED_TRACE(name);
    HeldDuringRead held;
    QsaPixmap* pixmap = nullptr;
    EXPECT_EQ(QsaReadPixmapFileScaled(DataPath(name).c_str(), &pixmap, 800, 600, HeldDuringRead::Progress, &held),
              kQsaOk);
    EXPECT_GT(held.most, size_t(424 * 600));  // the output, at least
    EXPECT_LT(held.most, size_t(4) << 20);
    QsaDisposePixmap(pixmap);
  }
}
#endif

// The header of a real file, then a text chunk that claims 1.5 GB: the
// library is refused the memory, and the file, which ends inside the
// chunk, is told as cut off.
TEST(PngReader, AChunkAnnouncingMoreThanTheFileHoldsIsRefused) {
  std::vector<uint8_t> bytes = ReadBytes(DataPath("rgb.png"));
  bytes.resize(33);
  bytes.insert(bytes.end(), {0x60, 0x00, 0x00, 0x00, 't', 'E', 'X', 't', 'a', 'b', 'c'});
  WriteBytes("huge-chunk.png", bytes);
  TImageReader* reader = nullptr;
  ASSERT_EQ(QsaNewImageReader(15, &reader), kQsaOk);
  SpecialQsaFile stream;
  stream.Init("huge-chunk.png");
  ASSERT_EQ(QsaOpenSpecialFile(&stream, kQsaStreamRead), kQsaOk);
  ASSERT_EQ(reader->Open(&stream, nullptr), kQsaOk);
  std::string messages;
  reader->SetMessageHandler(
      [](void* to, const char* format, va_list arguments) {
        char text[256];
        std::vsnprintf(text, sizeof text, format, arguments);
        *static_cast<std::string*>(to) += text;
      },
      &messages);
  QsaImageInfo info{};
  EXPECT_EQ(reader->ReadHeader(&info), kQsaImageCutOff);
  // The library asked for the 1.5 GB and was refused.
  EXPECT_NE(messages.find("PNG-Library WARNING: tEXt: insufficient memory"), std::string::npos) << messages;
  reader->Close();
  reader->Release();
  QsaCloseSpecialFile(&stream);
  std::remove("huge-chunk.png");
}

// A Scitex CT file: the block at 1024 with mode, sizes as text, then lines
// of channel after channel, each padded to an even width.
std::vector<uint8_t> HandMadeScitex(uint8_t mode, int width, int lines, const std::vector<uint8_t>& pixel) {
  int channels = mode == 4 ? 4 : mode == 3 ? 3 : 1, stored = width + (width & 1);
  std::vector<uint8_t> b(2048 + size_t(stored * channels * lines), 0);
  b[80] = 'C';  // the file kind's mark
  b[81] = 'T';
  b[1024] = 1;
  b[1025] = mode;
  std::snprintf(reinterpret_cast<char*>(&b[1024 + 4]), 14, "%f", 2.0);
  std::snprintf(reinterpret_cast<char*>(&b[1024 + 18]), 14, "%f", 1.0);
  std::snprintf(reinterpret_cast<char*>(&b[1024 + 32]), 12, "%d", lines);
  std::snprintf(reinterpret_cast<char*>(&b[1024 + 44]), 12, "%d", width);
  for (int l = 0; l < lines; ++l)
    for (int c = 0; c < channels; ++c)
      for (int i = 0; i < width; ++i) b[2048 + size_t((l * channels + c) * stored + i)] = pixel[size_t(c)];
  return b;
}

TEST(ScitexReader, ChannelLinesAreInterleavedAndInkInverted) {
  WriteBytes("reader.sct", HandMadeScitex(4, 5, 2, {0, 255, 10, 20}));
  QsaStatus status;
  QsaPixmap* pixmap = nullptr;
  std::vector<uint8_t> bytes = ReadPixmapBytes("reader.sct", &status, &pixmap);
  ASSERT_EQ(status, kQsaOk);
  EXPECT_EQ(pixmap->colorSpace, kQsaSigCMYK);
  EXPECT_EQ(pixmap->width, 5);
  ASSERT_EQ(bytes.size(), 5u * 2 * 4);
  for (size_t p = 0; p < 10; ++p)
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4 * p, bytes.begin() + 4 * p + 4),
              (std::vector<uint8_t>{255, 0, 245, 235}));
  QsaDisposePixmap(pixmap);
  WriteBytes("reader.sct", HandMadeScitex(3, 4, 1, {1, 2, 3}));  // RGB is not inverted
  EXPECT_EQ(ReadPixmapBytes("reader.sct", &status),
            (std::vector<uint8_t>{1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}));
  WriteBytes("reader.sct", HandMadeScitex(2, 4, 1, {1, 2}));
  ReadPixmapBytes("reader.sct", &status);
  EXPECT_EQ(status, kQsaAnsweredNo);  // an unknown colour mode
  std::vector<uint8_t> big = HandMadeScitex(4, 5, 2, {0, 0, 0, 0});
  std::snprintf(reinterpret_cast<char*>(&big[1024 + 32]), 12, "%d", 900000);
  WriteBytes("reader.sct", big);
  ReadPixmapBytes("reader.sct", &status);
  EXPECT_EQ(status, kQsaUnreadableText);  // more lines than the file holds
  std::remove("reader.sct");
}

TEST(ImageFiles, DispatchByKind) {
  QsaPixmap* pixmap = nullptr;
  EXPECT_EQ(QsaReadPixmapFile(nullptr, &pixmap, nullptr, nullptr), kQsaNullPath);
  WriteBytes("dispatch.txt", {'h', 'e', 'l', 'l', 'o', '\n'});
  EXPECT_EQ(QsaReadPixmapFile("dispatch.txt", &pixmap, nullptr, nullptr), kQsaUnreadableText);
  EXPECT_EQ(pixmap, nullptr);
  std::remove("dispatch.txt");
  TImageReader* reader = nullptr;
  EXPECT_EQ(QsaNewImageReader(7, &reader), kQsaNoFilterForKind);
  EXPECT_EQ(reader, nullptr);
  QsaMemFile profile{};
  EXPECT_EQ(QsaReadImageProfile(DataPath("rgb.png").c_str(), &profile), kQsaNoEmbeddedProfile);
}

TEST(ImageFiles, EmbeddedProfilesOfOtherKinds) {
  std::vector<uint8_t> profiles[2];
  const char* names[] = {"rgb-profile.tif", "rgb-profile.png"};
  for (int i = 0; i < 2; ++i) {
    QsaMemFile out{};
    ASSERT_EQ(QsaReadImageProfile(DataPath(names[i]).c_str(), &out), kQsaOk) << names[i];
    profiles[i].assign(out.data, out.data + out.size);
    QsaFreeMemory(out.data);
  }
  ASSERT_EQ(profiles[0].size(), 580u);  // icc-profiles-free's compatibleWithAdobeRGB1998.icc
  EXPECT_EQ(std::string(profiles[0].begin() + 36, profiles[0].begin() + 40), "acsp");
  EXPECT_EQ(profiles[0], profiles[1]);
#ifndef _WIN32
  EXPECT_EQ(profiles[0], ReadBytes("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc"));
#endif
}

// The block pictures of data/: the pattern's pixels as blocks of 96 x 96.
constexpr int kBlock = 96;

// The pattern with every pixel repeated n x n times.
std::vector<uint8_t> PatternTimes(int n) {
  std::vector<uint8_t> pattern = ReadBytes(DataPath("pattern.rgb")), out;
  for (int y = 0; y < kHeight * n; ++y)
    for (int x = 0; x < kWidth * n; ++x)
      for (int c = 0; c < 3; ++c) out.push_back(pattern[size_t(((y / n) * kWidth + x / n) * 3 + c)]);
  return out;
}

// Reduced reading keeps pixels of the stored picture: read to 7 x 5 and
// 14 x 10, the block pictures give one and four pixels of every block,
// whatever their kind and coding (JPEG within the loss of its coding).
TEST(ImageFiles, ReducedReadingKeepsAPixelOfEachPartOfThePicture) {
  const struct {
    const char* name;
    int tolerance;
  } cases[] = {{"blocks.png", 0}, {"blocks-interlaced.png", 0}, {"blocks.jpg", 3}, {"blocks-progressive.jpg", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = DataPath(c.name);
    icColorSpaceSignature space = 0;
    int32_t width = 0, height = 0;
    ASSERT_EQ(QsaReadImageInfo(path.c_str(), &space, &width, &height), kQsaOk);
    EXPECT_EQ(space, kQsaSigRGB);
    EXPECT_EQ(width, kWidth * kBlock);
    EXPECT_EQ(height, kHeight * kBlock);
    for (int n : {1, 2}) {
      QsaPixmap* pixmap = nullptr;
      ASSERT_EQ(QsaReadPixmapFileScaled(path.c_str(), &pixmap, kWidth * n, 600, nullptr, nullptr), kQsaOk);
      EXPECT_EQ(pixmap->colorSpace, kQsaSigRGB);
      EXPECT_EQ(pixmap->width, kWidth * n);
      EXPECT_EQ(pixmap->height, kHeight * n);
      EXPECT_LE(LargestDifference(PixmapBytes(pixmap), PatternTimes(n)), c.tolerance) << n;
      QsaDisposePixmap(pixmap);
    }
    std::unique_ptr<THandlePict> picture(QsaOpenPictureHandle(path.c_str(), kWidth, kHeight));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetWidth(), kWidth);
    EXPECT_EQ(picture->GetHeight(), kHeight);
  }
}

// A file cut off in its pixel data: a JPEG right after its first scan's
// header, before any coded pixel; a PNG in the middle of its data (a PNG
// that holds far fewer bytes than its pixels can pack into is refused as
// damaged, also for its size).
std::vector<uint8_t> CutInThePixels(const std::vector<uint8_t>& file) {
  if (file[1] == 'P') return {file.begin(), file.begin() + long(file.size() / 2)};
  for (size_t at = 0; at + 4 < file.size(); ++at)
    if (file[at] == 0xFF && file[at + 1] == 0xDA)
      return {file.begin(), file.begin() + long(at + 2 + size_t(file[at + 2] << 8 | file[at + 3]))};
  return {};
}

// Size, colour space and profile come from the header alone: a file cut
// off in its pixel data still gives them, while reading its pixels is
// refused as cut off.
TEST(ImageFiles, SizesAndProfilesComeFromTheHeaderAlone) {
  const struct {
    const char* name;
    int32_t width, height;
    uint32_t profileSize;
    QsaStatus pixels;  // what reading the pixels of the cut file gives
  } cases[] = {
      {"blocks.png", kWidth * kBlock, kHeight * kBlock, 0, kQsaImageCutOff},
      {"blocks.jpg", kWidth * kBlock, kHeight * kBlock, 0, kQsaImageCutOff},
      {"blocks-progressive.jpg", kWidth * kBlock, kHeight * kBlock, 0, kQsaImageCutOff},
      {"rgb-profile.jpg", kWidth, kHeight, 6922, kQsaImageCutOff},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> cut = CutInThePixels(ReadBytes(DataPath(c.name)));
    ASSERT_FALSE(cut.empty());
    const std::string path = std::string("cut-in-pixels.") + (cut[1] == 'P' ? "png" : "jpg");
    WriteBytes(path, cut);
    icColorSpaceSignature space = 0;
    int32_t width = 0, height = 0;
    EXPECT_EQ(QsaReadImageInfo(path.c_str(), &space, &width, &height), kQsaOk);
    EXPECT_EQ(space, kQsaSigRGB);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    QsaMemFile profile{};
    EXPECT_EQ(QsaReadImageProfile(path.c_str(), &profile), c.profileSize ? kQsaOk : kQsaNoEmbeddedProfile);
    EXPECT_EQ(profile.size, c.profileSize);
    QsaFreeMemory(profile.data);
    QsaPixmap* pixmap = nullptr;
    EXPECT_EQ(QsaReadPixmapFile(path.c_str(), &pixmap, nullptr, nullptr), c.pixels);
    EXPECT_EQ(pixmap, nullptr);
    std::remove(path.c_str());
  }
}

// The CRC of a PNG chunk (ISO 3309, as the PNG format defines it).
uint32_t PngCrc(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  return crc ^ 0xFFFFFFFFu;
}

void PutBig32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

// A block picture whose header announces width x height.
std::vector<uint8_t> Announcing(const char* name, uint16_t width, uint16_t height) {
  std::vector<uint8_t> file = ReadBytes(DataPath(name));
  if (file[1] == 'P') {  // IHDR: its size at 16, its CRC over type and data at 29
    PutBig32(file, 16, width);
    PutBig32(file, 20, height);
    PutBig32(file, 29, PngCrc(&file[12], 17));
    return file;
  }
  for (size_t at = 2; at + 9 < file.size(); ++at) {
    if (file[at] == 0xFF && (file[at + 1] == 0xC0 || file[at + 1] == 0xC2)) {  // baseline or progressive frame
      file[at + 5] = uint8_t(height >> 8), file[at + 6] = uint8_t(height);
      file[at + 7] = uint8_t(width >> 8), file[at + 8] = uint8_t(width);
      return file;
    }
  }
  return {};
}

// A PNG of RGBA pixels whose samples tell their place: red and green the
// column's high and low byte, blue and alpha the row's.  Each row is stored
// as the difference to the row above (filter Up), the same few bytes over
// and over, so each kind of row is deflated once and its bytes repeated (a
// full flush ends each one, so that it refers to nothing before it): a
// picture of gigabytes becomes a file of a few megabytes in a moment.
uint8_t PlaceSample(uint32_t x, uint32_t y, int c) {
  const uint32_t v = c < 2 ? x : y;
  return uint8_t(c % 2 ? v & 0xFF : v >> 8);
}

std::vector<uint8_t> Deflated(const std::vector<uint8_t>& bytes, int flush) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  std::vector<uint8_t> out(deflateBound(&z, uLong(bytes.size())) + 64);
  z.next_in = const_cast<Bytef*>(bytes.data());
  z.avail_in = uInt(bytes.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  deflate(&z, flush);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  return out;
}

void PutChunk(std::FILE* file, const char* type, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> chunk(8 + data.size() + 4);
  PutBig32(chunk, 0, uint32_t(data.size()));
  std::copy(type, type + 4, chunk.begin() + 4);
  std::copy(data.begin(), data.end(), chunk.begin() + 8);
  PutBig32(chunk, 8 + data.size(), PngCrc(&chunk[4], 4 + data.size()));
  std::fwrite(chunk.data(), 1, chunk.size(), file);
}

bool WritePlacePng(const std::string& path, uint32_t width, uint32_t height) {
  const size_t rowBytes = size_t(width) * 4 + 1;
  std::vector<uint8_t> first(rowBytes, 0), same(rowBytes, 0), newHigh(rowBytes, 0);
  same[0] = newHigh[0] = 2;  // Up
  for (uint32_t x = 0; x < width; ++x)
    for (int c = 0; c < 4; ++c) {
      first[1 + x * 4 + uint32_t(c)] = PlaceSample(x, 0, c);
      same[1 + x * 4 + uint32_t(c)] = uint8_t(PlaceSample(x, 1, c) - PlaceSample(x, 0, c));
      newHigh[1 + x * 4 + uint32_t(c)] = uint8_t(PlaceSample(x, 256, c) - PlaceSample(x, 255, c));
    }
  const std::vector<uint8_t> rows[3] = {Deflated(first, Z_FULL_FLUSH), Deflated(same, Z_FULL_FLUSH),
                                        Deflated(newHigh, Z_FULL_FLUSH)};
  const uLong adlers[3] = {adler32(1, first.data(), uInt(rowBytes)), adler32(1, same.data(), uInt(rowBytes)),
                           adler32(1, newHigh.data(), uInt(rowBytes))};
  std::vector<uint8_t> data = {0x78, 0xDA};  // deflate with a 32 KB window, at its best
  uLong adler = 1;
  for (uint32_t y = 0; y < height; ++y) {
    const int kind = y == 0 ? 0 : y % 256 == 0 ? 2 : 1;
    data.insert(data.end(), rows[kind].begin(), rows[kind].end());
    adler = adler32_combine(adler, adlers[kind], z_off_t(rowBytes));
  }
  const std::vector<uint8_t> last = Deflated({}, Z_FINISH);
  data.insert(data.end(), last.begin(), last.end());
  data.resize(data.size() + 4);
  PutBig32(data, data.size() - 4, uint32_t(adler));
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  std::fwrite("\x89PNG\r\n\x1a\n", 1, 8, file);
  std::vector<uint8_t> header(13, 0);
  PutBig32(header, 0, width);
  PutBig32(header, 4, height);
  header[8] = 8;  // bits
  header[9] = 6;  // RGBA
  PutChunk(file, "IHDR", header);
  PutChunk(file, "IDAT", data);
  PutChunk(file, "IEND", {});
  return std::fclose(file) == 0;
}

// A PNG of 26000 x 27000 RGBA pixels (2.8 GB of samples, more than a
// pixmap may hold) is too big to be read whole, which says so (21002); its
// size comes from its header, and the test image's read to fit 800 x 600
// reads it: every pixel of the reduced picture one of the picture's own,
// from its share of the picture.  Its small twin, made alike, reads as
// ImageMagick reads it.
TEST(PngReader, APictureTooBigToReadWholeIsReadReduced) {
#ifndef _WIN32
  ASSERT_TRUE(WritePlacePng("place-small.png", 300, 270));
  const std::vector<uint8_t> byMagick = [] {
    const std::string out = CommandOutput("convert place-small.png -depth 8 rgba:place-small.rgba");
    EXPECT_EQ(out, "");
    return ReadBytes("place-small.rgba");
  }();
  ASSERT_EQ(byMagick.size(), 300u * 270u * 4u);
  for (uint32_t y = 0; y < 270; ++y)
    for (uint32_t x = 0; x < 300; ++x)
      for (int c = 0; c < 4; ++c)
        ASSERT_EQ(byMagick[(y * 300 + x) * 4 + uint32_t(c)], PlaceSample(x, y, c)) << x << ", " << y;
  QsaStatus status;
  EXPECT_EQ(ReadPixmapBytes("place-small.png", &status), byMagick);
  EXPECT_EQ(status, kQsaOk);
  std::remove("place-small.png");
  std::remove("place-small.rgba");
#endif
  const uint32_t sourceWidth = 26000, sourceHeight = 27000;
  ASSERT_TRUE(WritePlacePng("place-big.png", sourceWidth, sourceHeight));
  icColorSpaceSignature space = 0;
  int32_t width = 0, height = 0;
  ASSERT_EQ(QsaReadImageInfo("place-big.png", &space, &width, &height), kQsaOk);
  EXPECT_EQ(space, kQsaSigRGB);
  EXPECT_EQ(width, int32_t(sourceWidth));
  EXPECT_EQ(height, int32_t(sourceHeight));
  QsaPixmap* pixmap = nullptr;
  EXPECT_EQ(QsaReadPixmapFile("place-big.png", &pixmap, nullptr, nullptr), kQsaOutOfMemory);
  EXPECT_EQ(pixmap, nullptr);
  ASSERT_EQ(QsaReadPixmapFileScaled("place-big.png", &pixmap, 800, 600, nullptr, nullptr), kQsaOk);
  ASSERT_NE(pixmap, nullptr);
  EXPECT_EQ(pixmap->colorSpace, kQsaSigRGB);
  EXPECT_EQ(pixmap->extraChannels, 1);
  EXPECT_EQ(pixmap->width, 577);  // 600 rows high, 600 x 26000 / 27000 columns wide
  EXPECT_EQ(pixmap->height, 600);
  const std::vector<uint8_t> bytes = PixmapBytes(pixmap);
  QsaDisposePixmap(pixmap);
  std::remove("place-big.png");
  ASSERT_EQ(bytes.size(), 577u * 600u * 4u);
  std::vector<int> keptColumns, keptRows;
  for (size_t k = 0; k < 577; ++k) keptColumns.push_back(bytes[k * 4] << 8 | bytes[k * 4 + 1]);
  for (size_t k = 0; k < 600; ++k) keptRows.push_back(bytes[k * 577 * 4 + 2] << 8 | bytes[k * 577 * 4 + 3]);
  EXPECT_TRUE(KeptInTheirShares(keptColumns, int(sourceWidth)));
  EXPECT_TRUE(KeptInTheirShares(keptRows, int(sourceHeight)));
  size_t wrong = 0;
  for (size_t y = 0; y < 600; ++y)
    for (size_t x = 0; x < 577; ++x)
      for (int c = 0; c < 4; ++c)
        wrong += bytes[(y * 577 + x) * 4 + size_t(c)] != PlaceSample(uint32_t(keptColumns[x]), uint32_t(keptRows[y]), c);
  EXPECT_EQ(wrong, 0u);
}

// A picture larger than a pixmap may be is too big to be read whole
// (21002).  JPEG files, whose reduced reads decode every block of the
// picture, are too big for those too, however they are coded; a PNG read
// reduced goes on, so these files, whose headers announce 60000 x 60000
// pixels over the data of a small picture, are told by what is wrong with
// them: data that cannot hold their rows, as also when read whole.  A
// compression that is not read is told as such.  A PNG of 26000 x 27000
// cut off in its rows is too big to be read whole, and cut off read
// reduced, which is what a picture of it is told (it was told as too
// large); cut off so early that its bytes cannot hold its rows, it is cut
// off both ways (it was told as damaged).
TEST(ImageFiles, RefusalsOfWholeAndReducedReads) {
  ASSERT_TRUE(WritePlacePng("place-cut.png", 26000, 27000));
  const std::vector<uint8_t> big = ReadBytes("place-cut.png");
  std::remove("place-cut.png");
  const auto cut = [&big](size_t tenths) {
    return std::vector<uint8_t>(big.begin(), big.begin() + long(big.size() * tenths / 10));
  };
  const struct {
    const char* what;
    const char* path;
    std::vector<uint8_t> bytes;
    QsaStatus whole, reduced;
  } cases[] = {
      {"baseline JPEG of 60000 x 60000", "refused.jpg", Announcing("blocks.jpg", 60000, 60000), kQsaOutOfMemory,
       kQsaOutOfMemory},
      {"progressive JPEG of 60000 x 60000", "refused.jpg", Announcing("blocks-progressive.jpg", 60000, 60000),
       kQsaOutOfMemory, kQsaOutOfMemory},
      {"PNG of 60000 x 60000", "refused.png", Announcing("blocks.png", 60000, 60000), kQsaUnreadableText,
       kQsaUnreadableText},
      // Its rows, as stored, would need more than deflate's best ratio gives.
      {"PNG announcing ten times the rows its data can hold", "refused.png", Announcing("flat-zlib.png", 4000, 40000),
       kQsaUnreadableText, kQsaUnreadableText},
      {"TIFF compressed with deflate", "refused.tif", ReadBytes(DataPath("blocks-deflate.tif")), kQsaTiffCompressed,
       kQsaTiffCompressed},
      {"PNG of 26000 x 27000 cut off at 90 % of its rows", "refused.png", cut(9), kQsaOutOfMemory, kQsaImageCutOff},
      {"PNG of 26000 x 27000 cut off at half its rows", "refused.png", cut(5), kQsaImageCutOff, kQsaImageCutOff},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.bytes.empty());
    WriteBytes(c.path, c.bytes);
    QsaPixmap* pixmap = nullptr;
    EXPECT_EQ(QsaReadPixmapFile(c.path, &pixmap, nullptr, nullptr), c.whole);
    EXPECT_EQ(QsaReadPixmapFileScaled(c.path, &pixmap, 800, 600, nullptr, nullptr), c.reduced);
    EXPECT_EQ(pixmap, nullptr);
    QsaStatus status = kQsaOk;
    EXPECT_EQ(QsaOpenPictureHandle(c.path, 800, 600, &status), nullptr);
    EXPECT_EQ(status, c.reduced);
    std::remove(c.path);
  }
}

}  // namespace
