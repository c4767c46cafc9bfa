/*
 * Checks an MD5 digest and a pair of hex conversions against known results and round trips. The
 * digest tests compare hexadecimal text, with the third argument choosing lower or upper case. The
 * hex tests turn bytes into text and back, then feed malformed text and check which exception type
 * and message come out.
 */
#include <gtest/gtest.h>

#include <string>

#include "metrics/utilities/exceptions.h"
#include "metrics/utilities/hex_string.h"
#include "metrics/utilities/md5.h"

namespace {

using Norvane::Utilities::Exceptions::InvalidArgumentException;
using Norvane::Utilities::Exceptions::RuntimeException;
using Norvane::Utilities::Tools::HexStringHelper;
using Norvane::Utilities::Tools::MD5;

TEST(MD5, ReproducesTheRfc1321TestSuite) {
  const struct {
    const char* text;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  // One object serves all the cases, so a digest that kept state from the previous call would fail
  // here.
  MD5 md5;
  for (const auto& c : cases) {
    const std::string text = c.text;
    EXPECT_EQ(md5.GetStringDigest(text.data(), text.size(), false), c.digest) << text;
  }
  EXPECT_EQ(md5.GetStringDigest("abc", 3, true), "900150983CD24FB0D6963F7D28E17F72");
}

TEST(MD5, BlockBoundariesAreHandled) {
  // 55, 56 and 64 bytes cross the padding boundaries of the last block.
  MD5 md5;
  // Padding adds one byte and an eight-byte length: 55 + 9 fills a 64-byte block exactly, 56 + 9
  // spills into a second one, and 64 bytes are followed by a block of padding alone.
  EXPECT_EQ(md5.GetStringDigest(std::string(55, 'a').data(), 55, false), "ef1772b6dff9a122358552954ad0df65");
  EXPECT_EQ(md5.GetStringDigest(std::string(56, 'a').data(), 56, false), "3b0c8ac703f828b04c6c197006d17218");
  EXPECT_EQ(md5.GetStringDigest(std::string(64, 'a').data(), 64, false), "014842d480b571495a4a0363793f7367");
}

TEST(HexString, ConvertsBothWays) {
  // The explicit length is needed because the literal starts with a zero byte, where a plain C
  // string would end.
  const std::string bytes("\x00\xff", 2);
  EXPECT_EQ(HexStringHelper::ToHexString(bytes), "00ff");
  EXPECT_EQ(HexStringHelper::StringFromHexString("00ff"), bytes);
  EXPECT_EQ(HexStringHelper::ToHexString(""), "");
  EXPECT_EQ(HexStringHelper::StringFromHexString(""), "");
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  EXPECT_EQ(HexStringHelper::StringFromHexString(HexStringHelper::ToHexString(all)), all);
}

TEST(HexString, OddDigitCountThrows) {
  try {
    HexStringHelper::StringFromHexString("0ff");
    FAIL();
  } catch (const RuntimeException& e) {
    EXPECT_STREQ(e.what(), "Hex String contains odd number of digits!");
    EXPECT_EQ(e.GetTrace().size(), 2u);
  }
}

TEST(HexString, CharactersOtherThanHexDigitsAreRefused) {
  EXPECT_EQ(HexStringHelper::StringFromHexString("aBcD"), std::string("\xab\xcd", 2));
  for (const char* text : {"zz", "0z", "z0", "0x", " 1", "-1", "+f", "1g"}) {
    try {
      // The valid leading pair puts the bad one second, so the message has to quote the failing
      // pair: "00zz" reports 'zz'.
      HexStringHelper::StringFromHexString(std::string("00") + text);
      ADD_FAILURE() << text << " accepted";
    } catch (const InvalidArgumentException& e) {
      EXPECT_EQ(std::string(e.what()),
                std::string("Hex String contains a character that is not a hexadecimal digit: '") + text + "'");
    }
  }
}

}  // namespace
