// Whole runs of the calibration library on the virtual monitors, without a
// host (give_back_bench.h).  Cheap enough to cross every starting state of
// a monitor with the ways a run is left before its profile is kept, and
// every reading of a run with a sensor that saturates at it.
#include "monitorcontrol/precal/tests/give_back_bench.h"

namespace give_back_run {

constexpr int kTableBits = kNotBackTable | kNotBackTableKnown | kNotBackTableKept;

// What a run left over USB, whose table items fail as it is left, tells of
// the monitor's own table: known, read at the run's start, the monitor did
// not take it back; unread, the monitor has the identity in its place, or,
// where it does not take that either, it keeps the run's.  Only the unread
// one is foretold while the run is held.  Once its items answer again, a
// run stopped gives back what the monitor could not take back while it
// still shows the table that give-back left it with (a table unread, the
// identity refused: the identity, told); a table its user has set since
// (reset, or loaded), or the identity that give-back left, is the one
// found, kept, and nothing is told of it.  Where its
// items go on refusing reads, a table the user loads since cannot be known
// to be the one left: it is kept too, whether the run after it is stopped
// at its first reading or in its middle.  The controls and preset given
// back are the ones its user last set (userSet's).
void ExpectTableNotBackTold(Bench* bench, VirtualMonitor* monitor, size_t readings, const Seen& userSet,
                            const std::string& state) {
  struct Row {
    bool readsRefused, identityTaken;
    int told;
    ByHand byHand;
    int toldThen;  // by the run stopped after it, where the table found was unread
    const char* what;
    bool readsStayRefused = false, stoppedAtFirstReading = false;
  };
  const int known = kNotBackTable | kNotBackTableKnown, kept = kNotBackTable | kNotBackTableKept;
  const Row rows[] = {
      {false, false, known, ByHand::kNothing, 0, "its own table known, not taken back"},
      {false, false, known, ByHand::kReset, 0, "its own table known, not taken back, the monitor's reset"},
      {false, false, known, ByHand::kLoaded, 0, "its own table known, not taken back, another table loaded"},
      {true, true, kNotBackTable, ByHand::kNothing, 0, "its own table unread, the identity taken"},
      {true, true, kNotBackTable, ByHand::kReset, 0, "its own table unread, the identity taken, the monitor's reset"},
      {true, true, kNotBackTable, ByHand::kLoaded, 0, "its own table unread, the identity taken, another table loaded"},
      {true, false, kept, ByHand::kNothing, kNotBackTable, "its own table unread, the identity refused"},
      {true, false, kept, ByHand::kReset, 0, "its own table unread, the identity refused, the monitor's reset"},
      {true, false, kept, ByHand::kLoaded, 0, "its own table unread, the identity refused, another table loaded"},
      {true, true, kNotBackTable, ByHand::kLoaded, 0,
       "its own table unread, the identity taken, another table loaded, reads still refused, stopped at once", true,
       true},
      {true, true, kNotBackTable, ByHand::kLoaded, 0,
       "its own table unread, the identity taken, another table loaded, reads still refused", true},
      {true, false, kept, ByHand::kLoaded, 0,
       "its own table unread, the identity refused, another table loaded, reads still refused, stopped at once",
       true, true},
      {true, false, kept, ByHand::kLoaded, 0,
       "its own table unread, the identity refused, another table loaded, reads still refused", true}};
  if (!bench->Process()->Monitor()->CanLoadLut()) return;  // a monitor whose route loads no table
  for (const Row& row : rows) {
    const std::string label = state + ", " + row.what;
    const Seen start = bench->LookAs(KeptWith(userSet.kept, monitor->KeptSettings()));
    bench->UsbDevice().SetTableFault(row.readsRefused, -1);
    ASSERT_EQ(1, bench->Run()) << label;
    EXPECT_EQ(row.readsRefused ? kNotBackTable : 0, NotGivenBack(ForeseenGiveBack(bench->Process())) & kTableBits)
        << label << ": foretold";
    if (!row.identityTaken) bench->UsbDevice().SetTableFault(row.readsRefused, 0);
    EXPECT_TRUE(GiveHeldRunBack(bench->Process())) << label;
    bench->UsbDevice().SetTableFault(row.readsStayRefused, -1);
    EXPECT_EQ(row.told, bench->Told() & kTableBits) << label;
    if (row.byHand != ByHand::kNothing) SetTableByHand(bench, monitor, row.byHand);
    // The table found before is given back where it is carried: the
    // monitor left with the known one, or with the run's.
    const bool carried = row.byHand == ByHand::kNothing && row.told != kNotBackTable;
    const Seen then = carried ? start : bench->LookAs(KeptWith(userSet.kept, monitor->KeptSettings()));
    ASSERT_EQ(0, bench->Run(row.stoppedAtFirstReading ? 1 : readings / 2)) << label << ", then a run stopped";
    if (row.toldThen)
      EXPECT_EQ(row.toldThen, bench->Told() & kTableBits) << label << ", then a run stopped";
    else
      ExpectGivenBack(bench, monitor, then, label + ", then a run stopped");
    bench->UsbDevice().SetTableFault(false, -1);
  }
}

// Every starting state (route, colour preset, table, panel) crossed with
// the ways a run is left before its profile is kept: a run to its end,
// then a second one stopped in its middle (the second pre-calibration
// after a stop), then a third to its end, then, once its user has set
// controls by hand, a fourth stopped in its middle.  Each gives the
// monitor back as found, every time: the state given back is the one
// found before the first run, also where the one before it could not all
// be given back, with what its user has set since; and over DDC/CI, after
// a run in which the monitor fell silent (once it took the starting
// settings, or at the run's last call), a run stopped in its middle gives
// back what the silent one found.
TEST_F(GiveBackRunTest, EveryStartingStateIsGivenBackAtEveryWayOut) {
  for (const std::string& panel : VirtualPanelKinds()) {
    Bench bench(panel);
    ASSERT_TRUE(bench.Ok()) << panel;
    for (const bool usb : {false, true}) {
      for (const int preset : {kVirtualPreset6500, kVirtualPresetUser}) {
        for (const Table table : {Table::kOwn, Table::kNone, Table::kIdentity}) {
          const std::string state = panel + " panel over " + (usb ? "USB" : "DDC/CI") + " in preset " +
                                    std::to_string(preset) + " with " + TableName(table);
          VirtualMonitor* monitor = bench.SetUp(usb, preset, table);
          ASSERT_NE(monitor, nullptr) << state;
          const Seen before = bench.Look(*monitor);
          const size_t readings = RunToItsEnd(&bench, monitor, before, state + ", the first run");
          ASSERT_EQ(0, bench.Run(readings / 2)) << state << ": the second run, stopped";
          ExpectGivenBack(&bench, monitor, before, state + ", the second run stopped");
          RunToItsEnd(&bench, monitor, before, state + ", the third run");
          // Its user then sets the brightness and contrast by hand: a run
          // stopped in its middle gives back what they last set, those
          // and what they set before the first run (over USB the preset,
          // which its route cannot put back, is told again).
          monitor->SetVcp(0x10, 55);
          monitor->SetVcp(0x12, 44);
          const Seen byHand =
              bench.LookAs(KeptAfterSetting(KeptAfterSetting(KeptWith(before.kept, monitor->KeptSettings()), 0x10, 55),
                                            0x12, 44));
          ASSERT_EQ(0, bench.Run(readings / 2)) << state << ": a run after the user's own settings, stopped";
          ExpectGivenBack(&bench, monitor, byHand, state + ", a run after the user's own settings, stopped");
          if (usb) {
            ExpectTableNotBackTold(&bench, monitor, readings, byHand, state);
            continue;
          }
          // The monitor falls silent in a run once it has taken the run's
          // starting settings (its cable pulled), so that nothing can be
          // given back, which is told; it answers again, and a run after
          // it, stopped, gives back the state found before the silent one.
          bench.Bus().SetFault(VirtualDdcFault::kSilent, -1, 40);
          EXPECT_EQ(kRunMonitorRefused, bench.Run()) << state << ": a run with the monitor silent";
          EXPECT_NE(0, bench.Told() & kNotBackControls) << state << ": a run with the monitor silent";
          bench.Bus().ClearFault();
          ASSERT_EQ(0, bench.Run(readings / 2)) << state << ": a run after the monitor answered again, stopped";
          ExpectGivenBack(&bench, monitor, byHand, state + ", a run after the monitor answered again, stopped");
          // The monitor falls silent at the last call of a run that ends
          // well, where it is to keep the run's settings: the run has
          // failed, and says so.
          bench.Bus().ClearCalls();
          if (bench.Run() != 1) continue;
          const int calls = int(bench.Bus().Calls().size());
          EXPECT_TRUE(GiveHeldRunBack(bench.Process())) << state;
          ExpectGivenBack(&bench, monitor, byHand, state + ", a whole run counted, left");
          bench.Bus().SetFault(VirtualDdcFault::kSilent, -1, calls);
          EXPECT_EQ(kRunMonitorRefused, bench.Run()) << state << ": a run with the monitor silent at its last call";
          EXPECT_NE(0, bench.Told() & kNotBackControls) << state << ": a run with the monitor silent at its last call";
          bench.Bus().ClearFault();
          ASSERT_EQ(0, bench.Run(readings / 2)) << state << ": a run after the monitor answered again, stopped";
          ExpectGivenBack(&bench, monitor, byHand, state + ", after a run silent at its last call, stopped");
        }
      }
    }
  }
}

// A sensor that saturates at one reading of the run (the run starts at
// the monitor's brightest, which the user's own settings are not), at any
// of them: the run stops there as a failed measurement (9), which its
// host tells as such, and the monitor is given back as found.  Every
// reading of a whole run, over either route; and a sensor whose limit
// lies between the white its user set and the brightest light of a run,
// which saturates where that light shows.
TEST_F(GiveBackRunTest, ASensorSaturatedAtAnyReadingStopsTheRunAsAFailedMeasurement) {
  Bench bench("office");
  ASSERT_TRUE(bench.Ok());
  for (const bool usb : {false, true}) {
    const std::string route = usb ? "over USB" : "over DDC/CI";
    VirtualMonitor* monitor = bench.SetUp(usb, kVirtualPreset6500, Table::kOwn);
    ASSERT_NE(monitor, nullptr) << route;
    const Seen before = bench.Look(*monitor);
    g_screen.brightest = 0;
    const size_t readings = RunToItsEnd(&bench, monitor, before, route + ", a run without saturation");
    ASSERT_GT(readings, 20u) << route;
    ASSERT_GT(g_screen.brightest, 1.2 * before.white.Y) << route << ": the run's brightest light";
    bench.SaturateAbove((before.white.Y + g_screen.brightest) / 2);
    EXPECT_EQ(9, bench.Run()) << route << ", a sensor of a limit under the run's brightest light";
    ExpectGivenBack(&bench, monitor, before, route + ", a sensor of a limit under the run's brightest light");
    bench.SaturateAbove(0);
    for (size_t k = 1; k <= readings; ++k) {
      const std::string label = route + ", the sensor saturated at reading " + std::to_string(k);
      EXPECT_EQ(9, bench.Run(0, int(k) - 1)) << label;
      ExpectGivenBack(&bench, monitor, before, label);
    }
  }
}

// What a give-back that could read nothing of the monitor tells: every
// control that differs from what its user last set, each with the value
// found before the run (what the user set while the run was held cannot be
// told from the run's), and the colour preset where it differs.
void ExpectToldWhatMayDiffer(Bench* bench, const VirtualMonitor& monitor, const Seen& found, const Seen& userSet,
                             const std::string& label) {
  SCOPED_TRACE(label);
  const int told = bench->Told();
  std::map<std::string, int> toldValues;
  for (const FoundControl& control : bench->Process()->givenBack.refused)
    toldValues[PhotometryControlName(control.index)] = control.value;
  const std::map<std::string, int> shown = MenuValues(monitor), before = MenuValues(found.controls);
  for (const auto& [name, value] : MenuValues(userSet.controls))
    if (value != shown.at(name)) EXPECT_EQ(1u, toldValues.count(name)) << name << " differs, untold";
  for (const auto& [name, value] : toldValues) EXPECT_EQ(before.at(name), value) << name;
  if (PresetOf(monitor) != userSet.preset) EXPECT_NE(0, told & kNotBackPreset);
}

// What its user sets in the monitor's menu while a run that ended well is
// held (a colour preset chosen, a level of their own) is theirs: the run
// let go gives back only what it changed and still holds, keeps what they
// set, says so in its report, and tells nothing but what it could not set
// back of that (over USB, a preset its route cannot select); a run
// stopped after it gives back the same.  Each route from a factory preset
// and from the user's.  Where the monitor is silent as the run is let go,
// nothing is set back and nothing of what they set can be read: every
// control and preset the run changed that now differs from what they set
// is told, with its value found; once the monitor answers again, the next
// runs, left and stopped, keep what they set and give back the rest.
TEST_F(GiveBackRunTest, WhatTheUserSetsWhileARunIsHeldIsKept) {
  Bench bench("office");
  ASSERT_TRUE(bench.Ok());
  struct Act {
    const char* what;
    int code, usbCode, value;
    const char* reported;  // in the report of the run let go, over DDC/CI
  };
  const Act acts[] = {
      {"its user chooses sRGB", 0x14, 0x14, kVirtualPresetSrgb, "Colour preset: 1 (sRGB), as its user chose it"},
      {"its user sets a brightness (over USB a contrast) of 33", 0x10, 0x12, 33,
       "Kept as their user set them after the run: Brightness 33;"}};
  for (const bool usb : {false, true}) {
    for (const int preset : {kVirtualPreset6500, kVirtualPresetUser}) {
      for (const Act& act : acts) {
        for (const bool silent : {false, true}) {
          const std::string label = std::string(usb ? "over USB" : "over DDC/CI") + " in preset " +
                                    std::to_string(preset) + ", " + act.what + " while the run is held" +
                                    (silent ? ", the monitor silent as it is let go" : "");
          VirtualMonitor* monitor = bench.SetUp(usb, preset, Table::kOwn);
          ASSERT_NE(monitor, nullptr) << label;
          const Seen found = bench.Look(*monitor);
          ASSERT_EQ(kRunCompleted, bench.Run()) << label;
          const size_t readings = bench.Readings();
          const int code = usb ? act.usbCode : act.code;
          monitor->SetVcp(code, act.value);
          // What the user last set: the monitor as found, with what they set.
          const Seen userSet = bench.LookAs(KeptAfterSetting(found.kept, code, act.value));
          if (silent) bench.Silence(usb, 0);
          EXPECT_TRUE(GiveHeldRunBack(bench.Process())) << label;
          if (silent) {
            ExpectToldWhatMayDiffer(&bench, *monitor, found, userSet, label + ", left");
            bench.Answer();
            RunToItsEnd(&bench, monitor, userSet, label + ", then a run left");
          } else {
            if (!usb) EXPECT_NE(GiveBackReport().find(act.reported), std::string::npos) << label;
            ExpectGivenBack(&bench, monitor, userSet, label + ", left");
          }
          ASSERT_EQ(kRunStopped, bench.Run(readings / 2)) << label;
          ExpectGivenBack(&bench, monitor, userSet, label + ", then a run stopped");
        }
      }
    }
  }
}

}  // namespace give_back_run
