#include "outside/virtualmonitor/virtual_card_file.h"
#include "framework/platform/tests/temp_names.h"
#include "outside/virtualmonitor/virtual_clock.h"
#include "outside/virtualmonitor/virtual_panel.h"
#include "outside/virtualmonitor/virtual_settings_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

void SetFile(const char* variable, const char* path) {
#ifdef _WIN32
  _putenv_s(variable, path ? path : "");
#else
  if (path) setenv(variable, path, 1);
  else unsetenv(variable);
#endif
}

void SetCardFile(const char* path) { SetFile("VMONITOR_CARD", path); }

std::vector<uint16_t> TestRamp() {
  std::vector<uint16_t> ramp(768);
  for (int i = 0; i < 768; ++i) ramp[size_t(i)] = uint16_t((i % 256) * 250 + i / 256 * 7);
  ramp[767] = 65535;
  return ramp;
}

// What one program writes, the next one reads, value for value; without a
// named file nothing is read and nothing written.
TEST(VirtualCardFile, RampTravelsFromOneProgramToTheNext) {
  const std::string path = temp_names::UniqueTempPath("virtual_card_ramp.txt");
  std::remove(path.c_str());
  const std::vector<uint16_t> written = TestRamp();
  std::vector<uint16_t> read(768, 1);
  SetCardFile(nullptr);
  WriteSharedCardRamp(written.data());
  EXPECT_FALSE(ReadSharedCardRamp(read.data()));
  SetCardFile(path.c_str());
  EXPECT_FALSE(ReadSharedCardRamp(read.data()));  // no file yet
  EXPECT_EQ(read, std::vector<uint16_t>(768, 1));
  WriteSharedCardRamp(written.data());
  ASSERT_TRUE(ReadSharedCardRamp(read.data()));
  EXPECT_EQ(read, written);
  SetCardFile(nullptr);
  std::remove(path.c_str());
}

// Text that is no whole ramp leaves the ramp as it was.
TEST(VirtualCardFile, BrokenTextChangesNothing) {
  const std::string good = CardRampText(TestRamp().data());
  std::string outOfRange = good;
  outOfRange.replace(outOfRange.find(" 250 "), 5, " 65536 ");
  const std::string broken[] = {"", "vcard-ramp 2\n" + good.substr(13), "other 1\n" + good.substr(13),
                                good.substr(0, good.size() / 2), outOfRange, "vcard-ramp 1\n-1" + good.substr(14)};
  for (const std::string& text : broken) {
    std::vector<uint16_t> ramp(768, 9);
    EXPECT_FALSE(ParseCardRampText(text, ramp.data())) << text.substr(0, 40);
    EXPECT_EQ(ramp, std::vector<uint16_t>(768, 9));
  }
  std::vector<uint16_t> ramp(768);
  EXPECT_TRUE(ParseCardRampText(good, ramp.data()));
  EXPECT_EQ(ramp, TestRamp());
}

// The monitor a program adjusted is the monitor the next program
// measures: the settings travel through the file VMONITOR_SETTINGS names;
// without one nothing is written, a missing file changes nothing.
TEST(VirtualSettingsFile, AdjustedMonitorTravelsToTheNextProgram) {
  const std::string path = temp_names::UniqueTempPath("virtual_monitor_settings.txt");
  std::remove(path.c_str());
  ManualClock clock;
  VirtualMonitor adjusted(&clock), next(&clock);
  ASSERT_TRUE(adjusted.SetVcp(0x10, 35));
  ASSERT_TRUE(adjusted.SetVcp(0x16, 210));
  clock.Advance(60000);
  const VirtualYxy wanted = adjusted.Measure(1, 1, 1);
  const std::string factory = next.KeptSettings();
  ASSERT_GT(std::abs(next.Measure(1, 1, 1).Y - wanted.Y), 1.0);  // the adjustment shows
  SetFile("VMONITOR_SETTINGS", nullptr);
  WriteSharedSettings(adjusted);
  EXPECT_FALSE(RestoreSettingsFrom(VirtualSettingsFile(), &next));
  EXPECT_FALSE(RestoreSettingsFrom(path.c_str(), &next));  // no file yet
  EXPECT_EQ(next.KeptSettings(), factory);
  SetFile("VMONITOR_SETTINGS", path.c_str());
  WriteSharedSettings(adjusted);
  ASSERT_TRUE(RestoreSettingsFrom(VirtualSettingsFile(), &next));
  const VirtualYxy seen = next.Measure(1, 1, 1);
  EXPECT_NEAR(seen.Y, wanted.Y, 1e-9);
  EXPECT_NEAR(seen.x, wanted.x, 1e-12);
  EXPECT_NEAR(seen.y, wanted.y, 1e-12);
  SetFile("VMONITOR_SETTINGS", nullptr);
  std::remove(path.c_str());
}

// Programs that share the monitor end in any order: only one that changed
// the settings writes them back.  One that merely looked at the monitor
// (started before, ended after) leaves what the other set, as does one
// that read the file again; the next program finds the changed monitor.
TEST(VirtualSettingsFile, OnlyAProgramThatChangedTheMonitorWritesItBack) {
  const std::string path = temp_names::UniqueTempPath("virtual_monitor_shared.txt");
  std::remove(path.c_str());
  SetFile("VMONITOR_SETTINGS", path.c_str());
  ManualClock clock;
  VirtualMonitor looker(&clock), adjuster(&clock), reader(&clock), next(&clock);
  const SharedMonitorSettings looking(&looker), adjusting(&adjuster);
  SharedMonitorSettings reading(&reader);
  ASSERT_TRUE(adjuster.SetVcp(0x10, 35));
  ASSERT_TRUE(adjuster.SetVcp(0x16, 210));
  adjusting.WriteIfChanged();
  ASSERT_TRUE(reading.RestoreFrom(path.c_str()));
  looking.WriteIfChanged();
  reading.WriteIfChanged();
  const SharedMonitorSettings starting(&next);
  EXPECT_EQ(next.KeptSettings(), adjuster.KeptSettings());
  EXPECT_NE(next.KeptSettings(), looker.KeptSettings());
  SetFile("VMONITOR_SETTINGS", nullptr);
  std::remove(path.c_str());
}

std::string TextOf(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The monitor stays on while one program after the other reaches it.  The
// first to find no file switches it on and the file tells when (by the wall
// clock), so a program started later, whatever its own clock, finds the
// panel as warm as the first program's monitor is by then; a program that
// changed the settings keeps that moment; a file that tells no moment is a
// monitor on long since; a file the first program cannot read is left as
// it is, and that program's monitor is switched on as it starts.
TEST(VirtualSettingsFile, TheMonitorWarmsUpOnceFromWhenTheFirstProgramSwitchedItOn) {
  const std::string path = temp_names::UniqueTempPath("virtual_monitor_switched_on.txt");
  std::remove(path.c_str());
  SetFile("VMONITOR_SETTINGS", path.c_str());
  VirtualPanel office;
  ASSERT_TRUE(VirtualPanelOfKind("office", &office));
  ManualClock wall, firstClock, warmClock;
  wall.Advance(int64_t(1767225600) * 1000);
  VirtualMonitor first(&firstClock, office), warm(&warmClock, office);
  ASSERT_TRUE(warm.RestoreKeptSettings(warm.KeptSettings()));
  const SharedMonitorSettings firstProgram(&first, wall);
  EXPECT_NE(TextOf(path), "") << "the first program tells when it switched the monitor on";
  const double warmWhite = warm.Measure(1, 1, 1).Y;
  const struct {
    int64_t after;      // ms since the first program switched the monitor on
    bool stillWarming;  // the white still lies clearly below the warm panel's
  } starts[] = {{0, true}, {20000, true}, {45000, true}, {30 * 60000, false}};
  int64_t elapsed = 0;
  for (const auto& start : starts) {
    SCOPED_TRACE(start.after);
    wall.Advance(start.after - elapsed);
    firstClock.Advance(start.after - elapsed);
    elapsed = start.after;
    ManualClock own;
    own.Advance(987654);  // the program's own clock counts from anywhere
    VirtualMonitor next(&own, office);
    const SharedMonitorSettings nextProgram(&next, wall);
    const double white = first.Measure(1, 1, 1).Y;
    EXPECT_NEAR(next.Measure(1, 1, 1).Y, white, white * 1e-12);
    EXPECT_EQ(white < warmWhite * 0.995, start.stillWarming) << white << " of " << warmWhite;
  }
  {
    ManualClock own;
    VirtualMonitor adjuster(&own, office);
    const SharedMonitorSettings adjusting(&adjuster, wall);
    ASSERT_TRUE(adjuster.SetVcp(0x10, 35));
    own.Advance(5000);
    wall.Advance(5000);
    firstClock.Advance(5000);
    adjusting.WriteIfChanged();
  }
  ManualClock own;
  VirtualMonitor next(&own, office);
  const SharedMonitorSettings nextProgram(&next, wall);
  EXPECT_EQ(next.OnForMs(), first.OnForMs()) << "a change of the settings does not switch the monitor on again";
  // Kept settings alone, without the moment.
  std::ofstream(path, std::ios::trunc) << first.KeptSettings();
  VirtualMonitor kept(&own, office);
  const SharedMonitorSettings keptProgram(&kept, wall);
  EXPECT_NEAR(kept.Measure(1, 1, 1).Y, warmWhite, warmWhite * 1e-9);
  std::ofstream(path, std::ios::trunc) << "no monitor's settings\n";
  VirtualMonitor unread(&own, office);
  const SharedMonitorSettings unreadProgram(&unread, wall);
  EXPECT_EQ(TextOf(path), "no monitor's settings\n");
  EXPECT_EQ(unread.OnForMs(), 0);
  SetFile("VMONITOR_SETTINGS", nullptr);
  std::remove(path.c_str());
}

}  // namespace
