/*
 * Checks a string class that owns its bytes and carries a serial number beside them. Copies take
 * over the serial, and an edit gives a new one, so equal serials stand for equal text while
 * different ones prove nothing. The later tests convert numbers to text and back, search, cut text
 * into fields and build new strings. Out-of-range input is expected to give 0, -1 or an empty
 * string instead of an error.
 */
#include "framework/platform/kesa_string.h"

#include <gtest/gtest.h>

#include <cstring>

using KesaString::Utilities::String;

TEST(String, StorageAndSerials) {
  String s("1234567890123456789");
  EXPECT_EQ(s.Length(), 19u);
  s += String('x');
  EXPECT_STREQ(s.CStr(), "1234567890123456789x");

  String copy(s);
  EXPECT_EQ(copy.Serial(), s.Serial());
  EXPECT_FALSE(copy != s);
  // Equal serials with different pointers: a later change to one copy cannot reach the bytes of
  // the other.
  EXPECT_NE(copy.CStr(), s.CStr());  // copies never share storage

  int32_t before = s.Serial();
  s += String("");
  EXPECT_EQ(s.Serial(), before);  // appending nothing keeps the serial
  s += String("y");
  EXPECT_NE(s.Serial(), before);

  String lower("abc");
  // This would fail if ToUpper changed lower in place and returned it.
  EXPECT_TRUE(lower.ToUpper() != lower);
  EXPECT_STREQ(lower.ToUpper().CStr(), "ABC");
  String same("abc");
  EXPECT_NE(same.Serial(), lower.Serial());
  EXPECT_FALSE(same != lower);  // different serials fall back to the bytes
  EXPECT_TRUE(same == lower);

  String self("self-append text long enough");
  // Source and target are one object: 28 characters become 56, so the old bytes must stay readable
  // until they are copied behind themselves.
  self += self;
  EXPECT_STREQ(self.CStr(), "self-append text long enoughself-append text long enough");
  self = self;
  EXPECT_EQ(self.Length(), 56u);

  EXPECT_TRUE(String("ab") < String("abc"));
  // 0xE9 is 233 and sorts after 'z' (122); as a signed char it would be -23 and sort before it.
  EXPECT_TRUE(String("z") < String("\xE9"));  // unsigned bytes
  EXPECT_FALSE(String("b") < String("a"));
  EXPECT_EQ(String(static_cast<const char*>(nullptr)).Length(), 0u);
  EXPECT_EQ(String('\0').Length(), 0u);
}

TEST(String, NumbersToText) {
  // The lowest int has no positive counterpart, so its digits cannot come from simply negating it.
  EXPECT_STREQ(String(-2147483647 - 1).CStr(), "-2147483648");
  EXPECT_STREQ(String(4294967295u).CStr(), "4294967295");
  EXPECT_STREQ(String(static_cast<int16_t>(-7)).CStr(), "-7");
  // Rounding may carry into a new digit (999.96 to 1000.0), a value rounded to zero loses its
  // minus sign, and the two largest values switch to exponent form.
  struct { double value; unsigned decimals; const char* text; } cases[] = {
      {12.3, 1, "12.3"},      {0.04, 1, "0.0"},     {-0.04, 0, "0"},  {2.5e17, 1, "2.5E+17"},
      {999.96, 1, "1000.0"},  {0.0, 1, "0.0"},      {-1.25, 2, "-1.25"}, {7.0, 0, "7"},
      {1e16, 0, "1E+16"}};
  for (auto& c : cases) EXPECT_STREQ(String(c.value, c.decimals, '.').CStr(), c.text) << c.value;
  EXPECT_STREQ(String(3.5, 1, ',').CStr(), "3,5");
}

TEST(String, TextToNumbers) {
  EXPECT_EQ(String("-32768").ToInt16(), -32768);
  // One above the int16_t range gives 0, not the wrapped value -32768.
  EXPECT_EQ(String("32768").ToInt16(), 0);
  EXPECT_EQ(String(" +7").ToInt16(), 7);
  EXPECT_EQ(String("\t7").ToInt16(), 7);
  EXPECT_EQ(String("- 7").ToInt16(), -7);
  EXPECT_EQ(String("65535").ToUInt16(), 65535);
  EXPECT_EQ(String("65536").ToUInt16(), 0);
  // Parsing stops at the first character that cannot continue the number, so 2.5e1 is read and xyz
  // ignored.
  EXPECT_DOUBLE_EQ(String(" 2.5e1xyz").ToDouble(), 25.0);
  EXPECT_DOUBLE_EQ(String("abc").ToDouble(), 0.0);

  EXPECT_EQ(QsaParseUnsignedDecimal("4294967296"), 0u);
  EXPECT_EQ(QsaParseUnsignedDecimal("4294967295"), 4294967295u);
  EXPECT_EQ(QsaParseUnsignedDecimal("42abc"), 42u);
  EXPECT_EQ(QsaParseUnsignedDecimal("-1"), 0u);
  char digits[25];
  EXPECT_STREQ(QsaUnsignedToDecimal(0, digits), "0");
  EXPECT_STREQ(QsaUnsignedToDecimal(1234, digits), "1234");
  EXPECT_EQ(QsaIntPower(3, 4), 81);
  // The result is the true power cut to a whole number: 1/2 becomes 0, while (-1) to the -3 is
  // exactly -1.
  EXPECT_EQ(QsaIntPower(2, -1), 0);
  EXPECT_EQ(QsaIntPower(-1, -3), -1);
  EXPECT_EQ(QsaIntPower(0, -2), 0);  // no division by zero
  EXPECT_DOUBLE_EQ(QsaIntPowerToDouble(10, 3), 1000.0);
}

TEST(String, Searching) {
  String s("a,b,c");
  EXPECT_EQ(s.FindChar(',', 0), 1);
  EXPECT_EQ(s.FindChar(',', 2), 3);
  EXPECT_EQ(s.FindChar(',', 99), -1);
  // A start of -1 searches back from the end; a start of 2 leaves out the comma at 3 and finds the
  // one at 1.
  EXPECT_EQ(s.FindLastChar(',', -1), 3);
  EXPECT_EQ(s.FindLastChar(',', 2), 1);
  EXPECT_EQ(String().FindChar('a', 0), -1);
  // An empty text is found right at the start position.
  EXPECT_EQ(String("0123456789").Find(String(""), 5), 5);
  EXPECT_EQ(s.Find(String("b"), 99), -1);
  EXPECT_EQ(s.Find(String("b,c"), 0), 2);
  EXPECT_EQ(s.Find(String("b,c,d"), 0), -1);
}

TEST(String, Fields) {
  // Fields count from 0. A missing field and an empty one both read as "", so CountFields is
  // needed to tell them apart.
  struct { const char* text; uint32_t n; const char* field; } fields[] = {
      {"a,b", 2, ""}, {"a,,c", 1, ""}, {"a,,c", 2, "c"}, {"ab,cd", 0, "ab"}, {"", 0, ""}};
  for (auto& f : fields) EXPECT_STREQ(String(f.text).GetField(f.n, ',').CStr(), f.field);
  // A trailing separator opens one more, empty field, but an empty text has none.
  EXPECT_EQ(String("a,b,").CountFields(','), 3u);
  EXPECT_EQ(String("").CountFields(','), 0u);
  // The number is the index of the last field wanted, not a count: 1 gives two fields, and an
  // index past the end gives "".
  EXPECT_STREQ(String("a,b").GetFirstFields(2, ',').CStr(), "");
  EXPECT_STREQ(String("a,b").GetFirstFields(1, ',').CStr(), "a,b");
  EXPECT_STREQ(String("a,b,c").GetFirstFields(1, ',').CStr(), "a,b");
  EXPECT_STREQ(String("a,b,c").GetFieldsFrom(1, ',').CStr(), "b,c");
  EXPECT_STREQ(String("a,b,c").GetFieldsFrom(3, ',').CStr(), "");
}

TEST(String, Building) {
  String s("hello world");
  // A count of 0 means the rest of the text.
  EXPECT_STREQ(s.Substring(6, 0).CStr(), "world");
  EXPECT_STREQ(s.Substring(0, 5).CStr(), "hello");
  EXPECT_STREQ(s.Substring(6, 99).CStr(), "world");
  EXPECT_STREQ(s.Substring(11, 1).CStr(), "");
  EXPECT_STREQ((String("a") + String("")).CStr(), "a");
  // Joining with an empty string passes on the other operand's serial, as a copy would.
  EXPECT_EQ((String("") + s).Serial(), s.Serial());
  EXPECT_STREQ((String("ab") + String("cd")).CStr(), "abcd");

  // "\r\n" and "\n\r" are each one break, but "\n\n" is two and leaves an empty line.
  EXPECT_STREQ(String("a\rb\nc\r\nd\n\re\r\n\r\nf\n\ng").ReplaceLineBreaks(String("|")).CStr(),
               "a|b|c|d|e||f||g");

  String r("aaa");
  r.ReplaceAll(String("a"), String("aa"));
  EXPECT_STREQ(r.CStr(), "aaaaaa");  // replacements are not scanned again
  // The serial changes even if nothing matched, so a new serial does not prove new bytes.
  int32_t before = r.Serial();
  r.ReplaceAll(String("x"), String("y"));
  EXPECT_NE(r.Serial(), before);
  before = r.Serial();
  r.ReplaceAll(String(""), String("y"));
  EXPECT_NE(r.Serial(), before);
  EXPECT_STREQ(r.CStr(), "aaaaaa");
  String path("C:\\a\\b");
  EXPECT_STREQ(path.ReplaceAll(String("\\"), String("/")).CStr(), "C:/a/b");
}
