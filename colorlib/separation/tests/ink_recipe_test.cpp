#include <gtest/gtest.h>

#include <string>

#include "colorlib/separation/colorant_list.h"

namespace {

std::string Fixture(const char* name) { return std::string(SUITE_TEST_DIR) + "/tests/data/" + name; }

}  // namespace

TEST(InkRecipe, MeasuredRecipeWinsOverEarlierEntries) {
  TColorant colorant;
  colorant.SetInkName("old name");
  ASSERT_EQ(QsaReadInkRecipe(Fixture("recipe_full.txt").c_str(), &colorant), kQsaOk);
  EXPECT_STREQ(colorant.InkName(), "Process Cyan");
  EXPECT_STREQ(colorant.PaperName(), "Black substrate");
  ASSERT_TRUE(colorant.HasInkSpectrum());
  // The measured recipe (0.20, 0.21, ...), not the first entry nor the
  // later one nor the short line.
  EXPECT_DOUBLE_EQ(colorant.InkSpectrum()[0], 0.2);
  EXPECT_DOUBLE_EQ(colorant.InkSpectrum()[35], 0.55);
  ASSERT_TRUE(colorant.HasPaperSpectrum());
  EXPECT_DOUBLE_EQ(colorant.PaperSpectrum()[10], 0.05);
}

TEST(InkRecipe, IncompleteAndMissingFiles) {
  TColorant colorant;
  EXPECT_EQ(QsaReadInkRecipe(Fixture("recipe_ink_only.txt").c_str(), &colorant), kQsaBadArgument);
  EXPECT_STREQ(colorant.InkName(), "Lonely Ink");
  EXPECT_TRUE(colorant.HasInkSpectrum());
  EXPECT_FALSE(colorant.HasPaperSpectrum());
  EXPECT_EQ(QsaReadInkRecipe(Fixture("no_such_recipe.txt").c_str(), &colorant), 20201);
  EXPECT_STREQ(colorant.InkName(), "");  // cleared before the attempt

  TColorantList list;
  list.SetColorSpace(kQsaSigCMYK);
  EXPECT_EQ(list.ReadInkFile(2, Fixture("recipe_full.txt").c_str()), kQsaOk);
  char name[32];
  list.GetChannelName(2, name, sizeof name);
  EXPECT_STREQ(name, "Process Cyan");
}
