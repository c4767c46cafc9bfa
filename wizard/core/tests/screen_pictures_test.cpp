/*
 * Checks the lookup order of screen pictures, their decoding, and the size rule of the picture
 * cache. The lookup tests go through Decode, which opens a picture by language and name and leaves
 * the status and pixmap in a Picture; colours of the first pixel tell which folder answered. The
 * failure cases write a temporary file below the test tree and hand it to the decoder directly.
 */
#include "wizard/core/vx_screen_pictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "framework/core/platform_services.h"
#include "framework/core/system_services.h"
#include "imaging/formats/pixmap.h"

// Pictures made by an independent image tool, in a "Screens" tree below
// TEST_SCREENS_ROOT: "German/Only", "Screens/Plain" and "English/Plain"
// (different colours), "English/Only" and "English/Grey", and the sizes
// "English/Small" (99 x 100) and "English/Square" (100 x 100).
namespace {

std::string Root() { return TEST_SCREENS_ROOT; }

// Owns the decoded pixmap and disposes of it at scope end. A refused picture leaves the pixmap
// null, so a test checks the status before it calls First.
struct Picture {
  ~Picture() { QsaDisposePixmap(pixmap); }
  // The first pixel's red, green and blue.
  const uint8_t* First() { return static_cast<const uint8_t*>(QsaLockPixmap(pixmap)); }
  QsaPixmap* pixmap = nullptr;
  QsaStatus status = kQsaOk;
};

// A picture that is found in no folder gives kQsaNotFound without reaching the decoder. The file
// stays the caller's after decoding, so it is closed here on success and failure alike.
void Decode(const char* language, const char* name, Picture* picture) {
  FILE* file = VxOpenScreenPicture(Root(), language, name);
  picture->status = file ? VxDecodeScreenPicture(file, &picture->pixmap) : QsaStatus(kQsaNotFound);
  if (file) std::fclose(file);
}

}  // namespace

TEST(ScreenPictures, PathsAndTheirOrder) {
  const std::string sep = QsaGetPathSeparator();
  EXPECT_EQ(VxPicturePath("P", "German", "Back"), "P" + sep + "Screens" + sep + "German" + sep + "Back.jpg");
  // A root that already ends in the separator gets no second one, and an empty language leaves out
  // its folder level.
  EXPECT_EQ(VxPicturePath("P" + sep, "", "Back"), "P" + sep + "Screens" + sep + "Back.jpg");
  // The language folder first, then "Screens" itself, then "English".
  Picture german, plain, english;
  Decode("German", "Only", &german);
  ASSERT_EQ(german.status, kQsaOk);
  EXPECT_GT(german.First()[0], 200);  // red
  EXPECT_LT(german.First()[2], 60);
  Decode("German", "Plain", &plain);
  ASSERT_EQ(plain.status, kQsaOk);
  EXPECT_GT(plain.First()[1], 100);  // green, from "Screens" before "English"
  EXPECT_LT(plain.First()[0], 60);
  Decode("French", "Only", &english);
  ASSERT_EQ(english.status, kQsaOk);
  EXPECT_GT(english.First()[2], 200);  // blue, from "English"
  EXPECT_EQ(VxOpenScreenPicture(Root(), "German", "Missing"), nullptr);
}

TEST(ScreenPictures, DecodingAndTheCacheRule) {
  Picture grey, small;
  Decode("English", "Grey", &grey);
  EXPECT_EQ(grey.status, kQsaUnreadableText);
  EXPECT_EQ(grey.pixmap, nullptr);
  Decode("English", "Small", &small);
  ASSERT_EQ(small.status, kQsaOk);
  EXPECT_EQ(small.pixmap->width, 99);
  EXPECT_EQ(small.pixmap->height, 100);
  EXPECT_EQ(QsaGetPixmapColorSpace(small.pixmap), kQsaSigRGB);
  // Not a JPEG at all.
  std::string path = std::string(TEST_SCREENS_ROOT) + QsaGetPathSeparator() + "not_a_picture.jpg";
  QsaWriteTextFile(path.c_str(), "not a picture");
  FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  QsaPixmap* none = nullptr;
  EXPECT_EQ(VxDecodeScreenPicture(file, &none), kQsaUnreadableText);
  EXPECT_EQ(none, nullptr);
  std::fclose(file);
  std::remove(path.c_str());

  // A header claiming 5000 x 5000 pixels is refused before any decoding.
  file = std::fopen((Root() + QsaGetPathSeparator() + "Screens" + QsaGetPathSeparator() + "English" +
                     QsaGetPathSeparator() + "Small.jpg").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  std::string bytes;
  // The int keeps EOF apart from the byte 0xFF, which begins every JPEG marker.
  for (int c; (c = std::fgetc(file)) != EOF;) bytes += char(c);
  std::fclose(file);
  // FF C0 opens the baseline frame header: two marker bytes, two of length, one of precision, then
  // height at +5 and width at +7. Both are big-endian, so 5000 is written as 0x13, 0x88.
  size_t frame = bytes.find("\xFF\xC0");
  ASSERT_NE(frame, std::string::npos);
  for (size_t at : {frame + 5, frame + 7}) {
    bytes[at] = char(5000 >> 8);
    bytes[at + 1] = char(5000 & 0xFF);
  }
  file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(VxDecodeScreenPicture(file, &none), kQsaOutOfMemory);
  std::fclose(file);
  std::remove(path.c_str());

  // The cache outlives a test and here holds the address of a local, so it is emptied before and
  // after. 99 x 100 (9900 pixels) is accepted; 100 x 100 (10000) is refused and cannot be found
  // afterwards.
  VxClearPictureCache();
  int bitmap = 0;
  EXPECT_TRUE(VxCachePicture("Small", {&bitmap, 99, 100}));
  EXPECT_FALSE(VxCachePicture("Square", {&bitmap, 100, 100}));
  ASSERT_NE(VxFindCachedPicture("Small"), nullptr);
  EXPECT_EQ(VxFindCachedPicture("Small")->bitmap, &bitmap);
  EXPECT_EQ(VxFindCachedPicture("Square"), nullptr);
  VxClearPictureCache();
}
