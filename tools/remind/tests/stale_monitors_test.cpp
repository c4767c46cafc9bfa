// The screen scan and the list text of the reminder.
#include "tools/remind/stale_monitors.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/core/string_tables.h"
#include "tools/remind/reminder_list.h"
#include "tools/remind/tests/reminder_profiles.h"

namespace {

constexpr double kDay = 86400;

class Scan : public testing::Test {
 protected:
  void SetUp() override {
    // Taken once, so that the dates written into the profiles and the scan are measured from the
    // same moment.
    QsaGetCurrentDateTime(&now);
    gReminderRecords = QsaNewPropertyTree();
    sources.screenNumber = ScreenNumberOf;
    sources.readRecords = CopyReminderRecords;
    sources.profilePath = ScreenProfilePath;
  }
  void TearDown() override { QsaDisposePropertyTree(gReminderRecords, true); }
  std::vector<ReminderEntry> Collect(std::vector<std::string> screenPaths) {
    gScreenProfilePaths = std::move(screenPaths);
    // ScreenProfilePath indexes the list without a bounds check, so the screen count has to be the
    // list's size.
    sources.screenCount = int32_t(gScreenProfilePaths.size());
    std::vector<ReminderEntry> entries;
    CollectStaleMonitors(sources, now, &entries);
    return entries;
  }
  QsaDateTime now{};
  ReminderSources sources;
};

TEST_F(Scan, ProfilesAreListedWhenMissingForeignOrOutsideTheirAge) {
  const std::string missing = ReminderTempPath("vxnudge_missing.icc");
  // A file left by an earlier run would be opened and change the result.
  std::remove(missing.c_str());
  // Each row gives the path, the allowed days, the verdict and the three flags. The foreign
  // profile has tooOld 0 because its date is never compared, and the one dated three days ahead is
  // listed because the distance from now counts in both directions.
  const struct {
    std::string path;
    int32_t days;
    bool listed;
    int32_t opened, madeBySystem, tooOld;
  } cases[] = {
      {"", 1, true, 0, 0, 0},
      {missing, 1, true, 0, 0, 0},
      {WriteDatedProfile("vxnudge_foreign.icc", "lcms", now, 3600), 1, true, 1, 0, 0},
      {WriteDatedProfile("vxnudge_fresh.icc", "KESA", now, 3600), 1, false, 1, 1, 0},
      {WriteDatedProfile("vxnudge_old.icc", "KESA", now, 3 * kDay), 1, true, 1, 1, 1},
      {WriteDatedProfile("vxnudge_allowed.icc", "KESA", now, 3 * kDay), 5, false, 1, 1, 0},
      {WriteDatedProfile("vxnudge_future.icc", "KESA", now, -3 * kDay), 1, true, 1, 1, 1},
  };
  for (const auto& c : cases) {
    // Has to be new for each row, since flags set by an earlier profile would otherwise remain.
    ReminderEntry entry;
    EXPECT_EQ(CheckReminderProfile(c.path.c_str(), c.days, now, &entry), c.listed) << c.path;
    EXPECT_EQ(entry.opened, c.opened) << c.path;
    EXPECT_EQ(entry.madeBySystem, c.madeBySystem) << c.path;
    EXPECT_EQ(entry.tooOld, c.tooOld) << c.path;
    // The path is recorded whatever the verdict, also for a profile that is not listed.
    EXPECT_EQ(entry.path, c.path);
  }
}

// Screen 0 has no profile, screen 1 an old one and the default age of one
// day, screen 2 an old one but its reminder off, screen 3 a fresh one.  The
// age is the profile's own: the record's calibration date, unknown ("-/-")
// or today, counts for nothing.
TEST_F(Scan, SwitchedOnScreensWithStaleProfilesInScreenOrder) {
  const std::string old = WriteDatedProfile("vxnudge_two_days.icc", "KESA", now, 2 * kDay);
  // The generous 30 days do not help screen 0: without a profile there is no age to compare.
  AddReminderRecord(gReminderRecords, 0, true, 30);
  // Days of 0 leave the age property out, so the scan falls back to 1 day and the two-day-old
  // profile is over it.
  AddReminderRecord(gReminderRecords, 1, true, 0);
  AddReminderRecord(gReminderRecords, 2, false, 0);
  AddReminderRecord(gReminderRecords, 3, true, 0);
  char today[32];
  std::snprintf(today, sizeof today, "%d/%d/%d", now.month, now.day, now.year);
  QsaSetStringProperty(QsaGetSubTree(gReminderRecords, "MonitorID1"), "Date", today);
  QsaSetStringProperty(QsaGetSubTree(gReminderRecords, "MonitorID3"), "Date", "-/-");
  const std::vector<ReminderEntry> entries =
      Collect({"", old, old, WriteDatedProfile("vxnudge_now.icc", "KESA", now, 60)});
  // Ends the test on a wrong count, because the lines below index both entries.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_STREQ(entries[0].label.CStr(), "(1)");
  EXPECT_EQ(entries[0].opened, 0);
  EXPECT_STREQ(entries[1].label.CStr(), "(2)");
  EXPECT_EQ(entries[1].tooOld, 1);
  EXPECT_EQ(entries[1].path, old);
}

TEST_F(Scan, NoRecordSwitchedOnListsNothing) {
  AddReminderRecord(gReminderRecords, 0, false, 5);
  // Both screens would be listed for their empty paths if their reminders were on; screen 0 is
  // switched off and screen 1 has no record.
  EXPECT_TRUE(Collect({"", ""}).empty());
  // With one of its functions missing the scan returns before it looks at any screen.
  sources.profilePath = nullptr;
  EXPECT_TRUE(Collect({""}).empty());
}

TEST(ReminderList, OneLinePerEntryWithItsReason) {
  // The texts are fetched by number from the loaded tables, and the expected lines are the English
  // ones.
  QsaLoadStrings("English");
  std::vector<ReminderEntry> entries(3);
  const char* labels[] = {"(1)", "(2)", "(3)"};
  for (int n = 0; n < 3; ++n) entries[n].label = labels[n];
  entries[1].opened = 1;
  // Entry 0 keeps all flags at 0, entry 1 is only opened, and this one has all three set, so each
  // reason string appears once.
  entries[2].opened = entries[2].madeBySystem = entries[2].tooOld = 1;
  EXPECT_EQ(BuildReminderList(entries),
            "Screen (1): no display profile could be opened.\r\n"
            "Screen (2): the display profile was not made by Orvix Pilot.\r\n"
            "Screen (3): the display profile is due for renewal.\r\n");
}

// Many screens never overrun the list's buffer: only whole lines are kept.
TEST(ReminderList, ManyScreensStopAtTheLastWholeLine) {
  QsaLoadStrings("English");
  std::vector<ReminderEntry> entries(200);
  for (size_t n = 0; n < entries.size(); ++n) entries[n].label = ("(" + std::to_string(n + 1) + ")").c_str();
  const std::string list = BuildReminderList(entries);
  EXPECT_LT(list.size(), kReminderListSize);
  // The first nine lines have 49 characters and the next ones 50, so 20 lines give 441 + 550 =
  // 991; one more would make 1041, beyond the 1023 allowed. As a line here is shorter than 60, a
  // list that stopped too early would fail.
  EXPECT_GT(list.size(), kReminderListSize - 60);
  EXPECT_EQ(list.substr(list.size() - 2), "\r\n");
  EXPECT_EQ(list.find("Screen (1):"), 0u);
  // Not even the first line of 49 characters fits, and no part of it is taken.
  EXPECT_TRUE(BuildReminderList(entries, 10).empty());
}

}  // namespace
