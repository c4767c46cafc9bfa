// The language table compiled into Tsmcore.dll, found among its resources.
#include <windows.h>

#include <gtest/gtest.h>

#include "engine/api/engine_resources.h"

namespace {

TEST(TsmcoreResources, TheEnglishTableIsCompiledIntoTheLibrary) {
  HMODULE library = LoadLibraryA("Tsmcore.dll");
  ASSERT_NE(library, nullptr);
  EXPECT_NE(FindResourceA(library, "EnglishLanguage", "TEXT"), nullptr);
  ASSERT_EQ(TsmSetResourceModule(0, library), kQsaOk);
  TsmUnloadLanguages();
  ASSERT_EQ(TsmLoadLanguage("English"), kQsaOk);
  EXPECT_STREQ(TsmGetLanguageText(1103), "CIECAM02 gamut mapping");
  QsaHandle block = nullptr;
  EXPECT_LT(TsmLoadResource(nullptr, 102, "NoSuchResource", &block), 0);
  EXPECT_EQ(block, nullptr);
  TsmUnloadLanguages();
  TsmSetResourceModule(0, nullptr);
  FreeLibrary(library);
}

}  // namespace
