// Whole runs of the calibration library on the virtual monitors, without a
// host: the session's measuring device reads the light of the patch a run
// shows on the monitor it measures, on the monitor's clock.  Cheap enough
// to cross every starting state of a monitor with the ways a run is left
// before its profile is kept, and every reading of a run with a sensor
// that saturates at it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "monitorcontrol/ddc/vesa_monitor.h"
#include "monitorcontrol/precal/calibration_parameters.h"
#include "monitorcontrol/precal/calibration_worker.h"
#include "monitorcontrol/precal/precalibration_session.h"
#include "monitorcontrol/precal/report_files.h"
#include "monitorcontrol/precal/tests/fake_calibrator.h"
#include "monitorcontrol/precal/tests/temp_folders.h"
#include "monitorcontrol/precal/tests/two_route_desktop.h"

// Named: the unity build joins this file with the other run test's.
namespace give_back_run {

using namespace two_route;

// The tables a monitor is found with: one of its own (a power per
// channel), none its route can load, or the identity.
enum class Table { kOwn, kNone, kIdentity };
constexpr double kOwnGammas[3] = {1.05, 1.00, 0.97};

const char* TableName(Table table) {
  return table == Table::kOwn ? "its own table" : table == Table::kNone ? "no table" : "the identity table";
}

// A session whose measuring device reads the light of the patch on the
// screen of the monitor measured.
class ScreenSession : public CPrecalibrationSessionBase {
 public:
  bool FindMeasuringDevices() override {
    device = new FakeCalibrator;
    devices_->Add(device);
    return true;
  }
  FakeCalibrator* device = nullptr;
};

struct Screen {
  ManualClock* clock = nullptr;
  VirtualMonitor* measured = nullptr;
  int shown[3] = {};
  std::vector<int> finished;
  // The run is stopped, as its host's cancel does, once it has taken this
  // many readings (0: never).
  size_t stopAtReading = 0;
  // A fault of the monitor's route begins once the run has taken this
  // many readings (with fault set).
  size_t faultAtReading = 0;
  std::function<void()> fault;
  CCalibrationProcess* process = nullptr;
  FakeCalibrator* device = nullptr;
  double brightest = 0;  // the most light a reading saw
} g_screen;

int ShowPatch(uint16_t red, uint16_t green, uint16_t blue) {
  g_screen.shown[0] = red;
  g_screen.shown[1] = green;
  g_screen.shown[2] = blue;
  const size_t taken = g_screen.device->counts.size();
  if (g_screen.stopAtReading && taken >= g_screen.stopAtReading) {
    g_screen.stopAtReading = 0;
    g_screen.process->RequestStop(true, false);
  }
  if (g_screen.fault && taken >= g_screen.faultAtReading) std::exchange(g_screen.fault, nullptr)();
  return 0;
}

int Finished(int result) {
  g_screen.finished.push_back(result);
  return 0;
}

YxyMeasurement LightOnScreen() {
  g_screen.clock->Advance(2000);
  const VirtualYxy m = g_screen.measured->Measure(g_screen.shown[0] / 255.0, g_screen.shown[1] / 255.0,
                                                  g_screen.shown[2] / 255.0);
  g_screen.brightest = std::max(g_screen.brightest, m.Y);
  return YxyMeasurement{m.Y, m.x, m.y, 1 - m.x - m.y};
}

int PresetOf(const VirtualMonitor& monitor) {
  int top = 0, preset = 0;
  monitor.GetVcp(0x14, &top, &preset);
  return preset;
}

// The monitor as the tests compare it.
struct Seen {
  std::string controls, kept;
  int preset;
  VirtualYxy white;
  std::vector<VirtualYxy> greys;
};

// The desktop of one panel kind with a session of its own over it.
class Bench {
 public:
  explicit Bench(const std::string& panel) : panel_(PanelOfKind(panel)), desktop_(panel_, panel_) {
    session_.SetDisplaySource(&desktop_.source);
    ok_ = session_.Init() == kInitReady && session_.Monitors().size() == 2;
    process_ = session_.Process();
    if (!ok_) return;
    process_->SetPatchCallback(ShowPatch);
    process_->SetFinishedCallback(Finished);
    process_->SetPatchSettleMilliseconds(0);
    session_.device->screen = LightOnScreen;
    g_screen = Screen{};
    g_screen.clock = &desktop_.clock;
    g_screen.process = process_;
    g_screen.device = session_.device;
  }
  bool Ok() const { return ok_; }

  // The monitor reached over USB or DDC/CI as its user left it, in the
  // preset, with the table, new to the suite (no record saved, no table
  // held); selected, with the targets D65, gamma 2.2 and 120 cd/m2.
  VirtualMonitor* SetUp(bool usb, int preset, Table table) {
    VirtualMonitor* monitor = usb ? &desktop_.usbMonitor : &desktop_.monitor;
    SetByHand(monitor, preset);
    const double identity[3] = {1, 1, 1};
    SetOwnTable(monitor, table == Table::kOwn ? kOwnGammas : identity);
    if (usb) desktop_.usb.device.RoundTablesToWords();
    desktop_.WriteDefinitions(table != Table::kNone);
    CVesaMonitorBase* chosen = session_.Monitors()[usb ? 1 : 0];
    char name[256] = {}, path[2048] = {};
    chosen->BuildDsdbFileName(name);
    if (chosen->BuildDsdbPath(name, path)) std::remove(path);
    chosen->Data()->SetCurvesValid(false);
    if (session_.SelectMonitor(chosen) != kSelectSuitable) return nullptr;
    CalibrationParametersRecord targets;
    InitCalibrationParameters(&targets);
    targets.gamma = 2.2;
    targets.whitePointKelvin = 6500;
    targets.whiteLuminanceSet = 1;
    targets.whiteLuminance = 120;
    process_->Record()->parameters = targets;
    g_screen.measured = monitor;
    return monitor;
  }

  // One run, stopped once it has taken the readings given (0: never);
  // its result, -1 when it did not report one.
  int Run(size_t stopAtReading = 0, int failAfter = -1) {
    g_screen.finished.clear();
    g_screen.stopAtReading = stopAtReading;
    session_.device->counts.clear();
    session_.device->failAfter = failAfter;
    process_->SetStopRequest(false);
    RunCalibration(process_);
    return g_screen.finished.size() == 1 ? g_screen.finished[0] : -1;
  }
  // A run in which a fault of the monitor's route begins once it has taken
  // the readings given; stopped once it has taken stopAtReading (0: never).
  int RunWithFault(size_t atReading, std::function<void()> fault, size_t stopAtReading = 0) {
    g_screen.faultAtReading = atReading;
    g_screen.fault = std::move(fault);
    const int result = Run(stopAtReading);
    g_screen.fault = nullptr;
    return result;
  }
  size_t Readings() const { return session_.device->counts.size(); }
  void SaturateAbove(double luminance) { session_.device->saturatedAbove = luminance; }

  Seen Look(const VirtualMonitor& monitor) {
    return Seen{ControlsOf(monitor), monitor.KeptSettings(), PresetOf(monitor), SettledWhite(&desktop_.clock, monitor),
                SettledGreys(&desktop_.clock, monitor)};
  }
  // A monitor of the bench's panel, warm, with the kept settings given
  // (VirtualMonitor::KeptSettings), as the tests compare it.
  Seen LookAs(const std::string& kept) {
    VirtualMonitor twin(&desktop_.clock, panel_);
    twin.RestoreKeptSettings(kept);
    return Look(twin);
  }
  // What the last give-back could not set back, as its host is told it
  // (0: nothing, or nothing to tell).
  int Told() { return process_->givenBackUntold.exchange(false) ? NotGivenBack(process_->givenBack) : 0; }
  CCalibrationProcess* Process() { return process_; }
  VirtualDdcBus& Bus() { return desktop_.bus; }
  VirtualEizoDevice& UsbDevice() { return desktop_.usb.device; }

 private:
  VirtualPanel panel_;
  Desktop desktop_;
  ScreenSession session_;
  CCalibrationProcess* process_ = nullptr;
  bool ok_ = false;
};

// The controls' line without the preset (brightness, contrast, then gain
// and bias per channel).
std::string WithoutPreset(const std::string& controls) {
  const size_t second = controls.find(' ', controls.find(' ') + 1), third = controls.find(' ', second + 1);
  return controls.substr(0, second) + controls.substr(third);
}

// The monitor as the way out left it: what it did not get back is told,
// and only that; were its user to choose the colour preset told in the
// monitor's menu, its controls, preset and table would be as found, and so
// would its white and greys.  The monitor is left as the way out left it,
// for the next run.
void ExpectGivenBack(Bench* bench, VirtualMonitor* monitor, const Seen& before, const std::string& label) {
  SCOPED_TRACE(label);
  const int told = bench->Told();
  const Seen left = bench->Look(*monitor);
  EXPECT_EQ((told & kNotBackPreset) != 0, left.preset != before.preset) << left.controls;
  EXPECT_EQ((told & kNotBackControls) != 0, WithoutPreset(left.controls) != WithoutPreset(before.controls))
      << left.controls << ", before " << before.controls;
  const double tableMoved = KeptTablesDifference(before.kept, left.kept);
  EXPECT_EQ((told & kNotBackTable) != 0, tableMoved > 0) << tableMoved;
  monitor->SetVcp(0x14, before.preset);
  const Seen after = bench->Look(*monitor);
  monitor->SetVcp(0x14, left.preset);
  EXPECT_EQ(before.controls, after.controls);
  EXPECT_EQ(0, tableMoved);
  EXPECT_LT(UvDistance(before.white, after.white), 1e-9)
      << Figures(after.white) << ", before " << Figures(before.white);
  EXPECT_NEAR(before.white.Y, after.white.Y, 1e-9 * before.white.Y);
  for (size_t i = 0; i < before.greys.size(); ++i) {
    EXPECT_LT(UvDistance(before.greys[i], after.greys[i]), 1e-9)
        << "grey " << 16 * (i + 1) << ": " << Figures(after.greys[i]) << ", before " << Figures(before.greys[i]);
    EXPECT_NEAR(before.greys[i].Y, after.greys[i].Y, 1e-9 * before.greys[i].Y) << "grey " << 16 * (i + 1);
  }
}

// A run to its end: one that ended well is left (the measuring, the
// calculation or the save page left), one that could not reach its
// targets (a projector's grey black, which no brightness lowers to a
// three-hundredth of its white, say) stopped by itself.  The monitor is
// given back either way; the readings the run took.
size_t RunToItsEnd(Bench* bench, VirtualMonitor* monitor, const Seen& before, const std::string& label) {
  const int result = bench->Run();
  const size_t readings = bench->Readings();
  if (result == 1) {
    // Foretold while the run is held: over USB, a factory preset it left.
    const int foretold = NotGivenBack(ForeseenGiveBack(bench->Process()));
    EXPECT_TRUE(GiveHeldRunBack(bench->Process())) << label;
    EXPECT_EQ(foretold, NotGivenBack(bench->Process()->givenBack) & kNotBackPreset) << label << ": foretold";
    ExpectGivenBack(bench, monitor, before, label + " left after its end");
  } else {
    EXPECT_EQ(0, result) << label;
    ExpectGivenBack(bench, monitor, before, label + " that stopped by itself");
  }
  return readings;
}

// What its user does with the monitor's table after a give-back that
// could not set it back: nothing, a reset of the monitor's colour settings
// in its menu (the identity table it came with), or another table loaded
// by the program that made it.
enum class ByHand { kNothing, kReset, kLoaded };
constexpr double kLoadedGammas[3] = {0.90, 0.95, 1.10};
constexpr int kTableBits = kNotBackTable | kNotBackTableKnown | kNotBackTableKept;

void SetTableByHand(Bench* bench, VirtualMonitor* monitor, ByHand act) {
  const double identity[3] = {1, 1, 1};
  SetOwnTable(monitor, act == ByHand::kReset ? identity : kLoadedGammas);
  bench->UsbDevice().RoundTablesToWords();
}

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
// at its first reading or in its middle.
void ExpectTableNotBackTold(Bench* bench, VirtualMonitor* monitor, size_t readings, const std::string& state) {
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
    const Seen start = bench->Look(*monitor);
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
    const Seen then = carried ? start : bench->Look(*monitor);
    ASSERT_EQ(0, bench->Run(row.stoppedAtFirstReading ? 1 : readings / 2)) << label << ", then a run stopped";
    if (row.toldThen)
      EXPECT_EQ(row.toldThen, bench->Told() & kTableBits) << label << ", then a run stopped";
    else
      ExpectGivenBack(bench, monitor, then, label + ", then a run stopped");
    bench->UsbDevice().SetTableFault(false, -1);
  }
}

class GiveBackRunTest : public TempFoldersFixture {
 protected:
  void SetUp() override {
    TempFoldersFixture::SetUp();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(root);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    TempFoldersFixture::TearDown();
  }

 private:
  std::filesystem::path previous_;
};

// Every starting state (route, colour preset, table, panel) crossed with
// the ways a run is left before its profile is kept: a run to its end,
// then a second one stopped in its middle (the second pre-calibration
// after a stop), then a third to its end, then, once its user has set
// controls by hand, a fourth stopped in its middle.  Each gives the
// monitor back as found, every time: the state given back is the one
// found before the first run, also where the one before it could not all
// be given back, until the user makes the monitor's state their own; and
// over DDC/CI, after a run in which the monitor fell silent (once it took
// the starting settings, or at the run's last call), a run stopped in its
// middle gives back what the silent one found.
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
          // Its user then sets the brightness and contrast by hand, in the
          // preset the give-back left: a run stopped in its middle gives
          // the monitor back as it is now, and tells nothing of before.
          monitor->SetVcp(0x10, 55);
          monitor->SetVcp(0x12, 44);
          const Seen byHand = bench.Look(*monitor);
          ASSERT_EQ(0, bench.Run(readings / 2)) << state << ": a run after the user's own settings, stopped";
          ExpectGivenBack(&bench, monitor, byHand, state + ", a run after the user's own settings, stopped");
          if (usb) {
            ExpectTableNotBackTold(&bench, monitor, readings, state);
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


// Generated sequences: a fault of the monitor's route that begins at a
// moment of a run, what its user then does with the monitor, and how the
// next two runs end.  The faulty run tells why it ended (the monitor did
// not take what it was sent; a run its host stopped, as stopped) and, of
// what it could not set back, exactly what the monitor, as it now stands,
// shows otherwise than before the run: each control with the value it
// had, the preset, the table (which a load the monitor refused whole left
// as it was).  The monitor then answers again, and its user sets it their
// own way in its menu, or leaves it: each of the next two runs gives back
// what the user last set, and tells nothing but what it could not set
// back of that (over USB a factory preset).  A run started while the
// monitor is still silent tells again what is not back of the state
// before the faulty one, which stays what the user last set.
enum class Fault {
  kSilent,                   // DDC/CI: the monitor stops answering
  kWritesRefused,            // DDC/CI: no frame written is acknowledged
  kSilentThroughTheNextRun,  // DDC/CI: silent as kSilent, and still so as the next run is started
  kSilentAtGiveBack,         // DDC/CI: stopped by its host, the monitor falls silent as it is given back
  kStaleReplyAtGiveBack,     // DDC/CI: stopped by its host, one reply read as it is given back is the one before
  kTableWritesRefused,       // USB: the monitor refuses table writes
  kTableUnreadable,          // USB: its table items refuse reads from the run's start, and writes
};
enum class UserAct { kNothing, kAnotherPreset, kAnotherLevel, kOwnValueForRefused, kTableReset, kTableLoaded };
enum class Ending { kStoppedMidway, kLeftAfterItsEnd };

std::string FaultName(Fault fault, int moment) {
  const char* names[] = {"the monitor silent from reading ", "its writes refused from reading ",
                         "the monitor silent through the next run from reading ",
                         "stopped at its middle, the monitor silent as given back after call ",
                         "stopped at its middle, a stale reply as given back after call ",
                         "its table writes refused after the run's table write ",
                         "its table unread, its table writes refused after the run's table write "};
  return names[int(fault)] + std::to_string(moment);
}

const char* UserActName(UserAct act) {
  const char* names[] = {"its user does nothing",
                         "its user chooses sRGB",
                         "its user sets a brightness (over USB a contrast) of their own",
                         "its user sets a control not taken back to a value of their own",
                         "its user resets the monitor's table",
                         "its user loads another table"};
  return names[int(act)];
}

// The USB monitor's table: one per channel (two_route::kUsbTable).
constexpr int kTableChannels = 3;

// The acts of a user over the route: the table only over USB, and over
// DDC/CI a value of their own for a control the monitor did not take back.
std::vector<UserAct> ActsOver(bool usb) {
  if (usb)
    return {UserAct::kNothing, UserAct::kAnotherPreset, UserAct::kAnotherLevel, UserAct::kTableReset,
            UserAct::kTableLoaded};
  return {UserAct::kNothing, UserAct::kAnotherPreset, UserAct::kAnotherLevel, UserAct::kOwnValueForRefused};
}

// The controls a run sets as the monitor's menu names them, by their VCP
// codes on the simulated monitor.
constexpr std::pair<int, int> kMenuControls[] = {{kVcpIndexBrightness, 0x10}, {kVcpIndexContrast, 0x12},
                                                 {kVcpIndexRedGain, 0x16},    {kVcpIndexGreenGain, 0x18},
                                                 {kVcpIndexBlueGain, 0x1A},   {kVcpIndexRedBias, 0x6C},
                                                 {kVcpIndexGreenBias, 0x6E},  {kVcpIndexBlueBias, 0x70}};

int MenuCode(int index) {
  for (const auto& [i, code] : kMenuControls)
    if (i == index) return code;
  return 0;
}

// Each of those controls by its name, with the value it has on the monitor.
std::map<std::string, int> MenuValues(const VirtualMonitor& monitor) {
  std::map<std::string, int> values;
  for (const auto& [index, code] : kMenuControls) {
    int top = 0, value = 0;
    if (monitor.GetVcp(code, &top, &value)) values[PhotometryControlName(index)] = value;
  }
  return values;
}

// The faulty run as its host hears of it: why it ended, and, of what it
// could not set back, exactly what differs on the monitor from before the
// run (the controls with the values they had, the preset, the table).
void ExpectToldAsItHappened(Bench* bench, const VirtualMonitor& monitor, const Seen& before,
                            const std::map<std::string, int>& menuBefore, int result, int ending,
                            const std::string& label) {
  SCOPED_TRACE(label);
  EXPECT_EQ(ending, result) << "why the run ended";
  const int told = bench->Told();
  std::map<std::string, int> toldValues, differing;
  for (const FoundControl& control : bench->Process()->givenBack.refused)
    toldValues[PhotometryControlName(control.index)] = control.value;
  for (const auto& [name, value] : MenuValues(monitor))
    if (menuBefore.at(name) != value) differing[name] = menuBefore.at(name);
  EXPECT_EQ((told & kNotBackControls) != 0, !toldValues.empty());
  EXPECT_EQ(differing, toldValues) << "the controls told, against those that differ, with their values before";
  const Seen left = bench->Look(monitor);
  EXPECT_EQ((told & kNotBackPreset) != 0, left.preset != before.preset) << "preset " << left.preset;
  const double tableMoved = KeptTablesDifference(before.kept, left.kept);
  EXPECT_EQ((told & kNotBackTable) != 0, tableMoved > 0) << "the table moved by " << tableMoved;
}

// Kept settings with the controls' line of one and the table of another.
std::string KeptWith(const std::string& controlsOf, const std::string& tableOf) {
  const size_t controls = controlsOf.find('\n') + 1, table = tableOf.find('\n') + 1;
  return tableOf.substr(0, table) + controlsOf.substr(controls, controlsOf.find('\n', controls) + 1 - controls) +
         tableOf.substr(tableOf.find('\n', table) + 1);
}

// What its user does.  The state they last set: the preset and controls
// as the monitor now shows them where they set any of them in its menu,
// else as before the faulty run; the table likewise, where they did not
// set it the one the runs after keep (tableKept's).
Seen DoByHand(Bench* bench, VirtualMonitor* monitor, bool usb, UserAct act, const Seen& before,
              const std::string& tableKept) {
  switch (act) {
    case UserAct::kNothing: return bench->LookAs(KeptWith(before.kept, tableKept));
    case UserAct::kAnotherPreset: monitor->SetVcp(0x14, kVirtualPresetSrgb); break;
    case UserAct::kAnotherLevel: monitor->SetVcp(usb ? 0x12 : 0x10, 60); break;
    case UserAct::kOwnValueForRefused: {
      // Neither the value it had before the run nor the one it has now.
      const FoundControl& control = bench->Process()->givenBack.refused.front();
      int top = 0, now = 0;
      monitor->GetVcp(MenuCode(control.index), &top, &now);
      const int own = std::min<int>(control.value, now) - 3;
      monitor->SetVcp(MenuCode(control.index), own >= 0 ? own : std::max<int>(control.value, now) + 3);
      break;
    }
    case UserAct::kTableReset:
    case UserAct::kTableLoaded:
      SetTableByHand(bench, monitor, act == UserAct::kTableReset ? ByHand::kReset : ByHand::kLoaded);
      return bench->LookAs(KeptWith(before.kept, monitor->KeptSettings()));
  }
  return bench->LookAs(KeptWith(monitor->KeptSettings(), tableKept));
}

// Whether kept settings hold the identity table, to within a step of the
// monitor's table words.
bool HoldsIdentity(const std::string& kept) {
  ManualClock clock;
  return KeptTablesDifference(kept, VirtualMonitor(&clock).KeptSettings()) <= 1.0 / 1023;
}

// The table the runs after a faulty run keep where its user does not set
// one: the one before it, where the faulty run left it so, or where the
// suite knows the table the faulty run left and the monitor still shows
// it; otherwise, and where that is the identity (a reset of the monitor's
// table shows the same), the table the faulty run left.
const std::string& TableKept(const Seen& before, const std::string& left, bool leftKnown) {
  if (KeptTablesDifference(before.kept, left) == 0) return before.kept;
  return leftKnown && !HoldsIdentity(left) ? before.kept : left;
}

// A row of the generated table: the moment of the fault, the user's act
// and the order in which the next two runs end.  Every moment is crossed
// with every act, the orders in turn; where the moments are the run's
// readings (a fault over DDC/CI, about sixty), the acts take them in turn
// instead, each at every fourth reading over every step of the run, and
// the orders in turn over those; where a fault spans two runs, at every
// step-th reading only.
struct SequenceRow {
  int moment;
  size_t act, order;
};

std::vector<SequenceRow> SequenceRows(int moments, size_t acts, bool atReadings, int step = 1) {
  std::vector<SequenceRow> rows;
  for (int moment = 0; moment < moments; moment += step) {
    if (atReadings) {
      const size_t turn = size_t(moment / step);
      rows.push_back({moment, turn % acts, (turn / acts) % 2});
      continue;
    }
    for (size_t act = 0; act < acts; ++act) rows.push_back({moment, act, (moment + act) % 2});
  }
  return rows;
}

// A starting state of the generated table: the route, the preset its user
// left the monitor in, and whether the suite holds a run of it kept before.
struct SequenceStart {
  bool usb;
  int preset;
  bool keptBefore;
};

// The monitor as its user left it, or with a run kept before.
VirtualMonitor* Begin(Bench* bench, const SequenceStart& start) {
  VirtualMonitor* monitor = bench->SetUp(start.usb, start.preset, Table::kOwn);
  if (!monitor || !start.keptBefore) return monitor;
  if (bench->Run() != kRunCompleted) return nullptr;
  bench->Process()->KeepRun();
  bench->Process()->Monitor()->WriteMonitorDsdb();
  return monitor;
}

// The run with the fault at its moment: a reading; for the silence as it
// is given back, a bus call after the stop at the run's middle; for the
// table items, a table write of the run (at its start where the suite
// holds a table, and at its end).
int FaultyRun(Bench* bench, Fault fault, int moment, size_t middle) {
  switch (fault) {
    case Fault::kSilent:
    case Fault::kSilentThroughTheNextRun:
      return bench->RunWithFault(moment, [bench] { bench->Bus().SetFault(VirtualDdcFault::kSilent); });
    case Fault::kWritesRefused:
      return bench->RunWithFault(moment, [bench] { bench->Bus().SetFault(VirtualDdcFault::kNak); });
    case Fault::kSilentAtGiveBack:
      return bench->RunWithFault(
          middle, [bench, moment] { bench->Bus().SetFault(VirtualDdcFault::kSilent, -1, moment); }, middle);
    case Fault::kStaleReplyAtGiveBack:
      return bench->RunWithFault(
          middle, [bench, moment] { bench->Bus().SetFault(VirtualDdcFault::kStaleReply, 1, moment); }, middle);
    case Fault::kTableWritesRefused:
    case Fault::kTableUnreadable:
      bench->UsbDevice().SetTableFault(fault == Fault::kTableUnreadable, moment);
      return bench->Run();
  }
  return -1;
}

// One run after the faulty one, ending as given; what it gives back is
// judged against the state the user last set.
void RunAfter(Bench* bench, VirtualMonitor* monitor, const Seen& userSet, Ending ending, size_t readings,
              const std::string& label) {
  if (ending == Ending::kLeftAfterItsEnd) {
    RunToItsEnd(bench, monitor, userSet, label);
    return;
  }
  ASSERT_EQ(kRunStopped, bench->Run(readings / 2)) << label << ", stopped";
  ExpectGivenBack(bench, monitor, userSet, label + ", stopped");
}

// Every moment of a run for each fault of each route (over DDC/CI every
// reading, and for the silence as a stopped run is given back every bus
// call from the stop to the run's end; over USB every table write), with
// what the user then does and the order in which the next two runs end
// stopped and left (SequenceRows).  Each row starts from the monitor as
// its user left it.
TEST_F(GiveBackRunTest, WhatTheUserLastSetIsKeptAfterEveryFault) {
  Bench bench("office");
  ASSERT_TRUE(bench.Ok());
  const SequenceStart starts[] = {{false, kVirtualPreset6500, false},
                                  {false, kVirtualPresetUser, true},
                                  {true, kVirtualPreset6500, false},
                                  {true, kVirtualPresetUser, true}};
  const std::pair<Ending, Ending> endings[] = {{Ending::kStoppedMidway, Ending::kLeftAfterItsEnd},
                                               {Ending::kLeftAfterItsEnd, Ending::kStoppedMidway}};
  for (const SequenceStart& start : starts) {
    const std::string state = std::string(start.usb ? "over USB" : "over DDC/CI") + " in preset " +
                              std::to_string(start.preset) + (start.keptBefore ? ", a run kept before" : "");
    // The readings, table writes and table of a whole run, left after its
    // end, and the bus calls of a run stopped at its middle from the stop on.
    VirtualMonitor* monitor = Begin(&bench, start);
    ASSERT_NE(monitor, nullptr) << state;
    const Seen found = bench.Look(*monitor);
    const int tableWritesBefore = bench.UsbDevice().TableWritesTaken();
    ASSERT_EQ(kRunCompleted, bench.Run()) << state << ", a whole run";
    const size_t readings = bench.Readings();
    const int tableWrites = bench.UsbDevice().TableWritesTaken() - tableWritesBefore;
    const std::string runKept = monitor->KeptSettings();
    ASSERT_TRUE(GiveHeldRunBack(bench.Process())) << state;
    ExpectGivenBack(&bench, monitor, found, state + ", a whole run, left");
    size_t callsAtStop = 0;
    bench.Bus().ClearCalls();
    ASSERT_EQ(kRunStopped,
              bench.RunWithFault(readings / 2, [&] { callsAtStop = bench.Bus().Calls().size(); }, readings / 2));
    const int giveBackCalls = int(bench.Bus().Calls().size() - callsAtStop);
    const std::vector<Fault> faults =
        start.usb ? std::vector<Fault>{Fault::kTableWritesRefused, Fault::kTableUnreadable}
                  : std::vector<Fault>{Fault::kSilent, Fault::kWritesRefused, Fault::kSilentThroughTheNextRun,
                                       Fault::kSilentAtGiveBack, Fault::kStaleReplyAtGiveBack};
    const std::vector<UserAct> acts = ActsOver(start.usb);
    for (const Fault fault : faults) {
      const bool atGiveBack = fault == Fault::kSilentAtGiveBack || fault == Fault::kStaleReplyAtGiveBack;
      const int moments = atGiveBack ? giveBackCalls + 1 : start.usb ? tableWrites : int(readings);
      const bool atReadings = !atGiveBack && !start.usb;
      const int step = fault == Fault::kSilentThroughTheNextRun ? 3 : 1;
      for (const SequenceRow& row : SequenceRows(moments, acts.size(), atReadings, step)) {
        const int moment = row.moment;
        const UserAct act = acts[row.act];
        const auto& [second, third] = endings[row.order];
        const std::string label = state + ", " + FaultName(fault, moment) + ", " + UserActName(act) +
                                  (second == Ending::kStoppedMidway ? ", then a run stopped and one left"
                                                                    : ", then a run left and one stopped");
        monitor = Begin(&bench, start);
        ASSERT_NE(monitor, nullptr) << label;
        const Seen before = bench.Look(*monitor);
        const std::map<std::string, int> menuBefore = MenuValues(*monitor);
        const int result = FaultyRun(&bench, fault, moment, readings / 2);
        int ending = atGiveBack ? kRunStopped : kRunMonitorRefused;
        if (start.usb && result == kRunCompleted) {
          // The writes refused came after the monitor took the run's whole
          // table (the video card's ramp loads it again): the run ended
          // well, the monitor holding the table of a run without the
          // fault; it answers again, and the run is left.
          ending = kRunCompleted;
          EXPECT_EQ(0, KeptTablesDifference(runKept, monitor->KeptSettings())) << label;
          bench.UsbDevice().SetTableFault(false, -1);
          EXPECT_TRUE(GiveHeldRunBack(bench.Process())) << label;
        }
        ExpectToldAsItHappened(&bench, *monitor, before, menuBefore, result, ending, label + ": the faulty run");
        if (fault == Fault::kSilentThroughTheNextRun)
          ExpectToldAsItHappened(&bench, *monitor, before, menuBefore, bench.Run(), kRunMonitorRefused,
                                 label + ": a run started while the monitor is still silent");
        // The monitor answers again, its table items too.
        bench.Bus().ClearFault();
        bench.UsbDevice().SetTableFault(false, -1);
        if (act == UserAct::kOwnValueForRefused && bench.Process()->givenBack.refused.empty()) continue;
        // The suite knows the table the faulty run left where the table
        // items answer reads, or where the run's start loaded the identity
        // whole (the suite held a table: a run kept before) before its
        // writes were refused; a load is a write per channel.
        const bool leftKnown = fault != Fault::kTableUnreadable || (start.keptBefore && moment >= kTableChannels);
        const Seen userSet = DoByHand(&bench, monitor, start.usb, act, before,
                                      TableKept(before, monitor->KeptSettings(), leftKnown));
        RunAfter(&bench, monitor, userSet, second, readings, label + ": the second run");
        RunAfter(&bench, monitor, userSet, third, readings, label + ": the third run");
        if (HasFailure()) return;
      }
    }
  }
}

// What its user sets in the monitor's menu while a run that ended well is
// held (a colour preset chosen, a level of their own) is theirs: the run
// let go gives back only what it changed and still holds, keeps what they
// set, says so in its report, and tells nothing but what it could not set
// back of that (over USB, a preset its route cannot select); a run
// stopped after it gives back the same.  Each route from a factory preset
// and from the user's.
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
        const std::string label = std::string(usb ? "over USB" : "over DDC/CI") + " in preset " +
                                  std::to_string(preset) + ", " + act.what + " while the run is held";
        VirtualMonitor* monitor = bench.SetUp(usb, preset, Table::kOwn);
        ASSERT_NE(monitor, nullptr) << label;
        const Seen found = bench.Look(*monitor);
        ASSERT_EQ(kRunCompleted, bench.Run()) << label;
        const size_t readings = bench.Readings();
        const int code = usb ? act.usbCode : act.code;
        monitor->SetVcp(code, act.value);
        // What the user last set: the monitor as found, with what they set.
        ManualClock clock;
        VirtualMonitor twin(&clock);
        twin.RestoreKeptSettings(found.kept);
        twin.SetVcp(code, act.value);
        const Seen userSet = bench.LookAs(twin.KeptSettings());
        EXPECT_TRUE(GiveHeldRunBack(bench.Process())) << label;
        if (!usb) {
          std::ifstream file(kCalibrationReportFile);
          const std::string report{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
          EXPECT_NE(report.find(act.reported), std::string::npos) << label << "\n" << report;
        }
        ExpectGivenBack(&bench, monitor, userSet, label + ", left");
        ASSERT_EQ(kRunStopped, bench.Run(readings / 2)) << label;
        ExpectGivenBack(&bench, monitor, userSet, label + ", then a run stopped");
      }
    }
  }
}

}  // namespace give_back_run
