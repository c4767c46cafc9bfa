// The GUI settings: item lists, rectangles in settings units, colours and
// the indirection through top-level keys, read from "GUISettings.txt".
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/property_text.h"
#include "framework/core/tests/property_tree_fixtures.h"
#include "framework/dialogs/gui_settings.h"

namespace {

// Exercises the lookup and conversion of GUI settings. Most tests parse short texts into property
// trees and pass an item's tree together with a top-level tree, whose keys the item's values may
// name. Item lists are plain strings walked through a callback. The last test instead loads a real
// file from the working directory, and its colour lookups take no tree, so they depend on what has
// been loaded before.
TreePtr Read(const char* text) {
  TreePtr tree(QsaNewPropertyTree());
  EXPECT_EQ(QsaReadPropertyTreeFromMemory(tree.get(), text, std::strlen(text)), kQsaOk);
  return tree;
}

std::vector<int32_t> Listed(const char* list) {
  std::vector<int32_t> ids;
  QsaForEachListedItem(list, [&](int32_t id) { ids.push_back(id); });
  return ids;
}

}  // namespace

TEST(GuiSettings, ItemListsNameIdsAndRanges) {
  // A reversed range such as 7-5 yields nothing and the walk goes on to 9, whereas a term starting
  // with zero, a negative number or a word ends the list. Trailing words after a number are
  // ignored.
  struct Case {
    const char* list;
    std::vector<int32_t> ids;
  } cases[] = {
      {"2,5-7", {2, 5, 6, 7}}, {"7-5,9", {9}},        {"0,5", {}},      {"12", {12}},
      {"3 blue,4", {3, 4}},    {"unitx", {}},         {"bgcolor", {}},  {"4,-2,6", {4}},
      {"8-8", {8}},            {"", {}},              {"1,0-3,5", {1}},
      {"65534-2000000000,70000", {65534, 65535}},  // item ids are 16-bit
  };
  for (const Case& c : cases) EXPECT_EQ(Listed(c.list), c.ids) << c.list;
}

TEST(GuiSettings, AListCutAfterItsCommaEndsThere) {
  // Longer than the list's buffer, cut right after a comma: the empty last
  // term ends the list without a look past the buffer.
  std::string list = "21";
  // The two-digit first id puts the commas at even offsets. The 1023 expected ids take 2 + 1022 *
  // 2 = 2046 characters, and the comma after them is the last one kept.
  for (int i = 0; i < 1024; ++i) list += ",1";
  std::vector<int32_t> expected(1023, 1);
  expected[0] = 21;
  EXPECT_EQ(Listed(list.c_str()), expected);
}

TEST(GuiSettings, ItemRectanglesAreScaledFromSettingsUnits) {
  TreePtr top = Read("Left = 10\n");
  // The initializer order is top, left, bottom, right, unlike the argument order of most rectangle
  // helpers.
  const QsaRect current{5, 3, 25, 43};  // top 5, left 3, bottom 25, right 43
  // A value is multiplied by the base and divided by the unit: x = 10 with unit 4 and base 8 gives
  // 20. In the fourth row the current left 3 becomes 6, and w = 8 adds 16 to reach 22. An axis
  // with neither position nor size keeps its current edges here.
  struct Case {
    const char* item;
    QsaGuiUnits units;
    QsaRect expected;
  } cases[] = {
      {"x = 10\nw = 20\n", {4, 0, 8, 16}, {5, 20, 25, 60}},      // unitx 4, base 8: left 20, right 60
      {"x = 10\nw = 20\n", {0, 0, 8, 16}, {5, 10, 25, 30}},      // no units: pixels
      {"y = 4\nh = 2\n", {0, 8, 8, 16}, {8, 3, 12, 43}},         // unity 8, base 16
      {"w = 8\n", {4, 0, 8, 16}, {5, 6, 25, 22}},                // a missing x scales the current left too
      {"x = \"Left\"\nw = 1\n", {0, 0, 8, 16}, {5, 10, 25, 11}}, // x names a top-level key
  };
  for (const Case& c : cases) {
    TreePtr item = Read(c.item);
    QsaRect r = QsaGuiItemRect(item.get(), top.get(), current, c.units);
    EXPECT_EQ(r.left, c.expected.left) << c.item;
    EXPECT_EQ(r.right, c.expected.right) << c.item;
    EXPECT_EQ(r.top, c.expected.top) << c.item;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.item;
  }
}

TEST(GuiSettings, ValuesNamingATopLevelKeyTakeItsValue) {
  TreePtr top = Read("PanelBlue = \"0 0 128\"\nWide = 300\n");
  // Only bgcolor and x name keys present in the top tree; the other two values come back as
  // written.
  TreePtr item = Read("bgcolor = \"PanelBlue\"\nfgcolor = \"1 2 3\"\nx = \"Wide\"\nother = \"Nothing\"\n");
  QsaRGB color{};
  ASSERT_TRUE(QsaParseGuiColor(QsaGetGuiSettingString(item.get(), "bgcolor", "", top.get()), &color));
  EXPECT_EQ(color.red, 0);
  EXPECT_EQ(color.blue, 128);
  EXPECT_STREQ(QsaGetGuiSettingString(item.get(), "fgcolor", "", top.get()), "1 2 3");
  EXPECT_STREQ(QsaGetGuiSettingString(item.get(), "other", "", top.get()), "Nothing");
  EXPECT_EQ(QsaGetGuiSettingInteger(item.get(), "x", -1, top.get()), 300);
  EXPECT_EQ(QsaGetGuiSettingInteger(item.get(), "y", -1, top.get()), -1);
}

TEST(GuiSettings, ColoursAreThreeIntegersOfWhichTheLowBytesCount) {
  QsaRGB color{};
  // Modulo 256, these become 0, 1 and 255.
  ASSERT_TRUE(QsaParseGuiColor("256 257 -1", &color));
  EXPECT_EQ(color.red, 0);
  EXPECT_EQ(color.green, 1);
  EXPECT_EQ(color.blue, 255);
  EXPECT_FALSE(QsaParseGuiColor("12 13", &color));
  EXPECT_FALSE(QsaParseGuiColor(nullptr, &color));
}

TEST(GuiSettings, PlateColourComesFromTheFileElseTheDefault) {
  QsaRGB color{};
  // Must run before the load below, since it expects the passed default.
  QsaGetGuiSettingColor(&color, "PlattenBackground", QsaRGB{212, 208, 200});
  EXPECT_EQ(color.red, 212);  // nothing read yet
  FILE* file = std::fopen("GUISettings.txt", "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("PlattenBackground = \"180 190 200\"\n", file);
  std::fclose(file);
  EXPECT_EQ(QsaLoadGuiSettings(), kQsaOk);
  // Deleting the file before the next lookups shows that they use the values already loaded.
  std::remove("GUISettings.txt");
  QsaGetGuiSettingColor(&color, "PlattenBackground", QsaRGB{212, 208, 200});
  EXPECT_EQ(color.red, 180);
  EXPECT_EQ(color.blue, 200);
  QsaGetGuiSettingColor(&color, "Missing", QsaRGB{1, 2, 3});
  EXPECT_EQ(color.green, 2);
}
