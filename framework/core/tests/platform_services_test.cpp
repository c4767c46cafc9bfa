/*
 * Pins down the small services that hide platform differences: error statuses, byte order, path
 * and line texts, and dates. The error tests plant a system error code and then read it back as a
 * status, so nothing that could change the code may run in between.
 */
#include "framework/core/platform_services.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#ifdef _WIN32
#include <windows.h>
#endif

namespace {
void SetLastSystemError(int e) {
#ifdef _WIN32
  SetLastError(static_cast<DWORD>(e));
#else
  errno = e;
#endif
}
}  // namespace

TEST(PlatformServices, LastErrorRule) {
  EXPECT_EQ(QsaLastErrorStatus(true), 0);
  SetLastSystemError(2);
  // A failure gives the negated system code. Code 0 says nothing about the cause and becomes
  // 21001; 32766 is still negated, while 32767 on Windows becomes 21001 as well.
  EXPECT_EQ(QsaLastErrorStatus(false), -2);
  SetLastSystemError(0);
  EXPECT_EQ(QsaLastErrorStatus(false), 21001);
  SetLastSystemError(32766);
  EXPECT_EQ(QsaLastErrorStatus(false), -32766);
#ifdef _WIN32
  SetLastSystemError(32767);
  EXPECT_EQ(QsaLastErrorStatus(false), 21001);
#endif
}

TEST(PlatformServices, ByteSwaps) {
  EXPECT_EQ(QsaSwap32If(0x11223344u, 1), 0x44332211u);
  EXPECT_EQ(QsaSwap32If(0x11223344u, 0), 0x11223344u);
  EXPECT_EQ(QsaSwap16If(0x1122, 1), 0x2211);
  EXPECT_EQ(QsaSwap16If(0x1122, 0), 0x1122);
  unsigned char b[4] = {1, 2, 3, 4};
  QsaSwap32InPlace(b);
  EXPECT_EQ(std::memcmp(b, "\x04\x03\x02\x01", 4), 0);
  // Works on the bytes left by the swap above and touches only the first two: 4 3 2 1 becomes 3 4
  // 2 1.
  QsaSwap16InPlace(b);
  EXPECT_EQ(std::memcmp(b, "\x03\x04\x02\x01", 4), 0);
  EXPECT_TRUE(QsaIsLittleEndianHost());  // both trees are x86-64
}

TEST(PlatformServices, PlatformTexts) {
#ifdef _WIN32
  EXPECT_EQ(QsaGetOSKind(), 0x20001u);
  EXPECT_STREQ(QsaGetNewline(), "\r\n");
  EXPECT_STREQ(QsaGetPathSeparator(), "\\");
#else
  EXPECT_STREQ(QsaGetNewline(), "\n");
  EXPECT_STREQ(QsaGetPathSeparator(), "/");
#endif
}

TEST(PlatformServices, DateArithmetic) {
  QsaDateTime a, b;
  QsaSetDateTime(&a, 2006, 1, 2, 0, 0, 0);
  QsaSetDateTime(&b, 2006, 1, 1, 23, 59, 0);
  // The result is the first date minus the second, in seconds, here across midnight.
  EXPECT_DOUBLE_EQ(QsaDiffDateTime(&a, &b), 60.0);
  EXPECT_DOUBLE_EQ(QsaDiffDateTime(&a, nullptr), 0.0);
  EXPECT_EQ(QsaSetDateTime(nullptr, 1, 1, 1, 1, 1, 1), nullptr);
  // Fields out of range are normalised: 32 January is 1 February.
  QsaSetDateTime(&a, 2006, 1, 32, 0, 0, 0);
  QsaSetDateTime(&b, 2006, 2, 1, 0, 0, 0);
  EXPECT_DOUBLE_EQ(QsaDiffDateTime(&a, &b), 0.0);

  QsaDateTime now{};
  QsaGetCurrentDateTime(&now);
  EXPECT_GE(now.year, 2024);
  char text[256];
  // The number 15 can be neither a month nor part of 2006, so finding it shows the day is in the
  // text whatever order the format uses.
  QsaSetDateTime(&a, 2006, 7, 15, 0, 0, 0);
  QsaFormatDate(&a, text);
  EXPECT_NE(std::strstr(text, "15"), nullptr) << text;
}
