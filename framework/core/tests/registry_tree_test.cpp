// Property trees in the registry, run against Wine's registry.
#include "framework/core/registry_tree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/main_object.h"
#include "framework/core/memory.h"
#include "framework/core/property_text.h"
#include "framework/core/string_tables.h"
#include "framework/core/tests/message_box_answerer.h"
#include "framework/core/tests/property_tree_fixtures.h"

namespace {

constexpr const char* kProgram = "RegistryTreeTest";
// The key under which the settings functions keep this program's values; it has to match theirs,
// or the clean-up would miss them.
const std::string kKeyPath = std::string("Software\\Kesa\\") + kProgram;

class RegistryTree : public ::testing::Test {
 protected:
  // Runs after each test, also after a failed assertion, so no test finds values of the one before
  // it.
  void TearDown() override { QsaDeleteRegistryKey(HKEY_CURRENT_USER, kKeyPath.c_str()); }
};

TEST_F(RegistryTree, UserSettingsRoundTrip) {
  TreePtr t(QsaNewPropertyTree());
  QsaSetStringProperty(t.get(), "Language", "English");
  QsaSetIntegerProperty(t.get(), "Count", -3);
  QsaSetBoolProperty(t.get(), "Monitor Profile", true);
  QsaPropertyTree* level1 = QsaGetOrAddSubTree(t.get(), "Window");
  QsaSetIntegerProperty(level1, "Left", 10);
  QsaPropertyTree* level2 = QsaGetOrAddSubTree(level1, "Inner");
  QsaSetIntegerProperty(QsaGetOrAddSubTree(level2, "Deepest"), "Top", 20);
  // The long text checks that values of this size are neither cut nor refused.
  QsaSetStringProperty(t.get(), "Long", std::string(2000, 'L').c_str());
  QsaSetProperty(t.get(), "Hidden", kQsaPropertyHidden, 1);
  ASSERT_EQ(QsaWriteUserSettings(t.get(), kProgram, nullptr), 0);

  TreePtr back(QsaNewPropertyTree());
  ASSERT_EQ(QsaReadUserSettings(back.get(), kProgram, nullptr), 0);
  EXPECT_FALSE(QsaHasProperty(back.get(), "Hidden"));
  EXPECT_EQ(QsaGetPropertyType(back.get(), "Monitor Profile"), kQsaPropertyInteger);  // truth values come back as integers
  EXPECT_EQ(QsaGetBoolProperty(back.get(), "Monitor Profile", 0), 1);
  EXPECT_EQ(std::strlen(QsaGetStringProperty(back.get(), "Long", "")), 2000u);

  EXPECT_EQ(QsaGetIntegerProperty(back.get(), "Count", 0), -3);
  EXPECT_STREQ(QsaGetStringProperty(back.get(), "Language", ""), "English");
  // Three levels of sub-trees become three levels of subkeys; a missing one would make the result
  // null and stop the test.
  QsaPropertyTree* deepest = QsaGetSubTree(QsaGetSubTree(QsaGetSubTree(back.get(), "Window"), "Inner"), "Deepest");
  ASSERT_NE(deepest, nullptr);
  EXPECT_EQ(QsaGetIntegerProperty(deepest, "Top", 0), 20);
  EXPECT_EQ(back->count, t->count - 1);  // all but the hidden item
}

TEST_F(RegistryTree, TreeEqualAfterRoundTrip) {
  // Values are enumerated in the order they were written, subkeys after them.
  TreePtr t(QsaNewPropertyTree());
  // The values are set before the sub-tree because the comparison of the texts depends on the
  // order too.
  QsaSetStringProperty(t.get(), "A", "x");
  QsaSetIntegerProperty(t.get(), "B", 7);
  QsaSetIntegerProperty(QsaGetOrAddSubTree(t.get(), "Sub"), "C", 1);
  ASSERT_EQ(QsaWriteUserSettings(t.get(), kProgram, "Framework"), 0);
  TreePtr back(QsaNewPropertyTree());
  ASSERT_EQ(QsaReadUserSettings(back.get(), kProgram, "Framework"), 0);
  EXPECT_EQ(TreeText(back.get()), TreeText(t.get()));
}

TEST_F(RegistryTree, ForeignValueTypes) {
  // The values are written with the Windows functions directly, since the point is types that
  // another program may have left in the key.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKeyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  // Big-endian order puts the highest byte first, so 0, 0, 1, 2 is 1 * 256 + 2 = 258.
  const BYTE big[4] = {0, 0, 1, 2};
  RegSetValueExA(key, "Big", 0, REG_DWORD_BIG_ENDIAN, big, 4);
  const BYTE blob[3] = {1, 2, 3};
  RegSetValueExA(key, "Binary", 0, REG_BINARY, blob, 3);
  // The five bytes are a, zero, b, zero and the literal's own closing zero, which ends the list.
  RegSetValueExA(key, "Multi", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>("a\0b\0"), 5);
  RegSetValueExA(key, "Expand", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>("%TEMP%"), 7);
  // Three bytes leave out the closing zero, so the reader has to end the text itself.
  RegSetValueExA(key, "Unterminated", 0, REG_SZ, reinterpret_cast<const BYTE*>("abc"), 3);
  RegCloseKey(key);

  TreePtr t(QsaNewPropertyTree());
  ASSERT_EQ(QsaReadUserSettings(t.get(), kProgram, nullptr), 0);
  EXPECT_EQ(QsaGetIntegerProperty(t.get(), "Big", 0), 258);
  EXPECT_STREQ(QsaGetStringProperty(t.get(), "Unterminated", ""), "abc");
  EXPECT_EQ(t->count, 2);  // binary, multi-string and expandable values are skipped
}

TEST_F(RegistryTree, WritingReplacesAndStops) {
  // A second write of the settings replaces the first as a whole: both the old value and the old
  // subkey have to be gone, not just the names written again.
  TreePtr first(QsaNewPropertyTree());
  QsaSetIntegerProperty(first.get(), "Stale", 1);
  QsaSetIntegerProperty(QsaGetOrAddSubTree(first.get(), "OldSub"), "X", 1);
  ASSERT_EQ(QsaWriteUserSettings(first.get(), kProgram, nullptr), 0);
  TreePtr second(QsaNewPropertyTree());
  QsaSetIntegerProperty(second.get(), "Fresh", 2);
  ASSERT_EQ(QsaWriteUserSettings(second.get(), kProgram, nullptr), 0);
  TreePtr back(QsaNewPropertyTree());
  QsaReadUserSettings(back.get(), kProgram, nullptr);
  EXPECT_FALSE(QsaHasProperty(back.get(), "Stale"));
  EXPECT_FALSE(QsaHasProperty(back.get(), "OldSub"));
  EXPECT_TRUE(QsaHasProperty(back.get(), "Fresh"));

  // Without a sub key only the subkeys go; other values stay.
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKeyPath.c_str(), 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  TreePtr blocked(QsaNewPropertyTree());
  QsaSetIntegerProperty(blocked.get(), "Before", 1);
  // A block cannot be stored in the registry. It stands between two integers to show that writing
  // stops there: "Before" is already stored and stays, "After" is not written.
  QsaSetProperty(blocked.get(), "Block", kQsaPropertyBlock, reinterpret_cast<QsaPropertyValue>(QsaAllocMemory(4)));
  QsaSetIntegerProperty(blocked.get(), "After", 1);
  EXPECT_EQ(QsaWriteRegistryTree(blocked.get(), key, nullptr), kQsaAnsweredNo);
  RegCloseKey(key);
  TreePtr read(QsaNewPropertyTree());
  QsaReadUserSettings(read.get(), kProgram, nullptr);
  EXPECT_TRUE(QsaHasProperty(read.get(), "Fresh"));
  EXPECT_TRUE(QsaHasProperty(read.get(), "Before"));
  EXPECT_FALSE(QsaHasProperty(read.get(), "After"));

  // System errors come back negated, so a missing key gives -2.
  EXPECT_EQ(QsaReadRegistryTree(read.get(), HKEY_CURRENT_USER, "Software\\Kesa\\NoSuchProgramKey"),
            -ERROR_FILE_NOT_FOUND);
}

// A program's own settings that the registry refuses on quitting (here:
// its key would go below a key that lasts only for the session, which
// takes no lasting key) are told in a box with the key and the system's
// error, and what to do.
TEST_F(RegistryTree, SettingsTheRegistryRefusesAreTold) {
  const char* const parentPath = "Software\\Kesa\\RegistryTreeSessionOnly";
  HKEY parent = nullptr;
  // Closing the handle leaves a volatile key in place; it lasts until it is deleted below or the
  // session ends.
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, parentPath, 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr,
                            &parent, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(parent);
  // The text of the box comes from the string tables, so they are loaded before the box is shown.
  QsaLoadStrings("English");
  std::vector<std::string> boxes;
  {
    TMainObj main;
    // The backslash in the name puts the program's key below the volatile parent, where Windows
    // refuses to create a lasting key.
    main.SetName("RegistryTreeSessionOnly\\Program");
    main.LoadPreferences();
    QsaSetStringProperty(main.GetPreferences(), "Language", "English");
    // The answerer has to be in place before the settings are saved, so that it meets the box, and
    // its texts are copied before it goes out of scope.
    test_boxes::BoxAnswerer answerer;
    main.SavePreferences();
    boxes = answerer.Texts();
  }
  // The fixture deletes only its own key, so this one is deleted here, ahead of the checks that
  // may end the test.
  RegDeleteKeyA(HKEY_CURRENT_USER, parentPath);
  // Exactly one box is expected, and an empty list would make the access to the first one invalid.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0],
            "The settings of RegistryTreeSessionOnly\\Program could not be saved in the registry under "
            "HKEY_CURRENT_USER\\Software\\Kesa\\RegistryTreeSessionOnly\\Program: the registry refused them "
            "(system error 1021). The settings changed since RegistryTreeSessionOnly\\Program started are lost: "
            "change them again the next time you start RegistryTreeSessionOnly\\Program, and if this happens again, "
            "ask your administrator to check your rights to that key.");
}

}  // namespace
