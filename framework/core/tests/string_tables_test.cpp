#include "framework/core/string_tables.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "framework/core/main_object.h"
#include "framework/core/messages.h"
#include "framework/core/platform_services.h"
#include "framework/core/system_services.h"
#include "framework/platform/file_system.h"

namespace {

// Language folders made for a test inside the program's "Strings"
// folder, removed again afterwards.
class StringTables : public ::testing::Test {
 protected:
  void WriteLanguage(const std::string& language, const std::string& fileName, const std::string& text) {
    std::string folder = QsaLanguageFolder(language.c_str());
    QsaCreateDirectory(folder.c_str());
    std::string path = folder + QsaGetPathSeparator() + fileName;
    ASSERT_EQ(QsaWriteTextFile(path.c_str(), text.c_str()), 0) << path;
    made_.push_back(path);
    folders_.push_back(folder);
  }
  void TearDown() override {
    for (const std::string& path : made_) QsaDeleteFile(path.c_str());
    for (const std::string& folder : folders_) std::remove(folder.c_str());
    QsaSetStringReplacements({});
    QsaLoadStrings("English");
  }

 private:
  std::vector<std::string> made_;
  std::vector<std::string> folders_;
};

}  // namespace

TEST_F(StringTables, EnglishTablesComeWithTheProgram) {
  QsaLoadStrings("English");
  EXPECT_TRUE(QsaIsLanguageLoaded("English"));
  EXPECT_STREQ(QsaGetString(21002), "There is not enough memory.");
  EXPECT_STREQ(QsaGetString(31999), "-");
  char buffer[64];
  EXPECT_EQ(QsaLoadString(31999, buffer, sizeof buffer), kQsaStringMissing);
  EXPECT_STREQ(buffer, "-");
  EXPECT_EQ(QsaLoadString(21002, buffer, 10), kQsaOk);
  EXPECT_STREQ(buffer, "There is ");
}

TEST_F(StringTables, ByteFixesFollowTheLanguageAndEnglishIsTheFallback) {
  WriteLanguage("ZzTestGerman", "a.txt", "1001 M\x8A" "nner\\nzwei\n");
  WriteLanguage("ZzTestGerman", "b.txt", "1003 sp\xE4ter\n");
  WriteLanguage("ZzTestFrench", "a.txt", "1001 M\x8A" "e\n");
  QsaLoadStrings("ZzTestGerman");
  EXPECT_TRUE(QsaIsLanguageLoaded("ZzTestGerman"));
  EXPECT_TRUE(QsaIsLanguageLoaded("English"));
  EXPECT_FALSE(QsaIsAsianLanguageLoaded());
  EXPECT_STREQ(QsaGetString(1001), "M\xE4nner \nzwei");
  EXPECT_STREQ(QsaGetString(1003), "sp\xE4ter");
  EXPECT_STREQ(QsaGetString(21002), "There is not enough memory.");  // from English
  QsaLoadStrings("ZzTestFrench");
  EXPECT_FALSE(QsaIsLanguageLoaded("ZzTestGerman"));
  EXPECT_STREQ(QsaGetString(1001), "M\x8A" "e");
}

TEST_F(StringTables, ShowStringIdAndConfigReplacements) {
  WriteLanguage("ZzTestIds", "a.txt", "1001 T\n1004 Orvix Pilot\n");
  TMainObj* main = new TMainObj;
  main->LoadPreferences();
  QsaSetBoolProperty(main->GetPreferences(), "ShowStringID", true);
  QsaLoadStrings("ZzTestIds");
  EXPECT_STREQ(QsaGetString(1001), "1001 T");
  EXPECT_STREQ(QsaGetString(1002), "1002");
  char buffer[32];
  EXPECT_EQ(QsaLoadString(1002, buffer, sizeof buffer), kQsaOk);
  char message[256];
  ASSERT_TRUE(QsaFormatErrorMessage(1001, message, sizeof message));
  EXPECT_STREQ(message, "1001 T (Error 1001)");

  QsaSetBoolProperty(main->GetPreferences(), "ShowStringID", false);
  QsaLoadStrings("ZzTestIds");
  QsaSetStringReplacements({{"Replace Orvix", "Kesa"}, {"Replace ", "never"}, {"Replace Pilot", "Guide"}});
  EXPECT_STREQ(QsaGetString(1004), "Kesa Guide");
  delete main;
}

TEST(ErrorMessages, TextsOfStatusCodes) {
  QsaLoadStrings("English");
  char message[256];
  EXPECT_FALSE(QsaFormatErrorMessage(0, message, sizeof message));
  EXPECT_FALSE(QsaFormatErrorMessage(kQsaCancelled, message, sizeof message));
  ASSERT_TRUE(QsaFormatErrorMessage(-5, message, sizeof message));
  EXPECT_STREQ(message, "System error: -5");
  ASSERT_TRUE(QsaFormatErrorMessage(31999, message, sizeof message));
  EXPECT_STREQ(message, "Unknown error: 31999");
  ASSERT_TRUE(QsaFormatErrorMessage(21002, message, sizeof message));
  EXPECT_STREQ(message, "There is not enough memory. (Error 21002)");
  // A text too long for the buffer is cut, the code stays.
  ASSERT_TRUE(QsaFormatErrorMessage(21002, message, 24));
  EXPECT_STREQ(message, "There is  (Error 21002)");
  EXPECT_EQ(QsaShowError(kQsaCancelled, nullptr), 0);
}
