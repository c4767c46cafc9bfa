// Proposed profile names with the day's counter, and the status of a
// screen's profile: readable, made by this suite, outdated.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "framework/core/main_object.h"
#include "framework/core/property_tree.h"
#include "wizard/core/tests/loaded_main_object.h"
#include "wizard/core/tests/profile_files_support.h"
#include "wizard/core/vx_monitor_profile_status.h"
#include "wizard/core/vx_profile_namer.h"

namespace fs = std::filesystem;

namespace {

// The size test comes first because text.size() - end.size() is unsigned and would wrap for a text
// shorter than the ending.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

TEST(ProfileNamer, ProposalsKeepTheirNumberUntilSavedAndRestartEachDay) {
  LoadedMainObject main;
  // Without a stored counter the first proposal must be number 1, whatever an earlier test or run
  // left in the preferences.
  QsaRemoveProperty(main.Preferences(), "Printer.icc");
  char today[101];
  TVxProfileNamer::TodayText(today, sizeof today);
  // The day's text becomes part of a file name, so it must hold none of the characters Windows
  // refuses there.
  for (const char* c = today; *c; ++c) EXPECT_EQ(std::strchr("\"*/:<>?\\|", *c), nullptr) << today;
  TVxProfileNamer namer;
  namer.Clear();
  const std::string first = namer.MakeName("Printer", "icc");
  EXPECT_EQ(first, "Printer_" + std::string(today) + "_1.icc");
  EXPECT_EQ(namer.MakeName("Printer", "icc"), first);  // not saved: the same number
  namer.Commit();
  EXPECT_TRUE(EndsWith(namer.MakeName("Printer", "icc"), "_2.icc"));
  EXPECT_STREQ(namer.preferenceKey, "Printer.icc");
  // The value follows the latest proposal, number 2, although only number 1 has been committed.
  EXPECT_EQ(std::string(namer.preferenceValue), std::string(today) + "_2");

  struct Case {
    const char* stored;
    int32_t number;
  };
  // Only a stored value of exactly the given day and a number counts on: "12-12-26_4" gives 4 + 1
  // = 5. Another day, extra text after the day or a missing number starts again at 1.
  for (const Case& c : {Case{"01-02-03_7", 1}, Case{"12-12-26_4", 5}, Case{"12-12-26x_4", 1}, Case{"12-12-26", 1}}) {
    QsaSetStringProperty(main.Preferences(), "Camera", c.stored);
    EXPECT_EQ(namer.NextNumber("Camera", "", "12-12-26"), c.number) << c.stored;
    EXPECT_STREQ(namer.preferenceKey, "Camera");
  }
}

TEST(MonitorProfileStatus, MadeByUsDescriptionAndAgeInBothDirections) {
#ifndef _WIN32
  TVxMonitorProfileStatus status(30);  // the current screen: the native tree has no profile
  EXPECT_EQ(status.readable, 0);
  EXPECT_TRUE(status.IsUpToDate());
#endif

  struct Case {
    uint32_t creator;
    int years;
    int32_t madeByUs, outdated;
  };
  // The creator decides madeByUs alone, and a shift of one year either way is enough for outdated.
  for (const Case& c : {Case{0x4B455341, 0, 1, 0}, Case{0x6C636D73, 0, 0, 0}, Case{0x4B455341, 1, 1, 1},
                        Case{0x4B455341, -1, 1, 1}}) {
    SCOPED_TRACE(c.years);
    const std::string path = (fs::temp_directory_path() / "wizard_status.icc").string();
    // Each case overwrites the same temporary file, so it has to be written before CheckFile reads
    // it.
    wizard_test::WriteDisplayProfile(path, "Test display", c.creator, c.years);
    TVxMonitorProfileStatus checked(30);
    checked.CheckFile(path.c_str());
    EXPECT_EQ(checked.readable, 1);
    EXPECT_EQ(checked.madeByUs, c.madeByUs);
    EXPECT_EQ(checked.outdated, c.outdated);
    EXPECT_STREQ(checked.GetDescription(), "Test display");
  }
  TVxMonitorProfileStatus unreadable(30);
  // This source file stands in for a file that exists but is no profile.
  unreadable.CheckFile(__FILE__);
  EXPECT_EQ(unreadable.readable, 0);
}
