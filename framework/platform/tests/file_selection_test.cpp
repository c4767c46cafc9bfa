// Remembered file choices: commit, cancel, revert and the settings tree.
#include <gtest/gtest.h>

#include <string>

#include "framework/core/main_object.h"
#include "framework/core/property_tree.h"
#include "framework/core/system_services.h"
#include "framework/platform/file_selection.h"

namespace {

std::string FileOf(const TSelectFileBase& selection) {
  char buffer[kQsaPathSize];
  selection.GetFile(buffer);
  return buffer;
}

std::string FolderOf(const TSelectFileBase& selection) {
  char buffer[kQsaPathSize];
  selection.GetFolder(buffer);
  return buffer;
}

// A selection whose dialog answers as told, choosing the given file and folder.
class ScriptedSelection : public TSelectFileBase {
 public:
  // Stands in for the dialog: it fills the pending file and folder whatever the answer, then
  // leaves it to Commit to take or drop them. So a cancelled choice reaches Commit with real
  // values, and the test can tell that they were dropped.
  QsaStatus Choose(QsaStatus answer, const char* file, const char* folder) {
    std::snprintf(pendingFile_, kQsaPathSize, "%s", file);
    std::snprintf(pendingFolder_, kQsaPathSize, "%s", folder);
    return Commit(answer);
  }
};

}  // namespace

TEST(FileSelection, ChoicesAreCommittedRememberedAndReverted) {
  char temp[kQsaPathSize] = {};
  ASSERT_EQ(QsaGetTempPath(temp), kQsaOk);
  QsaPropertyTree* tree = QsaNewPropertyTree();
  ScriptedSelection selection;
  // The tree is still empty, so nothing is remembered under "TestPick" and the given file and
  // folder are used.
  selection.Init("first.tif", "Pick", nullptr, temp, "TestPick", tree);
  EXPECT_EQ(FileOf(selection), "first.tif");
  EXPECT_EQ(FolderOf(selection), temp);

  // A cancel hands its status back, keeps the current file and folder and writes nothing to the
  // tree.
  EXPECT_EQ(selection.Choose(kQsaCancelled, "never.tif", "/nowhere/"), kQsaCancelled);
  EXPECT_EQ(FileOf(selection), "first.tif");
  EXPECT_EQ(FolderOf(selection), temp);
  EXPECT_FALSE(QsaHasProperty(tree, "TestPickFile"));

  // An accepted choice is also written to the tree, under the key with "File" or "Folder" added:
  // "TestPickFile" and "TestPickFolder".
  ASSERT_EQ(selection.Choose(kQsaOk, "second.tif", temp), kQsaOk);
  EXPECT_EQ(FileOf(selection), "second.tif");
  EXPECT_STREQ(QsaGetStringProperty(tree, "TestPickFile", ""), "second.tif");
  EXPECT_STREQ(QsaGetStringProperty(tree, "TestPickFolder", ""), temp);

  // A new selection with the same key starts from the remembered choice.
  TSelectFileBase again;
  again.Init(nullptr, nullptr, nullptr, nullptr, "TestPick", tree);
  EXPECT_EQ(FileOf(again), "second.tif");
  EXPECT_EQ(FolderOf(again), temp);

  // Goes back to the file from before the accepted choice, not to the cancelled "never.tif".
  selection.Revert();
  EXPECT_EQ(FileOf(selection), "first.tif");

  // A remembered folder that is gone gives way to the one given.
  QsaSetStringProperty(tree, "TestPickFolder", "/no/such/folder/");
  TSelectFileBase gone;
  gone.Init(nullptr, nullptr, nullptr, temp, "TestPick", tree);
  EXPECT_EQ(FolderOf(gone), temp);
  QsaDisposePropertyTree(tree, true);

  TSelectFileBase plain;
  // With no folder given and no tree to remember one, the work folder is used.
  plain.Init(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(FolderOf(plain), QsaGetWorkFolder());
}

TEST(FileSelection, LanguageNameFromThePreferences) {
  // The "x" shows that the default is really written and not just left in the buffer.
  char name[32] = "x";
  QsaGetLanguageName(name, sizeof name);
  EXPECT_STREQ(name, "English");  // no main object
  TMainObj* main = new TMainObj;
  main->LoadPreferences();
  // The language is looked up at each call, so the change shows without loading the preferences
  // again.
  QsaSetStringProperty(main->GetPreferences(), "Language", "German");
  QsaGetLanguageName(name, sizeof name);
  EXPECT_STREQ(name, "German");
  // A null buffer must be tolerated even with a size above zero; returning at all is the check.
  QsaGetLanguageName(nullptr, 8);
  delete main;
}
