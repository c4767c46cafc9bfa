// The program's system services as Windows answers them: the folders, the
// profile of the screen under a window and the program of a document.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "validator/platform.h"
#include "wizard/core/tests/profile_files_support.h"

namespace {

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool SameText(const std::string& a, const std::string& b) { return _stricmp(a.c_str(), b.c_str()) == 0; }

TEST(PlatformFolders, TemporaryAndApplicationDataFoldersAreTheSystems) {
  char temp[MAX_PATH + 1] = {};
  ASSERT_NE(GetTempPathA(sizeof temp, temp), 0u);
  EXPECT_EQ(Platform::TemporaryFolder(), temp);
  EXPECT_EQ(Platform::TemporaryFolder().back(), '\\');
  const std::string appData = Platform::ApplicationDataFolder();
  EXPECT_TRUE(IsFolder(appData)) << appData;
  const char* environment = std::getenv("APPDATA");
  ASSERT_NE(environment, nullptr);
  EXPECT_TRUE(SameText(appData, environment)) << appData << " / " << environment;
}

// A window that never shows itself, so it paints over nothing.
class WindowOnTheScreen : public testing::Test {
 protected:
  void SetUp() override {
    window_ = CreateWindowExA(0, "STATIC", "", WS_POPUP, 10, 10, 64, 64, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override { DestroyWindow(window_); }
  uintptr_t Handle() const { return reinterpret_cast<uintptr_t>(window_); }

  HWND window_ = nullptr;
};

// The screen's profile is the first association the system keeps (other
// programs of the prefix may have theirs before Wine's sRGB profile).
TEST_F(WindowOnTheScreen, FindsTheProfileAssociatedWithItsMonitor) {
  constexpr const char* kProfile = "sRGB Color Space Profile.icm";
  ASSERT_EQ(QsaAssociateProfileWithScreen(kProfile, 0), 1);
  const std::vector<std::string> associated = wizard_test::ScreenProfiles();
  const std::string found = Platform::WindowProfilePath(Handle());
  wizard_test::DisassociateFromScreen({kProfile});
  ASSERT_FALSE(associated.empty());
  const std::string expected = "\\" + associated.front();
  ASSERT_GT(found.size(), expected.size()) << found;
  EXPECT_TRUE(SameText(found.substr(found.size() - expected.size()), expected)) << found;
  EXPECT_LE(found.size(), 260u);
  EXPECT_EQ(Platform::WindowProfilePath(0), "");
}

TEST(AssociatedProgram, AProgramOpensItselfAndAMissingFileHasNone) {
  char self[MAX_PATH] = {};
  ASSERT_NE(GetModuleFileNameA(nullptr, self, sizeof self), 0u);
  const std::string path = self, folder = path.substr(0, path.rfind('\\'));
  EXPECT_TRUE(SameText(Platform::AssociatedProgram(path, folder), path)) << Platform::AssociatedProgram(path, folder);
  EXPECT_EQ(Platform::AssociatedProgram(folder + "\\missing.pdf", folder), "");
}

}  // namespace
