#include "wizard/core/vx_text_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "wizard/core/vx_text_styles.h"

namespace {

// Every character 10 pixels wide and lines 12 high.
VxTextSize Fixed(const std::string& line) { return {int32_t(line.size()) * 10, 12}; }

}  // namespace

TEST(TextStyles, TenStylesAtMostFirstNumberWins) {
  VxClearTextStyles();
  VxRegisterDefaultTextStyles();
  QsaTextStyle style2 = VxGetTextStyle(2);
  EXPECT_STREQ(style2.faceName, "Arial");
  EXPECT_EQ(style2.pointSize, 10);
  EXPECT_EQ(style2.styleFlags, kQsaTextBold);
  QsaTextStyle style3 = VxGetTextStyle(3);
  EXPECT_EQ(style3.color.red, 240);
  EXPECT_EQ(VxRegisterTextStyle(3, "Other", 20, 0, 1, 1, {1, 2, 3}), 1);
  EXPECT_EQ(VxGetTextStyle(3).pointSize, 9);  // the first registration of 3 wins
  EXPECT_EQ(VxRegisterTextStyle(8, "Arial", 8, 0, 0, 0, {0, 0, 0}), 1);
  EXPECT_EQ(VxRegisterTextStyle(9, "Arial", 8, 0, 0, 0, {0, 0, 0}), 0);  // the 11th
  QsaTextStyle missing = VxGetTextStyle(9);
  EXPECT_EQ(missing.enabled, 0);
  EXPECT_EQ(missing.hasColor, 0);
  VxClearTextStyles();
}

TEST(TextLayout, LineBreaksAreNormalised) {
  EXPECT_EQ(VxNormaliseLineBreaks("a\r\nb\rc\nd"), "a\nb\nc\nd");
  EXPECT_EQ(VxNormaliseLineBreaks("one\r\ntwo"), VxNormaliseLineBreaks("one\ntwo"));
}

TEST(TextLayout, Wrapping) {
  struct Case {
    const char* text;
    int32_t width;
    const char* wrapped;
  } cases[] = {
      // A path breaks at backslashes (most fields) and keeps every one of
      // them, at the end of its line; a folder name too wide for a line
      // breaks at its blank.
      {"C:\\Program Files\\Kesa\\Screens\\English", 120, "C:\\Program\nFiles\\Kesa\\\nScreens\\\nEnglish"},
      {"C:\\Program Files\\Kesa\\Screens\\English", 200, "C:\\Program Files\\\nKesa\\Screens\\\nEnglish"},
      {"/home/user/profiles/screen.icc", 120, "/home/user/\nprofiles/\nscreen.icc"},
      {"one two three four", 110, "one two\nthree four"},
      // A sentence with a long path in it breaks at the path's
      // backslashes, a sentence around a path at its blanks and inside the
      // path; a name wider than a line between characters.
      {"Saved in C:\\windows\\system32\\spool\\drivers\\color now", 150,
       "Saved in C:\\\nwindows\\\nsystem32\\\nspool\\drivers\\\ncolor now"},
      {"It was saved in C:\\windows\\system32\\color and installed", 150,
       "It was saved\nin C:\\windows\\\nsystem32\\color\nand installed"},
      {"unbreakablewordhere", 50, "unbr\neaka\nblew\nordh\nere"},
      {"\nfirst\n\nsecond", 200, "first\n\nsecond"},       // leading empty line vanishes
      {"short", 200, "short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string wrapped = VxWrapText(c.text, c.width, Fixed, false);
    EXPECT_EQ(wrapped, c.wrapped);
    for (const std::string& line : VxSplitLines(wrapped)) EXPECT_LT(Fixed(line).width, c.width) << line;
  }
  // Asian text breaks between its characters, which take three bytes each
  // (30 pixels here); so does a name without separators in any script.
  EXPECT_EQ(VxWrapText("あいう", 65, Fixed, true), "あい\nう");
  EXPECT_EQ(VxWrapText("Мирный測定", 65, Fixed, false), "Мир\nный\n測定");
}

TEST(TextLayout, ElidingInTheMiddle) {
  struct Case {
    const char* line;
    int32_t width;
    const char* shown;
  } cases[] = {
      // The start and the end stay, the middle gives way.
      {"C:\\Profiles\\Printers\\Glossy paper.icc", 200, "C:\\Profi...paper.icc"},
      {"C:\\Profiles\\Printers\\Glossy paper.icc", 390, "C:\\Profiles\\Printers\\Glossy paper.icc"},
      {"abcdef", 50, "a...f"},
      {"abcdef", 20, "..."},  // nothing of the text fits beside the dots
      {"あいうえお", 60, "...お"},  // multi-byte characters stay whole
      {"C:\\Daten\\Messung 測定.txt", 150, "C:\\Da...定.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string shown = VxElideMiddle(c.line, c.width, Fixed);
    EXPECT_EQ(shown, c.shown);
    EXPECT_LE(Fixed(shown).width, std::max<int32_t>(c.width, Fixed("...").width));
  }
}

// A text about a file as a control of 40 bytes shows it: the folder gives
// way between its drive and its last folder first, the name whole; where
// even those two leave it too long, the name gives way in its middle, its
// extension kept, so that the text still says where the file is (it said
// "in ..." for a name that long); the folder is "..." only where nothing
// else fits.  Multi-byte characters (two bytes each here) stay whole.
TEST(TextLayout, FittingATextAboutAFile) {
  const auto compose = [](const std::string& name, const std::string& folder) {
    return "\"" + name + "\" in " + folder;
  };
  const auto fits = [](const std::string& text) { return text.size() <= 40; };
  const std::string zhe = "\xD0\x96";
  std::string tenZhe, thirtyZhe, eightZhe, sevenZhe, fiveZhe, fourZhe, oneZhe;
  for (int i = 0; i < 30; ++i) thirtyZhe += zhe;
  tenZhe = thirtyZhe.substr(0, 20), eightZhe = thirtyZhe.substr(0, 16), sevenZhe = thirtyZhe.substr(0, 14);
  fiveZhe = thirtyZhe.substr(0, 10), fourZhe = thirtyZhe.substr(0, 8), oneZhe = zhe;
  const struct {
    std::string name, folder, shown;
  } cases[] = {
      {"a.icc", "C:\\x", "\"a.icc\" in C:\\x"},
      {"profile.icc", "C:\\Users\\Anna\\Profiles\\Printers", "\"profile.icc\" in C:\\User...iles\\Printers"},
      {"a_very_long_profile_name_of_the_printer.icc", "C:\\x", "\"a_very_long_p...he_printer.icc\" in C:\\x"},
      {"a_very_long_profile_name_of_the_printer.icc", "C:\\Profiles\\Glossy",
       "\"a_very_lo...inter.icc\" in C:\\...\\Glossy"},
      {tenZhe + ".icc", "C:\\Temp", "\"" + tenZhe + ".icc\" in C:\\Temp"},
      {tenZhe + ".icc", "C:\\Temp\\Profiles", "\"" + fiveZhe + "..." + oneZhe + ".icc\" in C:\\...\\Profiles"},
      {thirtyZhe + ".icc", "C:\\x", "\"" + sevenZhe + "..." + fourZhe + ".icc\" in C:\\x"},
      {thirtyZhe + ".icc", "C:\\Users\\Anna\\A_folder_of_forty_characters_in_its_name",
       "\"" + eightZhe + "..." + fourZhe + ".icc\" in ..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VxFitFileText(c.name, c.folder, compose, fits), c.shown);
  }
}

TEST(TextLayout, MeasureAndPlace) {
  QsaRect size{};
  EXPECT_EQ(VxMeasureLines("abc\n\nabcdef", Fixed, &size), 3);
  EXPECT_EQ(size.right, 60);
  EXPECT_EQ(size.bottom, 3 * 12 + 2 * 2);
  const QsaRect rect{10, 20, 110, 220};
  EXPECT_EQ(VxTextTop(rect, kVxTextBottom, 1, 12, 0), 98);
  EXPECT_EQ(VxTextTop(rect, kVxTextMiddle | kVxTextWrap, 3, 12, 0), 10 + (100 - (36 + 28)) / 2);
  EXPECT_EQ(VxTextTop(rect, kVxTextBottom | kVxTextWrap, 10, 12, 0), 10);  // not above the top
  EXPECT_EQ(VxTextTop(rect, kVxTextAtPosition, 1, 12, 7), 17);
  EXPECT_EQ(VxLineLeft(rect, kVxTextRight, 50, 0), 170);
  EXPECT_EQ(VxLineLeft(rect, kVxTextCentred, 500, 0), 20);
  EXPECT_EQ(VxLineLeft(rect, kVxTextAtPosition, 50, 5), 25);
  QsaRect narrowed = VxNarrowedForScrollBar(rect);
  EXPECT_EQ(rect.right - narrowed.right, 16);
  QsaRect bar = VxScrollBarRect(narrowed);
  EXPECT_EQ(bar.left, narrowed.right);
  EXPECT_EQ(bar.right, narrowed.right + 15);
}
