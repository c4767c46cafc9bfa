/*
 * Checks the tags that carry text: plain 'text', the version 2 'desc' and the version 4 'mluc'.
 * Callers hand over and receive 8-bit strings, while the tags may hold ASCII, Latin-1 or UTF-16BE,
 * so most tests write a string, compare the stored bytes and read it back as UTF-8. Some tests
 * then overwrite single fields with QsaICCWriteTagBytes to get contents the setters would not
 * produce. The last ones pass a settings tree through a text tag and print signatures.
 */
#include "colorlib/icc/tag_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "colorlib/icc/profile_file.h"
#include "colorlib/icc/tests/profile_files.h"
#include "framework/core/property_tree.h"

namespace {

using TextTags = NewProfileTest;

}  // namespace

TEST_F(TextTags, Version2DescriptionLayout) {
  ASSERT_EQ(QsaICCSetDescription(p, "Monitor"), 0);
  std::vector<uint8_t> d = StoredTag(p, QsaFourCC("desc"));
  // 12 bytes up to the ASCII text, 8 of text with its terminator, 8 for language and Unicode
  // count, 3 for ScriptCode code and count, and its fixed 67-byte field.
  ASSERT_EQ(d.size(), 98u);
  std::vector<uint8_t> expected = {'d', 'e', 's', 'c', 0, 0, 0, 0, 0, 0, 0, 8};
  for (char c : std::string("Monitor")) expected.push_back(uint8_t(c));
  // The eleven zeros are the ASCII terminator, the language (4), the Unicode count (4) and the
  // ScriptCode code (2). The 8 is the ScriptCode count.
  expected.insert(expected.end(), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8});
  for (char c : std::string("Monitor")) expected.push_back(uint8_t(c));
  expected.resize(98, 0);
  EXPECT_EQ(d, expected);
  // QsaICCGetDescription is given no size and can fill 253 characters and a terminator, so its
  // buffer needs 254 bytes.
  char text[254];
  EXPECT_EQ(QsaICCGetDescription(p, text), 0);
  EXPECT_STREQ(text, "Monitor");
}

TEST_F(TextTags, Version2DescriptionBeyondAsciiFillsTheUnicodePart) {
  ASSERT_EQ(QsaICCSetDescription(p, "J\xC3\xB3\xF0\x9D\x84\x9E"), 0);  // "Jó" and U+1D11E
  // The last character lies above U+FFFF and takes the surrogate pair D834 DD1E, so the Unicode
  // count is 1 + 1 + 2 and the terminator, 5.
  std::vector<uint8_t> d = StoredTag(p, QsaFourCC("desc"));
  // ASCII count 4 and "J??"; language 0, Unicode count 5 and the UTF-16BE
  // text with its terminator; ScriptCode 0, count 4, "J??", zeros to 67 bytes.
  std::vector<uint8_t> expected = {'d', 'e', 's', 'c', 0, 0, 0, 0, 0, 0, 0, 4, 'J', '?', '?', 0,
                                   0,   0,   0,   0,   0, 0, 0, 5, 0, 'J', 0, 0xF3, 0xD8, 0x34, 0xDD, 0x1E, 0, 0,
                                   0,   0,   4,   'J', '?', '?', 0};
  expected.resize(12 + 4 + 8 + 10 + 3 + 67, 0);
  EXPECT_EQ(d, expected);
  char text[254];
  EXPECT_EQ(QsaICCGetDescription(p, text), 0);
  // The ASCII part only has question marks for the two characters, so the text must come from the
  // Unicode part.
  EXPECT_STREQ(text, "J\xC3\xB3\xF0\x9D\x84\x9E");
  // A buffer too short for the last character ends before it.
  EXPECT_EQ(QsaICCGetTextTag(p, QsaFourCC("desc"), text, 6), 0);
  // J and the two-byte letter use 3 bytes. The next character needs 4 more and the terminator 1,
  // which makes 8 and not 6. Cutting inside it would leave invalid UTF-8.
  EXPECT_STREQ(text, "J\xC3\xB3");
}

TEST_F(TextTags, Version4DescriptionIsMluc) {
  // The header version picks the type that QsaICCSetDescription writes, so it has to be set before
  // the call.
  p->header.version = 0x04000000;
  ASSERT_EQ(QsaICCSetDescription(p, "Monitor"), 0);
  std::vector<uint8_t> d = StoredTag(p, QsaFourCC("desc"));
  ASSERT_EQ(d.size(), 42u);
  // Reserved word, one record of 12 bytes: 'en'/'UK', 14 bytes of text at 28,
  // then "Monitor" in UTF-16BE without a terminator.
  std::vector<uint8_t> expected = {'m', 'l', 'u', 'c', 0, 0, 0, 0,  0, 0, 0, 1,  0, 0, 0, 12,
                                   'e', 'n', 'U', 'K', 0, 0, 0, 14, 0, 0, 0, 28};
  for (char c : std::string("Monitor")) expected.insert(expected.end(), {0, uint8_t(c)});
  EXPECT_EQ(d, expected);
  char text[254];
  EXPECT_EQ(QsaICCGetDescription(p, text), 0);
  EXPECT_STREQ(text, "Monitor");
}

TEST_F(TextTags, MlucHoldsUtf16AndReadsBackAsUtf8) {
  // A final E9 byte would open a three-byte UTF-8 sequence that does not follow, so that text is
  // taken as Latin-1. Both spellings of the word thus store the same UTF-16 units.
  struct Case {
    const char* written;
    std::vector<uint8_t> stored;  // UTF-16BE
    const char* read;
  } cases[] = {
      {"caf\xE9", {0, 'c', 0, 'a', 0, 'f', 0x00, 0xE9}, "caf\xC3\xA9"},  // a Latin-1 byte
      {"caf\xC3\xA9", {0, 'c', 0, 'a', 0, 'f', 0x00, 0xE9}, "caf\xC3\xA9"},
      {"\xE6\xB8\xAC\xE5\xAE\x9A", {0x6E, 0x2C, 0x5B, 0x9A}, "\xE6\xB8\xAC\xE5\xAE\x9A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.read);
    ASSERT_EQ(QsaICCSetMlucText(p, QsaFourCC("cprt"), c.written), 0);
    std::vector<uint8_t> d = StoredTag(p, QsaFourCC("cprt"));
    // The text follows 16 bytes of header and one 12-byte record.
    EXPECT_EQ(std::vector<uint8_t>(d.begin() + 28, d.end()), c.stored);
    char text[16];
    EXPECT_EQ(QsaICCGetTextTag(p, QsaFourCC("cprt"), text, sizeof text), 0);
    EXPECT_STREQ(text, c.read);
  }
}

// Other programs' profiles with Latin-1 letters in their 8-bit texts.
TEST_F(TextTags, Latin1LettersOfEightBitTextsReadAsUtf8) {
  ASSERT_EQ(QsaICCSetTextTag(p, QsaFourCC("cprt"), "\xA9 2009 M\xFCller"), 0);
  char text[64];
  EXPECT_EQ(QsaICCGetTextTag(p, QsaFourCC("cprt"), text, sizeof text), 0);
  EXPECT_STREQ(text, "\xC2\xA9 2009 M\xC3\xBCller");
  ASSERT_EQ(QsaICCSetTextTag(p, QsaFourCC("cprt"), "\xC2\xA9 2009 M\xC3\xBCller"), 0);  // UTF-8 stays
  EXPECT_EQ(QsaICCGetTextTag(p, QsaFourCC("cprt"), text, sizeof text), 0);
  EXPECT_STREQ(text, "\xC2\xA9 2009 M\xC3\xBCller");
  // A version 2 'desc' tag whose ASCII part holds "Bl\xE4" (Latin-1).
  ASSERT_EQ(QsaICCSetDescription(p, "Bla"), 0);
  const uint8_t a = 0xE4;
  // Offset 14 is the third letter, after the 12 bytes of header and count. The Unicode part is
  // empty here, so the reader falls back to the ASCII part.
  ASSERT_EQ(QsaICCWriteTagBytes(p, QsaFourCC("desc"), 14, 1, &a), 0);
  EXPECT_EQ(QsaICCGetDescription(p, text), 0);
  EXPECT_STREQ(text, "Bl\xC3\xA4");
}

TEST_F(TextTags, TextTagAndTruncation) {
  ASSERT_EQ(QsaICCSetTextTag(p, QsaFourCC("cprt"), "No copyright"), 0);
  EXPECT_EQ(QsaICCGetTagSize(p, QsaFourCC("cprt")), 9u + 12u);
  char small[5];
  // Cutting a text short still returns 0, so callers cannot detect it from the status.
  EXPECT_EQ(QsaICCGetTextTag(p, QsaFourCC("cprt"), small, sizeof small), 0);
  EXPECT_STREQ(small, "No c");

  std::string longText(300, 'x');
  // Index 252 is the last character that fits in 254 bytes with the terminator. The marker shows
  // that none is lost before it.
  longText[252] = 'y';
  ASSERT_EQ(QsaICCSetDescription(p, longText.c_str()), 0);
  char text[254];
  EXPECT_EQ(QsaICCGetDescription(p, text), 0);
  EXPECT_EQ(std::strlen(text), 253u);
  EXPECT_EQ(text[252], 'y');
  // The ScriptCode copy of a long description stays inside the tag.
  std::vector<uint8_t> d = StoredTag(p, QsaFourCC("desc"));
  EXPECT_EQ(d.size(), 91u + 300u);
  // The count byte follows 4 bytes of language, 4 of Unicode count and 2 of code. It holds the
  // field's 67, as 301 would not fit in a byte.
  EXPECT_EQ(d[12 + 301 + 10], 67);
  EXPECT_EQ(d.back(), 0);

  EXPECT_EQ(QsaICCGetTextTag(p, QsaFourCC("none"), text, sizeof text), kQsaTagMissing);
  // The buffer is emptied on a missing tag, so it can be used without looking at the status.
  EXPECT_STREQ(text, "");
  EXPECT_EQ(QsaICCSetTextTag(p, QsaFourCC("cprt"), nullptr), kQsaMissingData);
  EXPECT_EQ(QsaICCSetTextTag(nullptr, QsaFourCC("cprt"), "x"), kQsaMissingData);
}

TEST_F(TextTags, MlucRecordOutsideTheTagGivesNoText) {
  ASSERT_EQ(QsaICCSetMlucText(p, QsaFourCC("cprt"), "abc"), 0);
  EXPECT_EQ(QsaICCGetTagSize(p, QsaFourCC("cprt")), 34u);
  const uint32_t offset = 30;  // the text would end past the tag
  // Offset 24 is the record's text position. With 6 bytes of text from 30 the end would be 36, but
  // the tag has 34.
  ASSERT_EQ(QsaICCWriteTagBytes(p, QsaFourCC("cprt"), 24, 4, &offset), 0);
  char text[16] = "junk";
  EXPECT_EQ(QsaICCGetTextTag(p, QsaFourCC("cprt"), text, sizeof text), 0);
  EXPECT_STREQ(text, "");
}

TEST_F(TextTags, UnterminatedTextEndsAtTheTagEnd) {
  ASSERT_EQ(QsaICCSetTextTag(p, QsaFourCC("cprt"), "abc"), 0);
  const char last = 'd';  // overwrite the terminator
  // The letters occupy bytes 8 to 10 and the terminator byte 11, the tag's last. The reader has to
  // stop there and add its own terminator.
  ASSERT_EQ(QsaICCWriteTagBytes(p, QsaFourCC("cprt"), 11, 1, &last), 0);
  char text[16];
  EXPECT_EQ(QsaICCGetTextTag(p, QsaFourCC("cprt"), text, sizeof text), 0);
  EXPECT_STREQ(text, "abcd");
}

TEST_F(TextTags, SettingsTreeRoundTripsThroughAText) {
  QsaPropertyTree* tree = QsaNewPropertyTree();
  ASSERT_NE(tree, nullptr);
  ASSERT_EQ(QsaSetStringProperty(tree, "Name", "Display 1"), 0);
  ASSERT_EQ(QsaSetIntegerProperty(tree, "Gamma", 22), 0);
  ASSERT_EQ(QsaICCSetTextTagFromSettings(tree, p, QsaFourCC("Pmtr")), 0);
  // Starting from an empty tree ensures that the values checked below come out of the tag.
  QsaPropertyTree* copy = QsaNewPropertyTree();
  ASSERT_EQ(QsaICCGetSettingsFromTextTag(copy, p, QsaFourCC("Pmtr")), 0);
  EXPECT_STREQ(QsaGetStringProperty(copy, "Name", ""), "Display 1");
  EXPECT_EQ(QsaGetIntegerProperty(copy, "Gamma", 0), 22);
  ASSERT_EQ(QsaICCSetMlucText(p, QsaFourCC("Pmtr"), "Name = 1"), 0);
  EXPECT_EQ(QsaICCGetSettingsFromTextTag(copy, p, QsaFourCC("Pmtr")), kQsaCancelled);
  QsaDisposePropertyTree(tree, true);
  QsaDisposePropertyTree(copy, true);
}

TEST(Signatures, TextForm) {
  char text[5];
  // The blank that pads a short signature is dropped. The buffer needs room for four characters
  // and a terminator.
  EXPECT_STREQ(QsaICCSignatureToString(QsaFourCC("Lab "), text), "Lab");
  EXPECT_STREQ(QsaICCSignatureToString(QsaFourCC("desc"), text), "desc");
}
