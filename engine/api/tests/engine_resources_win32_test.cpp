// The language table compiled into Tsmcore.dll, found among its resources,
// and a data file of the same name taking its place.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/api/engine_resources.h"
#include "framework/core/system_services.h"

namespace {

// Loads the real library, names it to the engine as resource module 0 and looks up language texts
// in it. The first test reads the compiled English table, and the second puts a file of the same
// name in the current folder and expects its text instead. Languages are unloaded before and after
// each test, since a table kept in memory would hide where the next text comes from. The module is
// taken back from the engine before the library is freed, so the engine never keeps a handle to an
// unloaded module.
class TsmcoreResources : public ::testing::Test {
 protected:
  void SetUp() override {
    library_ = LoadLibraryA("Tsmcore.dll");
    ASSERT_NE(library_, nullptr);
    ASSERT_EQ(TsmSetResourceModule(0, library_), kQsaOk);
    TsmUnloadLanguages();
  }
  void TearDown() override {
    TsmUnloadLanguages();
    TsmSetResourceModule(0, nullptr);
    FreeLibrary(library_);
  }
  HMODULE library_ = nullptr;
};

TEST_F(TsmcoreResources, TheEnglishTableIsCompiledIntoTheLibrary) {
  EXPECT_NE(FindResourceA(library_, "EnglishLanguage", "TEXT"), nullptr);
  ASSERT_EQ(TsmLoadLanguage("English"), kQsaOk);
  EXPECT_STREQ(TsmGetLanguageText(1103), "CIECAM02 gamut mapping");
  QsaHandle block = nullptr;
  // A resource that isn't there gives a negative code and leaves the block null, so there is
  // nothing to free.
  EXPECT_LT(TsmLoadResource(nullptr, 102, "NoSuchResource", &block), 0);
  EXPECT_EQ(block, nullptr);
}

TEST_F(TsmcoreResources, ADataFileOfTheNameComesBeforeTheResource) {
  char saved[1024], temp[256];
  ASSERT_EQ(QsaGetCurrentDirectory(saved, sizeof saved), kQsaOk);
  ASSERT_EQ(QsaGetTempPath(temp), kQsaOk);
  std::string folder = std::string(temp) + "engine_resources_data_file";
  QsaCreateDirectory(folder.c_str());
  ASSERT_EQ(QsaSetCurrentDirectory(folder.c_str()), kQsaOk);
  ASSERT_EQ(QsaWriteTextFile("EnglishLanguage.txt", "1103 From the data folder\n"), kQsaOk);
  EXPECT_EQ(TsmLoadLanguage("English"), kQsaOk);
  // Number 1103 has a different text in the library's table, "CIECAM02 gamut mapping", so this
  // text can only come from the file.
  EXPECT_STREQ(TsmGetLanguageText(1103), "From the data folder");
  // The name is relative, so the file must go before the current folder is set back.
  std::remove("EnglishLanguage.txt");
  QsaSetCurrentDirectory(saved);
}

}  // namespace
