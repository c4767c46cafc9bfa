/*
 * Checks the conversions between byte texts, UTF-16 and plain ASCII, and the cutting of a text to
 * a byte limit. Valid UTF-8 must survive the way to UTF-16 and back unchanged. Bytes that are not
 * valid UTF-8 are still accepted, one character for each byte, so they return as longer, valid
 * UTF-8.
 */
#include "framework/core/utf8_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Names in several scripts: the compiler's own encoding of the literals is
// the reference (u"" gives UTF-16, "" the source's UTF-8).
struct Name {
  const char* utf8;
  std::u16string utf16;
  // One question mark stands for each character, not each byte: U+1D11E takes four bytes and two
  // UTF-16 units but gives a single "?".
  const char* ascii;
};

const Name kNames[] = {
    {"Monitor 1", u"Monitor 1", "Monitor 1"},
    {"José Müller", u"José Müller", "Jos? M?ller"},
    {"Монитор Ελλάδα", u"Монитор Ελλάδα", "??????? ??????"},
    {"Messung 測定.txt", u"Messung 測定.txt", "Messung ??.txt"},
    {"clef \U0001D11E", u"clef \U0001D11E", "clef ?"},
};

}  // namespace

TEST(Utf8Text, NamesInEveryScriptGoToUtf16AndBack) {
  for (const Name& name : kNames) {
    SCOPED_TRACE(name.utf8);
    EXPECT_EQ(QsaUtf16FromText(name.utf8), name.utf16);
    EXPECT_EQ(QsaTextFromUtf16(name.utf16), name.utf8);
    EXPECT_EQ(QsaAsciiText(name.utf8), name.ascii);
    EXPECT_EQ(QsaIsAsciiText(name.utf8), std::string(name.utf8) == name.ascii);
  }
}

TEST(Utf8Text, BytesOutsideUtf8AreTheirLatin1Characters) {
  struct Case {
    const char* bytes;
    std::u16string utf16;
    const char* ascii;
  } cases[] = {
      {"caf\xE9", u"caf\u00E9", "caf?"},                   // a Latin-1 text
      {"\xC0\xAF", u"\u00C0\u00AF", "??"},                 // an overlong '/'
      {"\xED\xA0\x80", u"\u00ED\u00A0\u0080", "???"},      // a surrogate in UTF-8
      {"\xF4\x90\x80\x80", u"\u00F4\u0090\u0080\u0080", "????"},  // beyond U+10FFFF
      {"\xE6\xB8", u"\u00E6\u00B8", "??"},                 // a character cut short
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ascii);
    EXPECT_EQ(QsaUtf16FromText(c.bytes), c.utf16);
    EXPECT_EQ(QsaAsciiText(c.bytes), c.ascii);
    // The byte E9 alone becomes U+00E9, which is written back as the two bytes C3 A9.
    EXPECT_EQ(QsaUtf8Text(c.bytes), QsaTextFromUtf16(c.utf16));
  }
}

TEST(Utf8Text, UnpairedSurrogatesBecomeTheReplacementCharacter) {
  // Built from numbers because a literal cannot name a lone surrogate.
  EXPECT_EQ(QsaTextFromUtf16(std::u16string{u'a', char16_t(0xD834), u'b'}), "a\uFFFDb");
  EXPECT_EQ(QsaTextFromUtf16(std::u16string{char16_t(0xDD1E)}), "\uFFFD");
}

TEST(Utf8Text, PrefixesEndBetweenCharacters) {
  const std::string text = "a測定";  // 1 + 3 + 3 bytes
  struct Case {
    // A limit of 6 falls inside the second three-byte character, so the prefix ends at 4.
    size_t limit, length;
  } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 4}, {6, 4}, {7, 7}, {20, 7}};
  for (const Case& c : cases) EXPECT_EQ(QsaTextPrefixLength(text, c.limit), c.length) << c.limit;
}
