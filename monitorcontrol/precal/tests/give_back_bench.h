#pragma once
// Whole runs of the calibration library on the virtual monitors, without a
// host: the session's measuring device reads the light of the patch a run
// shows on the monitor it measures, on the monitor's clock.  The bench, and
// the judges of what a run gave back: the monitor as it stands, and what
// the run told its host and wrote in its report, against what its user
// last set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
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

// Named: the unity build joins the give-back tests with the other run test.
namespace give_back_run {

using namespace two_route;

// The tables a monitor is found with: one of its own (a power per
// channel), none its route can load, or the identity.
enum class Table { kOwn, kNone, kIdentity };
constexpr double kOwnGammas[3] = {1.05, 1.00, 0.97};

inline const char* TableName(Table table) {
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
  // Called as each patch is shown (none: nothing).
  std::function<void()> eachPatch;
  CCalibrationProcess* process = nullptr;
  FakeCalibrator* device = nullptr;
  double brightest = 0;  // the most light a reading saw
};
inline Screen g_screen;

inline int ShowPatch(uint16_t red, uint16_t green, uint16_t blue) {
  g_screen.shown[0] = red;
  g_screen.shown[1] = green;
  g_screen.shown[2] = blue;
  const size_t taken = g_screen.device->counts.size();
  if (g_screen.stopAtReading && taken >= g_screen.stopAtReading) {
    g_screen.stopAtReading = 0;
    g_screen.process->RequestStop(true, false);
  }
  if (g_screen.fault && taken >= g_screen.faultAtReading) std::exchange(g_screen.fault, nullptr)();
  if (g_screen.eachPatch) g_screen.eachPatch();
  return 0;
}

inline int Finished(int result) {
  g_screen.finished.push_back(result);
  return 0;
}

inline YxyMeasurement LightOnScreen() {
  g_screen.clock->Advance(2000);
  const VirtualYxy m = g_screen.measured->Measure(g_screen.shown[0] / 255.0, g_screen.shown[1] / 255.0,
                                                  g_screen.shown[2] / 255.0);
  g_screen.brightest = std::max(g_screen.brightest, m.Y);
  return YxyMeasurement{m.Y, m.x, m.y, 1 - m.x - m.y};
}

inline int PresetOf(const VirtualMonitor& monitor) {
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

// The controls' line of kept settings (VirtualMonitor::KeptSettings:
// brightness, contrast, preset, then gain and bias per channel).
inline std::string ControlsLine(const std::string& kept) {
  const size_t start = kept.find('\n') + 1;
  return kept.substr(start, kept.find('\n', start) - start);
}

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

  // The calls made so far over a route: on the DDC/CI bus since its calls
  // were last cleared, of the USB library's items since the bench began.
  int RouteCalls(bool usb) { return usb ? UsbDevice().Calls() : int(Bus().Calls().size()); }
  // The monitor falls silent over a route from the call after the next
  // `after` on.
  void Silence(bool usb, int after) {
    if (usb)
      UsbDevice().SetSilent(after);
    else
      Bus().SetFault(VirtualDdcFault::kSilent, -1, after);
  }
  // The monitor answers again over both routes, its table items too.
  void Answer() {
    Bus().ClearFault();
    UsbDevice().SetSilent(-1);
    UsbDevice().SetTableFault(false, -1);
  }

  Seen Look(const VirtualMonitor& monitor) {
    const std::string kept = monitor.KeptSettings();
    return Seen{ControlsLine(kept), kept, PresetOf(monitor), SettledWhite(&desktop_.clock, monitor),
                SettledGreys(&desktop_.clock, monitor)};
  }
  // The monitor's light only: its white and greys.
  Seen LookAtLight(const VirtualMonitor& monitor) {
    return Seen{"", "", PresetOf(monitor), SettledWhite(&desktop_.clock, monitor),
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

// What its user does with the monitor's table in the monitor's menu or
// with another program: nothing, a reset of the monitor's colour settings
// (the identity table it came with), or another table loaded by the
// program that made it.
enum class ByHand { kNothing, kReset, kLoaded };
constexpr double kLoadedGammas[3] = {0.90, 0.95, 1.10};

inline void SetTableByHand(Bench* bench, VirtualMonitor* monitor, ByHand act) {
  const double identity[3] = {1, 1, 1};
  SetOwnTable(monitor, act == ByHand::kReset ? identity : kLoadedGammas);
  bench->UsbDevice().RoundTablesToWords();
}

// The controls' line without the preset (brightness, contrast, then gain
// and bias per channel).
inline std::string WithoutPreset(const std::string& controls) {
  const size_t second = controls.find(' ', controls.find(' ') + 1), third = controls.find(' ', second + 1);
  return controls.substr(0, second) + controls.substr(third);
}

// Kept settings with the controls' line of one and the table of another.
inline std::string KeptWith(const std::string& controlsOf, const std::string& tableOf) {
  const size_t controls = controlsOf.find('\n') + 1, table = tableOf.find('\n') + 1;
  return tableOf.substr(0, table) + controlsOf.substr(controls, controlsOf.find('\n', controls) + 1 - controls) +
         tableOf.substr(tableOf.find('\n', table) + 1);
}

// Kept settings as they are once its user has set a control (or chosen a
// preset) in the monitor's menu: the monitor's own physics decide what
// else moves (a gain set leaves a factory preset for the user's).
inline std::string KeptAfterSetting(const std::string& kept, int code, int value) {
  ManualClock clock;
  VirtualMonitor twin(&clock);
  twin.RestoreKeptSettings(kept);
  twin.SetVcp(code, value);
  return twin.KeptSettings();
}

// The controls a run sets as the monitor's menu names them, by their VCP
// codes on the simulated monitor.
constexpr std::pair<int, int> kMenuControls[] = {{kVcpIndexBrightness, 0x10}, {kVcpIndexContrast, 0x12},
                                                 {kVcpIndexRedGain, 0x16},    {kVcpIndexGreenGain, 0x18},
                                                 {kVcpIndexBlueGain, 0x1A},   {kVcpIndexRedBias, 0x6C},
                                                 {kVcpIndexGreenBias, 0x6E},  {kVcpIndexBlueBias, 0x70}};

inline int MenuCode(int index) {
  for (const auto& [i, code] : kMenuControls)
    if (i == index) return code;
  return 0;
}

// Each of those controls by its name, with the value it has on the monitor.
inline std::map<std::string, int> MenuValues(const VirtualMonitor& monitor) {
  std::map<std::string, int> values;
  for (const auto& [index, code] : kMenuControls) {
    int top = 0, value = 0;
    if (monitor.GetVcp(code, &top, &value)) values[PhotometryControlName(index)] = value;
  }
  return values;
}

// Each of those controls by its name, with the value it has in the
// controls' line of kept settings (ControlsLine).
inline std::map<std::string, int> MenuValues(const std::string& controls) {
  std::istringstream line(controls);
  int brightness = 0, contrast = 0, preset = 0, channel[3][2] = {};
  line >> brightness >> contrast >> preset;
  for (auto& gainAndBias : channel) line >> gainAndBias[0] >> gainAndBias[1];
  std::map<std::string, int> values = {{PhotometryControlName(kVcpIndexBrightness), brightness},
                                       {PhotometryControlName(kVcpIndexContrast), contrast}};
  const int gains[3] = {kVcpIndexRedGain, kVcpIndexGreenGain, kVcpIndexBlueGain};
  const int biases[3] = {kVcpIndexRedBias, kVcpIndexGreenBias, kVcpIndexBlueBias};
  for (int c = 0; c < 3; ++c) {
    values[PhotometryControlName(gains[c])] = channel[c][0];
    values[PhotometryControlName(biases[c])] = channel[c][1];
  }
  return values;
}

// What the calibration report says of the last give-back: from its
// account of the run's end to the report's end.
inline std::string GiveBackReport() {
  std::ifstream file(kCalibrationReportFile);
  const std::string report{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  size_t at = report.rfind("\n\nThe run stopped before its end.");
  const size_t left = report.rfind("\n\nThe run ended, but its settings were left");
  if (at == std::string::npos || (left != std::string::npos && left > at)) at = left;
  return at == std::string::npos ? std::string() : report.substr(at);
}

// The rest of the line that begins with the heading given ("": none).
inline std::string LineAfter(const std::string& text, const std::string& heading) {
  const size_t at = text.find("\n" + heading);
  if (at == std::string::npos) return "";
  const size_t from = at + 1 + heading.size();
  return text.substr(from, text.find('\n', from) - from);
}

// The "Name value;" entries of a report line.
inline std::map<std::string, int> Entries(const std::string& line) {
  std::map<std::string, int> entries;
  std::istringstream items(line);
  std::string item;
  while (std::getline(items, item, ';')) {
    const size_t space = item.find_last_of(' ');
    const size_t start = item.find_first_not_of(' ');
    if (space == std::string::npos || start >= space) continue;
    entries[item.substr(start, space - start)] = std::atoi(item.c_str() + space + 1);
  }
  return entries;
}

// The controls as the report lists them after the give-back ("Name: value/
// maximum" lines under their heading).
inline std::map<std::string, int> ListedControls(const std::string& report) {
  std::map<std::string, int> listed;
  const size_t heading = report.find("Digital Monitor Controls (Set Back):\n");
  if (heading == std::string::npos) return listed;
  std::istringstream lines(report.substr(report.find('\n', heading) + 1));
  std::string line;
  while (std::getline(lines, line)) {
    const size_t colon = line.find(": ");
    if (colon == std::string::npos) break;
    if (std::isdigit(static_cast<unsigned char>(line[colon + 2])))
      listed[line.substr(0, colon)] = std::atoi(line.c_str() + colon + 2);
  }
  return listed;
}

// The colour preset a report sentence names first after the words given
// (-1: none).
inline int PresetAfter(const std::string& line, const std::string& words) {
  const size_t at = line.find(words);
  return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + words.size());
}

// What the report says of the give-back, against the monitor as it stands
// and what its user last set: a control said to be set back, or kept as
// its user set it, shows that value, which is theirs; one said not set
// back has that value in what they set and another on the monitor; the
// colour preset likewise; the controls listed as the give-back left them
// show those values.  The preset is said to be one its user chose only
// where they chose it.
inline void ExpectReportTrue(const VirtualMonitor& monitor, const Seen& userSet) {
  const std::string report = GiveBackReport();
  ASSERT_FALSE(report.empty()) << "the report says nothing of a give-back";
  const std::map<std::string, int> shown = MenuValues(monitor), theirs = MenuValues(userSet.controls);
  for (const char* heading : {"Set back as they were before the run:", "Kept as their user set them after the run:"}) {
    for (const auto& [name, value] : Entries(LineAfter(report, heading))) {
      EXPECT_EQ(value, shown.at(name)) << heading << " " << name << "\n" << report;
      EXPECT_EQ(value, theirs.at(name)) << heading << " " << name << "\n" << report;
    }
  }
  for (const auto& [name, value] : Entries(LineAfter(report, "Not set back, the monitor refused them:"))) {
    EXPECT_EQ(value, theirs.at(name)) << "not set back: " << name << "\n" << report;
    EXPECT_NE(value, shown.at(name)) << "not set back: " << name << "\n" << report;
  }
  for (const auto& [name, value] : ListedControls(report))
    if (shown.count(name)) EXPECT_EQ(value, shown.at(name)) << "listed as left: " << name << "\n" << report;
  const std::string back = LineAfter(report, "Colour preset: ");
  if (!back.empty()) {
    EXPECT_EQ(std::atoi(back.c_str()), PresetOf(monitor)) << report;
    EXPECT_EQ(std::atoi(back.c_str()), userSet.preset) << report;
  }
  const std::string notBack = LineAfter(report, "The colour preset could not be set back: ");
  if (!notBack.empty()) {
    const int in = PresetAfter(notBack, "the monitor is in preset "), wanted = std::max(
                                                                          PresetAfter(notBack, "before the run "),
                                                                          PresetAfter(notBack, "its user chose "));
    if (in >= 0) EXPECT_EQ(in, PresetOf(monitor)) << report;
    EXPECT_EQ(wanted, userSet.preset) << report;
    EXPECT_NE(wanted, PresetOf(monitor)) << report;
  }
}

// The monitor as the way out left it: what it did not get back is told,
// and only that, and its report says what it did; were its user to choose
// the colour preset told in the monitor's menu, its controls, preset and
// table would be as found, and so would its white and greys.  The monitor
// is left as the way out left it, for the next run.
inline void ExpectGivenBack(Bench* bench, VirtualMonitor* monitor, const Seen& before, const std::string& label) {
  SCOPED_TRACE(label);
  const int told = bench->Told();
  const Seen left = bench->Look(*monitor);
  EXPECT_EQ((told & kNotBackPreset) != 0, left.preset != before.preset) << left.controls;
  EXPECT_EQ((told & kNotBackControls) != 0, WithoutPreset(left.controls) != WithoutPreset(before.controls))
      << left.controls << ", before " << before.controls;
  const double tableMoved = KeptTablesDifference(before.kept, left.kept);
  EXPECT_EQ((told & kNotBackTable) != 0, tableMoved > 0) << tableMoved;
  ExpectReportTrue(*monitor, before);
  monitor->SetVcp(0x14, before.preset);
  const Seen after = bench->LookAtLight(*monitor);
  EXPECT_EQ(MenuValues(before.controls), MenuValues(*monitor));
  monitor->SetVcp(0x14, left.preset);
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
inline size_t RunToItsEnd(Bench* bench, VirtualMonitor* monitor, const Seen& before, const std::string& label) {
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

}  // namespace give_back_run
