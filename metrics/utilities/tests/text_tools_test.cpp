/*
 * Checks the text helpers: dates read from text, splitting at a separator, and casts between text
 * and numbers. The expected moments are built separately through mktime, so the parser is compared
 * with the C library in whatever time zone the test runs. Failure cases check that a refused date
 * leaves the earlier moment in place and that a failed cast throws.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

#include "metrics/utilities/date_time.h"
#include "metrics/utilities/lexical_cast.h"
#include "metrics/utilities/split_string.h"

namespace {

using namespace Norvane::Utilities::Tools;

std::int32_t LocalStandardTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm fields{};
  // tm counts years from 1900 and months from 0, so 2006-01 becomes 106 and 0; tm_isdst = 0 below
  // asks for standard time even in summer.
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  fields.tm_isdst = 0;
  return static_cast<std::int32_t>(std::mktime(&fields));
}

TEST(DateTime, ParsesTheLibraryTextForm) {
  DateTime moment;
  const std::int32_t now = moment.GetTime();
  EXPECT_LE(std::abs(now - static_cast<std::int32_t>(std::time(nullptr))), 2);

  EXPECT_TRUE(moment.SetDateTime("2006-01-06/14:05:09"));
  EXPECT_EQ(moment.GetTime(), LocalStandardTime(2006, 1, 6, 14, 5, 9));
  EXPECT_EQ(moment.ToString(), "2006-01-06/14:05:09");

  EXPECT_TRUE(moment.SetDateTime("2006-1-6/4:5:9"));
  EXPECT_EQ(moment.GetTime(), LocalStandardTime(2006, 1, 6, 4, 5, 9));

  // Out-of-range fields are normalised: month 13 is January of the next year.
  EXPECT_TRUE(moment.SetDateTime("2006-13-01/00:00:00"));
  EXPECT_EQ(moment.GetTime(), LocalStandardTime(2007, 1, 1, 0, 0, 0));
}

TEST(DateTime, RejectsTextsThatDoNotParse) {
  DateTime moment;
  ASSERT_TRUE(moment.SetDateTime("2006-01-06/14:05:09"));
  const std::int32_t kept = moment.GetTime();
  // In turn: no time part, a year that is no number, a date of two fields, nothing at all, and a
  // separator alone.
  for (const char* text : {"2006-01-06", "year-01-06/14:05:09", "2006-01/14:05:09", "", "/"}) {
    EXPECT_FALSE(moment.SetDateTime(text)) << text;
    EXPECT_EQ(moment.GetTime(), kept) << text;
  }
}

TEST(SplitString, DropsEmptyTokens) {
  // Cutting at each slash gives "a", "", "b" and ""; two of the four remain.
  SplitString split("a//b/", '/');
  ASSERT_EQ(split.GetCount(), 2u);
  std::string token;
  ASSERT_TRUE(split.Next(token));
  EXPECT_EQ(token, "a");
  ASSERT_TRUE(split.Next(token));
  EXPECT_EQ(token, "b");
  EXPECT_FALSE(split.Next(token));
  EXPECT_EQ(SplitString("", '/').GetCount(), 0u);
  EXPECT_EQ(SplitString("///", '/').GetCount(), 0u);
  EXPECT_EQ(SplitString("abc", '/').GetCount(), 1u);
}

TEST(LexicalCast, ReadsLeadingNumbersAndReportsFailures) {
  EXPECT_EQ(lexical_cast<int>(std::string(" 42")), 42);
  EXPECT_EQ(lexical_cast<int>(std::string("12abc")), 12);
  EXPECT_EQ(lexical_cast<std::uint16_t>(std::string("730nm")), 730);
  EXPECT_EQ(lexical_cast<std::string>(5000), "5000");
  try {
    lexical_cast<int>(std::string("abc"));
    FAIL();
  } catch (const std::invalid_argument& e) {
    // The source type's name is left unchecked, as compilers spell it differently.
    const std::string message = e.what();
    EXPECT_EQ(message.rfind("lexical_cast(): fail to convert 'abc' from ", 0), 0u) << message;
    EXPECT_NE(message.find(" to int"), std::string::npos) << message;
  }
  // 70000 is above 65535, the largest value of the target type.
  EXPECT_THROW(lexical_cast<std::uint16_t>(std::string("70000")), std::invalid_argument);
}

}  // namespace
