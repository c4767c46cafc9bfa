// DCS images: plates in binary and hexadecimal form, the header's plate
// table and its bounds, plate files beside the image, EPS files with a
// binary header and a TIFF preview.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "imaging/formats/dcs_files.h"
#include "imaging/formats/image_files.h"
#include "imaging/formats/tests/image_test_files.h"

using namespace imaging_test;

namespace {

// One plate: its %ImageData line and its data after the marker line.
std::string PlateText(int width, int height, int bits, int format, const std::string& data) {
  // The byte count covers the data alone, not the marker line or the newline after it. Width is
  // written twice, the second time as the bytes in a row. The last number is the data format: 1
  // for binary, 2 for hexadecimal.
  return "%%BeginBinary: " + std::to_string(data.size()) + "\n%ImageData: " + std::to_string(width) + " " +
         std::to_string(height) + " " + std::to_string(bits) + " 0 1 " + std::to_string(width) + " " +
         std::to_string(format) + " \"beginimage\"\nbeginimage\n" + data + "\n";
}

// A single-file DCS: the header lists every plate by offset and length
// (numbers of fixed width, so that the header's length is known first) at
// its offset in the file, which starts base bytes before the text.
std::string Dcs(const std::vector<std::string>& plates, const std::string& extraComments = "", size_t base = 0) {
  std::string head = "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: test\n" + extraComments;
  // The zeros stand in for the eight-digit numbers printed below, so every table line is 44
  // characters long. The two texts must change together, or all offsets shift.
  const size_t plateLine = std::string("%%PlateFile: (Plate) EPS #00000000 00000000\n").size();
  size_t offset = base + head.size() + plates.size() * plateLine + std::string("%%EndSetup\n").size();
  std::string table, body;
  for (const std::string& plate : plates) {
    char line[80];
    // In a printf format four percent signs print two; the plain strings around it need only the
    // two.
    std::snprintf(line, sizeof line, "%%%%PlateFile: (Plate) EPS #%08zu %08zu\n", offset, plate.size());
    table += line;
    offset += plate.size();
    body += plate;
  }
  return head + table + "%%EndSetup\n" + body;
}

void WriteText(const std::string& path, const std::string& text) { WriteBytes(path, {text.begin(), text.end()}); }

// Leaves test.eps behind for the calling test to remove. The pixmap is cleared first, so that
// after a failed read it is null unless the reader itself set it.
QsaStatus ReadDcs(const std::string& text, QsaPixmap** pixmap) {
  WriteText("test.eps", text);
  *pixmap = nullptr;
  return QsaReadEpsFile(pixmap, "test.eps", nullptr, nullptr);
}

// Takes a list of bytes because samples may be zero, where a string made from a literal would
// stop.
std::string Binary(std::initializer_list<uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

TEST(DcsFiles, FourPlatesGiveFourColourPixmap) {
  std::vector<std::string> plates;
  for (uint8_t k = 0; k < 4; ++k) plates.push_back(PlateText(2, 1, 8, 1, Binary({uint8_t(10 * k), uint8_t(200 + k)})));
  QsaPixmap* pixmap = nullptr;
  // The added comment names a plate without giving offsets. It must be passed over and not counted
  // as a fifth plate.
  ASSERT_EQ(ReadDcs(Dcs(plates, "%%PlateFile: a comment without offsets\n"), &pixmap), kQsaOk);
  EXPECT_EQ(pixmap->colorSpace, kQsaSig4Color);
  EXPECT_EQ(pixmap->extraChannels, 0);
  // Samples are inverted and interleaved by pixel: plate 1 holds 10 and 201, which become 245 in
  // the first pixel and 54 in the second.
  EXPECT_EQ(PixmapBytes(pixmap), (std::vector<uint8_t>{255, 245, 235, 225, 55, 54, 53, 52}));
  QsaDisposePixmap(pixmap);
}

TEST(DcsFiles, HexadecimalPlatesAndProgress) {
  // Upper and lower case, spaces and a line break between digits are all accepted, and > ends the
  // data. FF, 00 and a0 become 0, 255 and 95 once inverted.
  std::string hex = "FF 00 a0\n>";
  std::vector<uint32_t> seen;
  auto progress = [](void* data, uint32_t value) {
    static_cast<std::vector<uint32_t>*>(data)->push_back(value);
    return QsaStatus{kQsaOk};
  };
  WriteText("test.eps", Dcs({PlateText(3, 1, 8, 2, hex), PlateText(3, 1, 8, 1, Binary({1, 2, 3}))}));
  QsaPixmap* pixmap = nullptr;
  ASSERT_EQ(QsaReadEpsFile(&pixmap, "test.eps", progress, &seen), kQsaOk);
  EXPECT_EQ(pixmap->colorSpace, kQsaSig2Color);
  EXPECT_EQ(PixmapBytes(pixmap), (std::vector<uint8_t>{0, 254, 255, 253, 95, 252}));
  // Progress is told after each plate as a share of 65535: half for the first of two, rounded down
  // to 32767, then all of it.
  EXPECT_EQ(seen, (std::vector<uint32_t>{32767, 65535}));
  QsaDisposePixmap(pixmap);
}

TEST(DcsFiles, MalformedFilesAreRefused) {
  std::string plate = PlateText(2, 1, 8, 1, Binary({1, 2}));
  std::vector<std::string> sixteen(16, plate), fifteen(15, plate);
  // Fifteen plates are the most a file may list and two the fewest. A plate line with one number
  // is refused, unlike one with no numbers at all, which the four-plate test shows to be ignored.
  struct Case {
    const char* what;
    std::string text;
    QsaStatus expected;
  } cases[] = {
      {"fifteen plates", Dcs(fifteen), kQsaOk},
      {"a sixteenth plate", Dcs(sixteen), kQsaListFull},
      {"a 16-bit plate", Dcs({plate, PlateText(2, 1, 16, 1, Binary({1, 2, 3, 4}))}), kQsaUnreadableText},
      {"one plate", Dcs({plate}), kQsaUnreadableText},
      {"a plate of another size", Dcs({plate, PlateText(1, 1, 8, 1, Binary({1}))}), kQsaUnreadableText},
      {"an unknown data format", Dcs({plate, PlateText(2, 1, 8, 3, Binary({1, 2}))}), kQsaUnreadableText},
      {"a single plate number", Dcs({plate, plate}, "%%PlateFile: (Black) EPS #1234\n"), kQsaUnreadableText},
      {"no PostScript", "just text\n", kQsaEndOfData},
      {"an empty header line", "%!PS-Adobe-3.0\n\n%%EndSetup\n", kQsaUnreadableText},
      {"no end of the header", "%!PS-Adobe-3.0\n%%Creator: x\n", kQsaUnreadableText},
      {"a bad hexadecimal digit", Dcs({plate, PlateText(2, 1, 8, 2, "FF 0g\n>")}), kQsaDecodeFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QsaPixmap* pixmap = nullptr;
    EXPECT_EQ(ReadDcs(c.text, &pixmap), c.expected);
    // A refused file must leave no pixmap behind, even when its earlier plates were good.
    EXPECT_EQ(pixmap != nullptr, c.expected == kQsaOk);
    QsaDisposePixmap(pixmap);
  }
  // Binary samples that do not fit before the plate's end.
  std::string wide = PlateText(4, 1, 8, 1, Binary({1, 2, 3, 4})), tooShort = PlateText(4, 1, 8, 1, Binary({1, 2}));
  // The second plate promises four samples, but only two and the closing newline lie before the
  // end given in the header.
  std::string text = Dcs({wide, tooShort});
  QsaPixmap* pixmap = nullptr;
  EXPECT_EQ(ReadDcs(text, &pixmap), kQsaDecodeFailed);
  EXPECT_EQ(QsaReadDcsPlate(nullptr, &pixmap, 0, 0), kQsaBadArgument);
  std::remove("test.eps");
}

TEST(DcsFiles, PlateFilesOnlyBesideTheImage) {
  WriteText("plate.c", PlateText(2, 1, 8, 1, Binary({0, 255})));
  std::string head = "%!PS-Adobe-3.0 EPSF-3.0\n";
  // Only a bare file name is accepted. Folders with either slash, a drive and the parent folder
  // are refused, and so are names Windows treats specially: NUL.c means the null device, and a
  // trailing dot is dropped, so that plate.c. would open plate.c.
  struct Case {
    const char* name;
    QsaStatus expected;
  } cases[] = {{"plate.c", kQsaOk},           {"../plate.c", kQsaUnreadableText},
               {"sub/plate.c", kQsaUnreadableText}, {"sub\\plate.c", kQsaUnreadableText},
               {"C:plate.c", kQsaUnreadableText},   {"..", kQsaUnreadableText},
               {"NUL.c", kQsaUnreadableText},       {"plate.c.", kQsaUnreadableText}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string line = std::string("%%PlateFile: (Cyan) EPS Local ") + c.name + "\n";
    QsaPixmap* pixmap = nullptr;
    // The line is given twice because a single plate is refused for its own reason; the result
    // then has two equal samples per pixel.
    EXPECT_EQ(ReadDcs(head + line + line + "%%EndSetup\n", &pixmap), c.expected);
    if (pixmap) {
      EXPECT_EQ(PixmapBytes(pixmap), (std::vector<uint8_t>{255, 255, 0, 0}));
    }
    QsaDisposePixmap(pixmap);
  }
  std::remove("plate.c");
  std::remove("test.eps");
}

TEST(DcsFiles, EpsWithBinaryHeaderAndTiffPreview) {
  // The base of 30 is the size of the binary header in front: the plate offsets count from the
  // start of the file, not of the PostScript.
  std::string postScript = Dcs({PlateText(2, 1, 8, 2, "00 ff\n>"), PlateText(2, 1, 8, 1, Binary({128, 0}))}, "", 30);
  std::vector<uint8_t> tiff = ReadBytes(DataPath("rgb8-none.tif"));
  // The binary header: magic, PostScript offset and length, no metafile, TIFF offset and length, no checksum.
  std::vector<uint8_t> file(30, 0);
  const uint32_t fields[] = {0xC6D3D0C5u, 30, uint32_t(postScript.size()), 0, 0,
                             uint32_t(30 + postScript.size()), uint32_t(tiff.size())};
  // Seven fields of four bytes fill the first 28 of the 30 bytes; the last two are the checksum,
  // where FFFF means none.
  for (size_t i = 0; i < 7; ++i) Put32(file, i * 4, fields[i]);
  file[28] = file[29] = 0xFF;
  file.insert(file.end(), postScript.begin(), postScript.end());
  file.insert(file.end(), tiff.begin(), tiff.end());
  WriteBytes("preview.eps", file);
  QsaPixmap* pixmap = nullptr;
  ASSERT_EQ(QsaReadPixmapFile("preview.eps", &pixmap, nullptr, nullptr), kQsaOk);
  // Two colours show that the pixmap was built from the plates and not from the RGB preview.
  EXPECT_EQ(pixmap->colorSpace, kQsaSig2Color);
  EXPECT_EQ(PixmapBytes(pixmap), (std::vector<uint8_t>{255, 127, 0, 255}));
  QsaDisposePixmap(pixmap);
  std::remove("preview.eps");
}
