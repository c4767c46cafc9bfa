#include "wizard/core/vx_screen_pictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "framework/core/platform_services.h"
#include "framework/core/system_services.h"

// Pictures made by an independent image tool, in a "Screens" tree below
// TEST_SCREENS_ROOT: "German/Only", "Screens/Plain" and "English/Plain"
// (different colours), "English/Only" and "English/Grey", and the sizes
// "English/Small" (99 x 100) and "English/Square" (100 x 100).
namespace {

std::string Root() { return TEST_SCREENS_ROOT; }

VxDecodedPicture Decode(const char* language, const char* name, QsaStatus* status) {
  VxDecodedPicture picture;
  FILE* file = VxOpenScreenPicture(Root(), language, name);
  *status = file ? VxDecodeScreenPicture(file, &picture) : QsaStatus(kQsaNotFound);
  if (file) std::fclose(file);
  return picture;
}

}  // namespace

TEST(ScreenPictures, PathsAndTheirOrder) {
  const std::string sep = QsaGetPathSeparator();
  EXPECT_EQ(VxPicturePath("P", "German", "Back"), "P" + sep + "Screens" + sep + "German" + sep + "Back.jpg");
  EXPECT_EQ(VxPicturePath("P" + sep, "", "Back"), "P" + sep + "Screens" + sep + "Back.jpg");
  QsaStatus status;
  // The language folder first, then "Screens" itself, then "English".
  VxDecodedPicture german = Decode("German", "Only", &status);
  ASSERT_EQ(status, kQsaOk);
  EXPECT_GT(german.rows[2], 200);  // red, stored blue-green-red
  EXPECT_LT(german.rows[0], 60);
  VxDecodedPicture plain = Decode("German", "Plain", &status);
  ASSERT_EQ(status, kQsaOk);
  EXPECT_GT(plain.rows[1], 100);  // green, from "Screens" before "English"
  EXPECT_LT(plain.rows[2], 60);
  VxDecodedPicture english = Decode("French", "Only", &status);
  ASSERT_EQ(status, kQsaOk);
  EXPECT_GT(english.rows[0], 200);  // blue, from "English"
  EXPECT_EQ(VxOpenScreenPicture(Root(), "German", "Missing"), nullptr);
}

TEST(ScreenPictures, DecodingAndTheCacheRule) {
  QsaStatus status;
  VxDecodedPicture grey = Decode("English", "Grey", &status);
  EXPECT_EQ(status, kQsaUnreadableText);
  EXPECT_TRUE(grey.rows.empty());
  VxDecodedPicture small = Decode("English", "Small", &status);
  ASSERT_EQ(status, kQsaOk);
  EXPECT_EQ(small.width, 99);
  EXPECT_EQ(small.height, 100);
  EXPECT_EQ(small.rowBytes, 300);  // (3 x 99 + 3) rounded down to 4
  EXPECT_EQ(small.rows.size(), 300u * 100u);
  // Not a JPEG at all.
  std::string path = std::string(TEST_SCREENS_ROOT) + QsaGetPathSeparator() + "not_a_picture.jpg";
  QsaWriteTextFile(path.c_str(), "not a picture");
  FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  VxDecodedPicture none;
  EXPECT_EQ(VxDecodeScreenPicture(file, &none), kQsaUnreadableText);
  std::fclose(file);
  std::remove(path.c_str());

  VxClearPictureCache();
  int bitmap = 0;
  EXPECT_TRUE(VxCachePicture("Small", {&bitmap, 99, 100}));
  EXPECT_FALSE(VxCachePicture("Square", {&bitmap, 100, 100}));
  ASSERT_NE(VxFindCachedPicture("Small"), nullptr);
  EXPECT_EQ(VxFindCachedPicture("Small")->bitmap, &bitmap);
  EXPECT_EQ(VxFindCachedPicture("Square"), nullptr);
  VxClearPictureCache();
}
