#include "tools/sweep/bounded_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(BoundedText, AppendsFormattedLinesAndClears) {
  BoundedText text(64);
  EXPECT_STREQ(text.Text(), "");
  text.Append("can't open key %s result=0x%x\n", "A\\B", 2u);
  text.Append("DELETING: %s\n", "C");
  EXPECT_STREQ(text.Text(), "can't open key A\\B result=0x2\nDELETING: C\n");
  EXPECT_FALSE(text.WasCut());
  text.Clear();
  EXPECT_STREQ(text.Text(), "");
  EXPECT_EQ(text.Length(), 0u);
}

// Lines past the capacity are dropped behind one cut mark; the text never
// grows past its capacity and stays terminated, at every size around the
// edge.
TEST(BoundedText, StopsAtItsCapacityWithOneCutMark) {
  for (size_t capacity : {size_t{5}, size_t{16}, size_t{17}, size_t{1024}, size_t{10240}}) {
    BoundedText text(capacity);
    for (int i = 0; i < 3000; ++i) {
      text.Append("DELETING FILE: %d", i);
      text.Append("\n");
      ASSERT_LT(text.Length(), capacity);
      ASSERT_EQ(std::strlen(text.Text()), text.Length());
    }
    EXPECT_TRUE(text.WasCut()) << capacity;
    std::string all = text.Text();
    EXPECT_EQ(all.substr(all.size() - 4), "...\n") << capacity;
    EXPECT_EQ(all.find("..."), all.size() - 4) << capacity;
    text.Clear();
    text.Append("x\n");
    EXPECT_STREQ(text.Text(), capacity > 6 ? "x\n" : "...\n") << capacity;
  }
}

TEST(BoundedText, KeepsALineThatFillsTheRoomExactly) {
  BoundedText text(12);  // 11 characters, 4 of them kept for the cut mark
  text.Append("%s", "1234567");
  EXPECT_STREQ(text.Text(), "1234567");
  EXPECT_FALSE(text.WasCut());
  text.Append("%s", "8");
  EXPECT_STREQ(text.Text(), "1234567...\n");
}
