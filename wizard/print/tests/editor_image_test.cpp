// The editor's test image brought into the edited profile's space and
// into Lab through profiles that no one here made (Debian's libgs-common),
// and the "Config" intent for imported pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "cmm/transform/pixmap_services.h"
#include "colorlib/icc/profile_file.h"
#include "colorlib/spaces/pixel_encodings.h"
#include "framework/core/config_file.h"
#include "imaging/formats/pixmap_color.h"
#include "wizard/print/tests/editor_test_profiles.h"
#include "wizard/print/vx_editor_image.h"

namespace {

// Ends with a slash because Open appends the bare file name to it.
constexpr char kFolder[] = "/usr/share/color/icc/ghostscript/";

// EXPECT instead of ASSERT lets a failed open return to the caller, so the caller must check the
// pointer. The caller owns the profile and frees it with QsaICCFreeProfile.
QsaProfileRec* Open(const char* name) {
  const QsaProfileLocation location = editor_test::Location(std::string(kFolder) + name);
  QsaProfileRec* profile = nullptr;
  EXPECT_EQ(QsaICCOpenProfile(&profile, &location), kQsaOk) << name;
  return profile;
}

// Each pixel is encoded from its row of colours at i times the pixel size, with no row stride, so
// this relies on all pixels lying in one row. The space is a four-character signature, blank
// included ("RGB "). Channels left out of a colour are zero. The caller disposes of the pixmap.
QsaPixmap* Picture(const char* space, const double (*colours)[10], int count) {
  QsaPixmap* image = nullptr;
  EXPECT_EQ(QsaAllocPixmap(&image, 1, count, 0, QsaStringToSignature(space), 8), kQsaOk);
  auto* bytes = static_cast<uint8_t*>(QsaLockPixmap(image));
  for (int i = 0; i < count; ++i) QsaColorToBytes(image->colorSpace, colours[i], bytes + i * QsaGetPixmapPixelSize(image));
  QsaUnlockPixmap(image);
  return image;
}

// Decodes the whole pixel and picks one channel, in the same units Picture takes. Neither index is
// checked: channel must be below 10 and pixel within the row.
double Value(QsaPixmap* image, int pixel, int channel) {
  double v[10] = {};
  QsaColorFromBytes(image->colorSpace, static_cast<uint8_t*>(QsaLockPixmap(image)) + pixel * QsaGetPixmapPixelSize(image), v);
  QsaUnlockPixmap(image);
  return v[channel];
}

class EditorImage : public ::testing::Test {
 protected:
  void SetUp() override {
    QsaICCInstallPixmapServices();
    cmyk_ = Open("default_cmyk.icc");
    rgb_ = Open("default_rgb.icc");
    // A fatal failure in SetUp keeps gtest from running the test body, so the tests use both
    // profiles without checking them.
    ASSERT_NE(cmyk_, nullptr);
    ASSERT_NE(rgb_, nullptr);
  }
  void TearDown() override {
    QsaICCFreeProfile(cmyk_);
    QsaICCFreeProfile(rgb_);
  }
  // Opened afresh for each test and owned by the fixture. cmyk_ plays the edited profile or the
  // printer, rgb_ the picture's own profile or the screen.
  QsaProfileRec *cmyk_ = nullptr, *rgb_ = nullptr;
};

TEST_F(EditorImage, PicturesComeIntoTheProfileSpaceThroughTheirOwnProfile) {
  const double rgb[2][10] = {{255, 255, 255}, {0, 0, 0}};
  QsaPixmap* picture = Picture("RGB ", rgb, 2);
  QsaPixmap* out = nullptr;
  // The second member is the picture's own profile. Without one, an RGB picture has no defined
  // colours and both conversions refuse it.
  EXPECT_EQ(VxConvertToProfileSpace(picture, {cmyk_, nullptr, 0}, &out), kQsaNoEmbeddedProfile);
  EXPECT_EQ(VxConvertToLab(picture, {cmyk_, nullptr, 0}, &out), kQsaNoEmbeddedProfile);
  ASSERT_EQ(VxConvertToProfileSpace(picture, {cmyk_, rgb_, 0}, &out), kQsaOk);
  EXPECT_EQ(out->colorSpace, QsaFourCC("CMYK"));
  double white = 0, black = 0;
  // Ink runs from 0 to 100 a channel, so a sum can reach 400, and one above 200 takes at least
  // three inked channels.
  for (int c = 0; c < 4; ++c) white += Value(out, 0, c), black += Value(out, 1, c);
  EXPECT_LT(white, 5);     // paper white: no ink
  EXPECT_GT(black, 200);   // black: ink on every channel
  QsaDisposePixmap(out);
  ASSERT_EQ(VxConvertToLab(picture, {cmyk_, rgb_, 0}, &out), kQsaOk);
  EXPECT_EQ(out->colorSpace, QsaFourCC("Lab "));
  // Channel 0 of Lab is lightness, 0 to 100.
  EXPECT_GT(Value(out, 0, 0), 97);
  EXPECT_LT(Value(out, 1, 0), 3);
  QsaDisposePixmap(out);
  QsaDisposePixmap(picture);
}

TEST_F(EditorImage, APictureOfTheEditedProfileIsCopiedAndLabGoesThroughIt) {
  const double inks[1][10] = {{20, 40, 60, 10}};
  QsaPixmap* picture = Picture("CMYK", inks, 1);
  // A second, separately freed opening of the same file, so the comparison is tried on more than
  // cmyk_ itself.
  QsaProfileRec* again = Open("default_cmyk.icc");
  EXPECT_TRUE(VxSameProfiles(again, cmyk_));
  EXPECT_FALSE(VxSameProfiles(rgb_, cmyk_));
  QsaPixmap* out = nullptr;
  ASSERT_EQ(VxConvertToProfileSpace(picture, {cmyk_, again, 3}, &out), kQsaOk);
  // Four bytes are the whole picture: one pixel of four 8-bit channels. Equal bytes show the inks
  // were not recomputed on the way.
  EXPECT_EQ(std::memcmp(QsaLockPixmap(out), QsaLockPixmap(picture), 4), 0);
  QsaUnlockPixmap(out);
  QsaUnlockPixmap(picture);
  QsaDisposePixmap(out);
  const double lab[1][10] = {{50, 0, 0}};
  QsaPixmap* labPicture = Picture("Lab ", lab, 1);
  // Lab colours need no profile to define them, so null is accepted here, unlike for the RGB
  // picture in the test above.
  ASSERT_EQ(VxConvertToProfileSpace(labPicture, {cmyk_, nullptr, 0}, &out), kQsaOk);
  EXPECT_EQ(out->colorSpace, QsaFourCC("CMYK"));
  QsaDisposePixmap(out);
  for (QsaPixmap* p : {picture, labPicture}) QsaDisposePixmap(p);
  QsaICCFreeProfile(again);
}

TEST_F(EditorImage, PrinterPicturesAreShownThroughTheScreenProfileOrInLabWithoutOne) {
  const double inks[2][10] = {{0, 0, 0, 0}, {100, 100, 100, 100}};
  QsaPixmap* picture = Picture("CMYK", inks, 2);
  // The limits follow the scale of the first channel: lightness up to 100 without a screen
  // profile, red up to 255 with one. Both are high for paper and low for ink, so the same
  // comparisons serve both cases.
  const struct {
    QsaProfileRec* screen;
    const char* space;
    double paperAbove, inkBelow;  // first channel of the paper and of full ink
  } cases[] = {{nullptr, "Lab ", 90, 35}, {rgb_, "RGB ", 230, 80}};
  for (const auto& c : cases) {
    QsaTransform* transform = nullptr;
    ASSERT_EQ(VxPrinterDisplayTransform(cmyk_, c.screen, &transform), kQsaOk) << c.space;
    QsaPixmap* shown = nullptr;
    ASSERT_EQ(QsaConvertPixmap(picture, &shown, transform, nullptr, nullptr, nullptr), kQsaOk);
    EXPECT_EQ(shown->colorSpace, QsaStringToSignature(c.space));
    EXPECT_GT(Value(shown, 0, 0), c.paperAbove) << c.space;
    EXPECT_LT(Value(shown, 1, 0), c.inkBelow) << c.space;
    QsaDisposePixmap(shown);
    QsaICCDisposeTransform(transform);
  }
  QsaDisposePixmap(picture);
}

TEST(EditorImageIntent, ConfigGivesTheIntentOfItsDirection) {
  const std::string path = temp_names::UniqueTempPath("EditorConfig");
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // config reads it.
  std::ofstream(path) << "RenderingIntend4ImportEProfilePrinter=2\nRenderingIntend4ImportEProfile=3\n";
  const TVxConfigFile config(path);
  EXPECT_EQ(VxImportIntent(config, "Proof"), 3);  // the printer line does not count for the proof
  EXPECT_EQ(VxImportIntent(config, "Printer"), 2);
  // Neither line applies to "Both", which gets 0 although both are present.
  EXPECT_EQ(VxImportIntent(config, "Both"), 0);
  // 4 is still accepted; 5, a negative number, text and an empty value all fall back to 0.
  const std::pair<const char*, int16_t> values[] = {{"4", 4}, {"5", 0}, {"-1", 0}, {"x", 0}, {"", 0}};
  for (const auto& [value, intent] : values) {
    // Opening the stream truncates the file, so each round holds this single line, and a new
    // config object is made to read it.
    std::ofstream(path) << "RenderingIntend4ImportEProfile=" << value << "\n";
    EXPECT_EQ(VxImportIntent(TVxConfigFile(path), "Proof"), intent) << value;
  }
}

}  // namespace
