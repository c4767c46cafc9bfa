// The engine's language tables and data files, read from the data folder
// (the current folder).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/api/engine_resources.h"
#include "framework/core/system_services.h"
#include "framework/platform/file_system.h"

namespace {

// Runs a test in a fresh folder of its own as the current folder.
class DataFolder : public ::testing::Test {
 protected:
  // Each test gets a folder named after itself, so files of one test can't be found by another.
  // The engine looks in the current folder, hence the switch, and dropping the loaded languages
  // last makes the first lookup read this folder's files.
  void SetUp() override {
    ASSERT_EQ(QsaGetCurrentDirectory(saved_, sizeof saved_), kQsaOk);
    char temp[256];
    ASSERT_EQ(QsaGetTempPath(temp), kQsaOk);
    folder_ = std::string(temp) + "engine_resources_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The result is not checked because the folder may remain from an earlier run: TearDown
    // deletes the files but not the folder. A folder that really can't be used shows in the next
    // call.
    QsaCreateDirectory(folder_.c_str());
    ASSERT_EQ(QsaSetCurrentDirectory(folder_.c_str()), kQsaOk);
    TsmUnloadLanguages();
  }
  // Runs even when SetUp stopped at a failed assertion. The files are removed by full path, so the
  // removal does not depend on the current folder.
  void TearDown() override {
    TsmUnloadLanguages();
    for (const std::string& name : written_) std::remove(name.c_str());
    QsaSetCurrentDirectory(saved_);
  }
  // The relative name lands in folder_ because SetUp made that the current folder. A failed
  // assertion returns from this helper only, not from the test that called it.
  void Write(const std::string& name, const char* text) {
    ASSERT_EQ(QsaWriteTextFile(name.c_str(), text), kQsaOk);
    written_.push_back(folder_ + "/" + name);
  }
  char saved_[1024];
  std::string folder_;
  std::vector<std::string> written_;
};

TEST_F(DataFolder, LanguageTextsComeFromTheLanguageFiles) {
  Write("GermanLanguage.txt", "1103 Farbraum\n");
  // 1104 stands only in the English file, so its text below proves that a number the German table
  // lacks is looked up in English. A number in neither table gives "-", not null.
  Write("EnglishLanguage.txt", "1103 Colour space   \n1104 Only English\n");
  ASSERT_EQ(TsmLoadLanguage("German"), kQsaOk);
  EXPECT_STREQ(TsmGetLanguageText(1103), "Farbraum");
  EXPECT_STREQ(TsmGetLanguageText(1104), "Only English");
  EXPECT_STREQ(TsmGetLanguageText(9999), "-");
}

TEST_F(DataFolder, TextsLoseTheirTrailingBlanksAndEnglishLoadsOnFirstUse) {
  Write("EnglishLanguage.txt", "1103 Colour space   \n");
  // No language has been loaded here, so this lookup loads English itself. The second one checks
  // that the answer stays the same once the table is in memory.
  EXPECT_STREQ(TsmGetLanguageText(1103), "Colour space");
  EXPECT_STREQ(TsmGetLanguageText(1103), "Colour space");
}

TEST_F(DataFolder, AMissingLanguageFallsBackToDefaultThenEnglish) {
  Write("EnglishLanguage.txt", "7 seven\n");
  EXPECT_EQ(TsmLoadLanguage(nullptr), kQsaOk);
  EXPECT_STREQ(TsmGetLanguageText(7), "seven");
  // English already answers for 7 at this point. The unknown name now finds the default file
  // first, so the text changes from "seven" to "default seven".
  Write("DefaultLanguage.txt", "7 default seven\n");
  EXPECT_EQ(TsmLoadLanguage("Klingon"), kQsaOk);
  EXPECT_STREQ(TsmGetLanguageText(7), "default seven");
}

TEST_F(DataFolder, WholeFilesEndWithAZeroByte) {
  Write("chart.txt", "ABC");
  QsaHandle block = nullptr;
  size_t size = 0;
  ASSERT_EQ(TsmReadWholeFile("chart.txt", &block, &size), kQsaOk);
  // The size counts the three characters only; the zero byte follows them, which lets the block be
  // compared as a C string.
  EXPECT_EQ(size, 3u);
  EXPECT_STREQ(static_cast<const char*>(QsaLockHandle(block)), "ABC");
  QsaUnlockHandle(block);
  QsaFreeMemory(block);
  // The variable still holds the handle freed above, so the null check shows that a failed read
  // clears it.
  EXPECT_EQ(TsmReadWholeFile("missing.txt", &block, &size), kQsaNotFound);
  EXPECT_EQ(block, nullptr);
  // The name is given without its extension: "chart" finds the chart.txt written above.
  EXPECT_EQ(TsmLoadData(nullptr, 102, "chart", &block), kQsaOk);
  QsaFreeMemory(block);
  EXPECT_NE(TsmLoadData(nullptr, 102, "NoSuchData", &block), kQsaOk);
  EXPECT_EQ(block, nullptr);
}

// The values go under their index as key, "0" to "2", with up to 18 significant digits, one more
// than a double needs to be read back unchanged. So 0.1 shows its binary remainder, while -2.5,
// which is exact, stays short.
TEST(TsmNumberList, WritesEveryValueWithFullPrecision) {
  QsaPropertyTree* tree = QsaNewPropertyTree();
  const double values[3] = {0.1, -2.5, 1e-20};
  ASSERT_EQ(TsmWriteNumberList(tree, 3, values), kQsaOk);
  EXPECT_STREQ(QsaGetStringProperty(tree, "0", ""), "0.100000000000000006");
  EXPECT_STREQ(QsaGetStringProperty(tree, "1", ""), "-2.5");
  EXPECT_STREQ(QsaGetStringProperty(tree, "2", ""), "9.99999999999999945e-21");
  EXPECT_EQ(TsmWriteNumberList(nullptr, 1, values), kQsaBadArgument);
  QsaDisposePropertyTree(tree, true);
}

}  // namespace
