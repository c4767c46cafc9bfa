// Windows-only file behaviour: shell shortcuts, read-only files and moves
// whose source cannot be deleted.
#include "framework/platform/shortcuts.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/core/system_services.h"
#include "framework/platform/file_system.h"
#include "framework/platform/paths.h"
#include "framework/platform/text_utils.h"

namespace {

// The name is joined without a separator, which counts on QsaGetTempPath ending the folder with
// one.
std::string TempPath(const char* name) {
  char dir[256];
  EXPECT_EQ(QsaGetTempPath(dir), 0);
  return std::string(dir) + name;
}

}  // namespace

TEST(Shortcuts, CreateAndResolve) {
  const std::string target = TempPath("qsa_target.txt");
  ASSERT_EQ(QsaWriteTextFile(target.c_str(), "x"), 0);
  // The name has no extension, so creating the shortcut adds ".LNK"; qsa_kept.lnk below already
  // has one and must not get a second.
  const std::string link = TempPath("qsa_link");
  ASSERT_TRUE(SUCCEEDED(QsaCreateShortcut(link.c_str(), target.c_str(), nullptr)));
  const std::string made = link + ".LNK";
  EXPECT_TRUE(QsaFileExists(made.c_str()));
  EXPECT_TRUE(QsaIsShortcutFile(made.c_str()));

  char resolved[kQsaPathSize] = "";
  EXPECT_EQ(QsaResolveShortcut(made.c_str(), resolved), 0);
  // Windows file names ignore case, so the resolved path may differ from the target in case alone.
  EXPECT_TRUE(QsaEqualStringsIgnoreCase(resolved, target.c_str())) << resolved;

  const std::string kept = TempPath("qsa_kept.lnk");
  ASSERT_TRUE(SUCCEEDED(QsaCreateShortcut(kept.c_str(), target.c_str(), nullptr)));
  EXPECT_TRUE(QsaFileExists(kept.c_str()));
  EXPECT_FALSE(QsaFileExists((kept + ".LNK").c_str()));

  // An existing file that is no shortcut gives its own status; its path is not handed back as if
  // resolved.
  EXPECT_EQ(QsaResolveShortcut(target.c_str(), resolved), kQsaShortcutUnresolved);
  QsaDeleteFile(made.c_str());
  QsaDeleteFile(kept.c_str());
  QsaDeleteFile(target.c_str());
}

TEST(WindowsFiles, ReadOnlyFileIsDeleted) {
  const std::string path = TempPath("qsa_readonly.txt");
  ASSERT_EQ(QsaWriteTextFile(path.c_str(), "x"), 0);
  // DeleteFileA refuses a read-only file, so QsaDeleteFile has to clear the attribute first.
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(QsaDeleteFile(path.c_str()), 0);
  EXPECT_FALSE(QsaFileExists(path.c_str()));
}

TEST(WindowsFiles, MoveReportsASourceThatStays) {
  const std::string from = TempPath("qsa_move_from.txt");
  const std::string to = TempPath("qsa_move_to.txt");
  ASSERT_EQ(QsaWriteTextFile(from.c_str(), "x"), 0);
  // Held open without delete sharing: the move and the delete fail, the copy works.
  HANDLE held = CreateFileA(from.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // A copy alone is not a move: the status must be negative while the source is still there.
  EXPECT_LT(QsaMoveFile(from.c_str(), to.c_str()), 0);
  // The handle has to be closed before the cleanup, or it would block deleting the source as it
  // blocked the move.
  CloseHandle(held);
  EXPECT_TRUE(QsaFileExists(from.c_str()));
  QsaDeleteFile(from.c_str());
  QsaDeleteFile(to.c_str());
}
