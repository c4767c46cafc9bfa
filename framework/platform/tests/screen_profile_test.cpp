// A screen's profile is the system's answer for a device context of it;
// a screen outside the list or a short buffer gives a failure and leaves
// the buffer as it was.
#include <gtest/gtest.h>

#include <string>

#include "framework/platform/screen_profile_win32.h"

TEST(ScreenProfile, FirstScreenAnswersAsTheDesktop) {
  char desktop[1024] = {}, first[1024] = {};
  const QsaStatus desktopStatus = QsaGetDesktopProfile(desktop, sizeof desktop);
  EXPECT_EQ(QsaGetScreenProfile(0, first, sizeof first), desktopStatus);
  EXPECT_STREQ(first, desktop);
}

TEST(ScreenProfile, FailuresLeaveThePathAlone) {
  char path[1024] = "kept";
  EXPECT_EQ(QsaGetScreenProfile(-1, path, sizeof path), kQsaOleFailed);
  EXPECT_EQ(QsaGetScreenProfile(999, path, sizeof path), kQsaOleFailed);
  char desktop[1024] = {};
  if (QsaGetDesktopProfile(desktop, sizeof desktop) == kQsaOk) {
    const uint32_t tooShort = uint32_t(std::string(desktop).size());
    EXPECT_NE(QsaGetDesktopProfile(path, tooShort), kQsaOk);
  }
  EXPECT_STREQ(path, "kept");
}
