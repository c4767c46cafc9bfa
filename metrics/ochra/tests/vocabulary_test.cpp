/*
 * Checks that the text constants agree with each other: keys with their group and suffix, and
 * lists with their end marker and the channel table.
 */
#include "metrics/ochra/vocabulary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Norvane::Ochra;

// Stops at the text "Undefined", compared by content; a list without it would be read past its
// end.
std::vector<std::string> Walk(const char* const* list) {
  std::vector<std::string> values;
  for (; std::string(*list) != Undefined; ++list) values.push_back(*list);
  return values;
}

TEST(Vocabulary, KeysAreGroupDotSuffix) {
  EXPECT_EQ(std::string(KeyWavelengthSpectrumMin), std::string(Physical) + SuffixWavelengthSpectrumMin);
  EXPECT_EQ(std::string(KeyIllumination), std::string(Colorimetric) + SuffixIllumination);
  EXPECT_EQ(std::string(KeyDeltaEFormula), std::string(ColorSpaceDescription) + SuffixDeltaEFormula);
}

TEST(Vocabulary, ListsEndBeforeUndefinedAndLeaveOutExtraValues) {
  const std::vector<std::string> standards = Walk(DensityStandardList);
  EXPECT_EQ(standards, (std::vector<std::string>{"DIN", "DINNB", "ANSIA", "ANSIT", "SPI", "User"}));
  const std::vector<std::string> filters = Walk(FilterList);
  ASSERT_EQ(filters.size(), 7u);
  EXPECT_EQ(filters[3], "D65");
  for (const auto& f : filters) EXPECT_NE(f, FilterLastSelectable);
  EXPECT_EQ(Walk(TypeList).size(), 14u);
  // The channel table must follow TypeList index by index. Index 13 is CMYK, with eight names
  // instead of six.
  for (int i = 0; i < 14; ++i) {
    EXPECT_EQ(std::string(ColorSpaceChannelLists[i].colorSpace), TypeList[i]);
    EXPECT_EQ(Walk(ColorSpaceChannelLists[i].names).size(), i == 13 ? 8u : 6u);
  }
  EXPECT_EQ(std::string(ColorSpaceChannelLists[5].names[5]), "delta L 1976");
  EXPECT_NEAR(Pi, 3.14159265358979, 1e-14);
}

}  // namespace
