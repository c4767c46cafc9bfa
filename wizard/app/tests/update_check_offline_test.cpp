// Help > Check for Updates in Vxpilot started as a process on a machine
// that cannot reach the update server (the test session has no network):
// the box says what happened and what to do, in the program's words, and
// the program goes on.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "wizard/core/tests/vxpilot_driver_win32.h"

namespace {

constexpr WPARAM kCheckForUpdates = 30102;  // Help, item 2

TEST(VxpilotUpdateCheck, OfflineTheBoxSaysTheServerWasNotReachedAndWhatToDo) {
  vxpilot_driver::Driver driver("update check offline", 300);
  ASSERT_TRUE(driver.Start()) << driver.Failure();
  PostMessageA(driver.Frame(), WM_COMMAND, kCheckForUpdates, 0);
  ASSERT_TRUE(driver.WaitFor([&] { return !driver.BoxTexts().empty(); }, 120, "the update check's answer"))
      << driver.Failure();
  const std::string text = driver.BoxTexts().front();
  EXPECT_EQ(text.find("Unknown error"), std::string::npos) << text;
  EXPECT_NE(text.find("could not reach the update server"), std::string::npos) << text;
  EXPECT_NE(text.find("Check the internet connection"), std::string::npos) << text;
  EXPECT_TRUE(driver.Quit()) << driver.Failure();
  EXPECT_EQ(driver.BoxTexts().size(), 1u) << "one box for the failed check";
}

}  // namespace
