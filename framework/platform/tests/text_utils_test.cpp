#include "framework/platform/text_utils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "framework/core/memory.h"

TEST(TextUtils, CaseAndCopy) {
  char text[] = "abcXyz-9";
  EXPECT_STREQ(QsaToUpperAscii(text), "ABCXYZ-9");
  EXPECT_EQ(QsaToUpperAscii(nullptr), nullptr);
  EXPECT_EQ(QsaCompareStringsIgnoreCase("Hello", "hELLO"), 0);
  EXPECT_LT(QsaCompareStringsIgnoreCase("abc", "ABD"), 0);
  EXPECT_GT(QsaCompareStringsIgnoreCase("abc", "AB"), 0);
  EXPECT_FALSE(QsaEqualStringsIgnoreCase(nullptr, nullptr));

  char overlap[] = "0123456789";
  QsaCopyText(overlap + 2, overlap + 4);  // moves "456789" two places left
  EXPECT_STREQ(overlap, "01456789");
  char replaced[] = "a.b.c";
  char* end = QsaReplaceChar(replaced, '.', '/');
  EXPECT_STREQ(replaced, "a/b/c");
  EXPECT_EQ(end, replaced + 5);

  uint16_t wide[4];
  QsaWidenText("\xE9x", wide);
  EXPECT_EQ(wide[0], 0xE9);
  EXPECT_EQ(wide[2], 0);
  char* copy = QsaDuplicateText("dup");
  EXPECT_STREQ(copy, "dup");
  QsaFreeMemory(copy);
  EXPECT_EQ(QsaDuplicateText(nullptr), nullptr);
}

TEST(TextUtils, RemoveCharsIsBoundedForLongInput) {
  std::string text(5000, 'a');
  for (size_t i = 0; i < text.size(); i += 2) text[i] = '-';
  char small[8];
  EXPECT_EQ(QsaRemoveChars("-", text.c_str(), small, sizeof small), 2500);
  EXPECT_STREQ(small, "aaaaaaa");

  std::string big(text);
  EXPECT_EQ(QsaRemoveChars("-", big.c_str(), &big[0], big.size() + 1), 2500);  // in place
  EXPECT_EQ(std::strlen(big.c_str()), 2500u);
}

TEST(TextUtils, Integers) {
  char buffer[40];
  struct { int32_t value; int radix; const char* text; } cases[] = {
      {255, 16, "ff"}, {-5, 10, "-5"}, {-1, 16, "ffffffff"}, {0, 10, "0"},
      {INT32_MIN, 10, "-2147483648"}, {5, 2, "101"}, {35, 36, "z"}};
  for (auto& c : cases) EXPECT_STREQ(QsaIntegerToString(c.value, buffer, c.radix), c.text);

  uint32_t u = 99;
  EXPECT_TRUE(QsaParseUnsigned(" 42 ", &u, false));
  EXPECT_EQ(u, 42u);
  u = 99;
  EXPECT_FALSE(QsaParseUnsigned("+42", &u, false));
  EXPECT_FALSE(QsaParseUnsigned("", &u, false));
  EXPECT_FALSE(QsaParseUnsigned("4 2", &u, false));
  EXPECT_FALSE(QsaParseUnsigned("12ab", &u, false));
  EXPECT_EQ(u, 99u);  // untouched on failure
  EXPECT_TRUE(QsaParseUnsigned(" \t\r\n", &u, true));
  EXPECT_EQ(u, 0u);

  int32_t i = 5;
  EXPECT_FALSE(QsaParseInteger("-", &i, false));
  EXPECT_FALSE(QsaParseInteger("", &i, false));
  EXPECT_FALSE(QsaParseInteger("+-3", &i, false));
  EXPECT_TRUE(QsaParseInteger("-", &i, true));
  EXPECT_EQ(i, 0);
  EXPECT_TRUE(QsaParseInteger(" -17", &i, false));
  EXPECT_EQ(i, -17);
  EXPECT_TRUE(QsaParseInteger("-2147483648", &i, false));
  EXPECT_EQ(i, INT32_MIN);
}

// Counts and integers out of range fail instead of wrapping.
TEST(TextUtils, ParsedNumbersStayInRange) {
  struct { const char* text; bool unsignedOk; uint32_t unsignedValue; bool signedOk; int32_t signedValue; } cases[] = {
      {"4294967295", true, 4294967295u, false, 0},
      {"4294967296", false, 0, false, 0},
      {"4294967299", false, 0, false, 0},
      {"99999999999", false, 0, false, 0},
      {"000000000000000000001", true, 1, true, 1},
      {"2147483647", true, 2147483647u, true, INT32_MAX},
      {"2147483648", true, 2147483648u, false, 0},
      {"-2147483648", false, 0, true, INT32_MIN},
      {"-2147483649", false, 0, false, 0},
      {"-3", false, 0, true, -3},
  };
  for (const auto& c : cases) {
    uint32_t u = 7;
    int32_t i = 7;
    EXPECT_EQ(QsaParseUnsigned(c.text, &u, false), c.unsignedOk) << c.text;
    EXPECT_EQ(u, c.unsignedOk ? c.unsignedValue : 7u) << c.text;
    EXPECT_EQ(QsaParseInteger(c.text, &i, false), c.signedOk) << c.text;
    EXPECT_EQ(i, c.signedOk ? c.signedValue : 7) << c.text;
  }
}

TEST(TextUtils, NumberLists) {
  double v[3] = {};
  EXPECT_EQ(QsaScanFloats(" 1.5 -2 3e2", 3, v), 0);
  EXPECT_DOUBLE_EQ(v[0], 1.5);
  EXPECT_DOUBLE_EQ(v[1], -2);
  EXPECT_DOUBLE_EQ(v[2], 300);
  EXPECT_EQ(QsaScanFloats("1 2", 3, v), kQsaBadArgument);
  EXPECT_EQ(QsaScanFloats("1 x 2", 3, v), kQsaBadArgument);
  EXPECT_EQ(QsaScanNumbers("7;8", "%f;", 2, v), 0);
  EXPECT_DOUBLE_EQ(v[1], 8);
  EXPECT_EQ(QsaScanFloats("", 0, v), 0);

  char text[64];
  double values[] = {1234567.0, 1000000.0, -2.5};
  QsaFormatNumbers(3, values, nullptr, text, sizeof text);
  EXPECT_STREQ(text, "1.23e+061000000.00  -2.50");
  QsaFormatNumbers(1, values, "%g", text, sizeof text);
  EXPECT_STREQ(text, "1.23457e+06");
  char tiny[6];
  QsaFormatNumbers(3, values, nullptr, tiny, sizeof tiny);
  EXPECT_STREQ(tiny, "1.23e");  // cut, never overrun
}

TEST(TextUtils, TokensAndWords) {
  const char* text = "  \"a b\" c";
  char buffer[16];
  size_t needed = 0;
  const char* p = QsaNextToken(text, buffer, sizeof buffer, &needed);
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(buffer, "a b");
  EXPECT_EQ(needed, 4u);
  p = QsaNextToken(p, buffer, sizeof buffer, &needed);
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(buffer, "c");
  EXPECT_EQ(QsaNextToken(p, buffer, sizeof buffer, &needed), nullptr);

  int count = -1;
  char** tokens = nullptr;
  EXPECT_EQ(QsaSplitTokens("prog \"my file.txt\" /x", &count, &tokens), 0);
  ASSERT_EQ(count, 3);
  EXPECT_STREQ(tokens[1], "my file.txt");
  EXPECT_STREQ(tokens[2], "/x");
  for (int i = 0; i < count; ++i) QsaFreeMemory(tokens[i]);
  QsaFreeMemory(tokens);
  EXPECT_EQ(QsaSplitTokens("\"\" a b", &count, &tokens), 0);
  EXPECT_EQ(count, 0);  // an empty quoted part ends the list at once

  char word[6];
  const char* line = " \tKEYWORD \"two words\"";
  size_t end = QsaGetWord(line, word, sizeof word, false);
  EXPECT_STREQ(word, "KEYWO");  // cut to size - 1, rest skipped
  EXPECT_EQ(end, 9u);
  char quoted[16];
  QsaGetWord(line + end, quoted, sizeof quoted, true);
  EXPECT_STREQ(quoted, "two words");
}

TEST(TextUtils, OnlyPlainFileNames) {
  for (const char* good : {"Studio flash", "tungsten 3200K.txt", "Lampe-\xE4", "CONSOLE", "com0"})
    EXPECT_TRUE(QsaIsPlainFileName(good)) << good;
  for (const char* bad : {"", ".", "..", "..\\escape", "../escape", "sub\\name", "C:name", "a*b", "a?b", "x|y",
                          "name.", "name ", "CON", "nul.txt", "COM1", "lpt9.dat", "tab\there"})
    EXPECT_FALSE(QsaIsPlainFileName(bad)) << bad;
  EXPECT_FALSE(QsaIsPlainFileName(nullptr));
  // The devices' names as the system reads a name: before its first dot
  // or colon, blanks at their end dropped.
  for (const char* device : {"Aux.log", "prn.icc", "PRN", "Prn.", "prn .icc", "Nul  .txt", "con..icc", "com1.tar.gz",
                             "LPT9", "aux:stream", "COM\xC2\xB9.icc", "lpt\xC2\xB3"})
    EXPECT_TRUE(QsaIsDeviceFileName(device)) << device;
  for (const char* name : {"AUXILIARY", "prn_1.icc", "com0.icc", "lpt10", "COM\xC2\xB4", " prn.icc", "printer.prn"})
    EXPECT_FALSE(QsaIsDeviceFileName(name)) << name;
}

// Every name Windows keeps for a device, in capitals, small letters and
// mixed, with every ending the system reads past (extensions, a colon's
// stream, blanks before them, dots and blanks at the end): a device's name
// in each form.  The same forms of a name one character longer or shorter,
// or after a blank, are not.  Under Windows every form that the system
// itself takes for a device is one here; ours beyond the system's are only
// those it may not know (CLOCK$, the superscript ports).
namespace {

std::vector<std::string> KeptDeviceNames() {
  std::vector<std::string> names = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
  for (const char* port : {"COM", "LPT"}) {
    for (char digit = '1'; digit <= '9'; ++digit) names.push_back(std::string(port) + digit);
    for (const char* superscript : {"\xC2\xB9", "\xC2\xB2", "\xC2\xB3"})
      names.push_back(port + std::string(superscript));
  }
  return names;
}

// The name in capitals, in small letters and with only its first letter a
// capital (ASCII letters alone change).
std::vector<std::string> EveryCase(const std::string& name) {
  std::string lower = name, mixed = name;
  for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  for (size_t i = 1; i < mixed.size(); ++i) mixed[i] = lower[i];
  return {name, lower, mixed};
}

constexpr const char* kEndingsReadPast[] = {"",      ".txt",  ".tar.gz", ":stream", ".",      "..",     " ",
                                            "   ",   " .txt", ". ",      ".icc  ",  " .  ",   "\t.txt"};

#ifdef _WIN32
// Whether the system itself takes the name for a device's.
bool SystemKeepsForADevice(const std::string& name) {
  using Check = ULONG(WINAPI*)(const wchar_t*);
  static const auto check = reinterpret_cast<Check>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "RtlIsDosDeviceName_U")));
  wchar_t wide[64] = {};
  MultiByteToWideChar(CP_UTF8, 0, name.c_str(), -1, wide, 64);
  return check && check(wide) != 0;
}
#endif

}  // namespace

TEST(TextUtils, EveryDeviceNameInEveryFormTheSystemReads) {
  for (const std::string& device : KeptDeviceNames()) {
    const bool ascii = device.back() != '\xB9' && device.back() != '\xB2' && device.back() != '\xB3';
    const std::string longer = device + "1", shorter = device.substr(0, ascii ? device.size() - 1 : 3),
                      behind = " " + device;
    for (const std::string& name : EveryCase(device))
      for (const char* ending : kEndingsReadPast) {
        const std::string form = name + ending;
        // A tab is no blank the system drops: "CON\t.txt" is a file's name.
        const bool kept = std::string(ending).find('\t') == std::string::npos;
        EXPECT_EQ(QsaIsDeviceFileName(form.c_str()), kept) << "\"" << form << "\"";
        EXPECT_EQ(QsaIsPlainFileName(form.c_str()), false) << "\"" << form << "\"";
        for (const std::string& other : {longer, shorter, behind})
          EXPECT_FALSE(QsaIsDeviceFileName((other + ending).c_str())) << "\"" << other + ending << "\"";
#ifdef _WIN32
        const bool unknownToSome = device == "CLOCK$" || !ascii;
        if (SystemKeepsForADevice(form)) EXPECT_TRUE(QsaIsDeviceFileName(form.c_str())) << "\"" << form << "\"";
        else if (!unknownToSome) EXPECT_FALSE(kept) << "the system writes \"" << form << "\" as a file";
#endif
      }
  }
}

TEST(TextUtils, ClassificationAndTiffSizes) {
  uint8_t bytes[10] = {'a', 'b', 'c', 'd', 'e', 0, 1, 2, 3, 4};
  EXPECT_FALSE(QsaLooksLikeText(10, bytes));
  bytes[5] = '\n';
  EXPECT_TRUE(QsaLooksLikeText(10, bytes));
  EXPECT_EQ(QsaTiffTypeSize(3), 2);
  EXPECT_EQ(QsaTiffTypeSize(11), 4);
  EXPECT_EQ(QsaTiffTypeSize(12), 8);
  EXPECT_EQ(QsaTiffTypeSize(2), 1);
}

TEST(TextUtils, MacRomanAndIsoLatin1) {
  EXPECT_EQ(static_cast<uint8_t>(QsaConvertCharset("\xA5", kQsaMacToIso)[0]), 0x80);
  EXPECT_EQ(static_cast<uint8_t>(QsaConvertCharset("\x80", kQsaIsoToMac)[0]), 0xA5);
  EXPECT_STREQ(QsaConvertCharset("\x8A" "bc\x01", kQsaMacToIso), "\xE4" "bc\x01");  // a umlaut
  EXPECT_STREQ(QsaConvertCharset("x\xFFy", kQsaMacToIso), "x");  // 0xFF ends the text
  // Every Mac byte whose image is not the ISO byte FF comes back unchanged.
  for (int mac = 0x80; mac < 0xFF; ++mac) {
    char in[2] = {static_cast<char>(mac), 0};
    std::string iso = QsaConvertCharset(in, kQsaMacToIso);
    if (static_cast<uint8_t>(iso[0]) == 0xFF) continue;
    EXPECT_EQ(static_cast<uint8_t>(QsaConvertCharset(iso.c_str(), kQsaIsoToMac)[0]), mac) << mac;
  }
  std::string longText(3000, 'q');
  EXPECT_EQ(std::strlen(QsaConvertCharset(longText.c_str(), kQsaMacToIso)), 2047u);
}
