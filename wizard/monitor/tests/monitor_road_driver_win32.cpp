#include "wizard/monitor/tests/monitor_road_driver_win32.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "framework/platform/paths.h"
#include "framework/core/registry_tree.h"
#include "framework/core/system_services.h"
#include "framework/platform/color_folder.h"
#include "monitorcontrol/ddc/tests/driver_library_install.h"
#include "monitorcontrol/ddc/vesa_monitor.h"
#include "outside/virtualmonitor/virtual_card_file.h"
#include "outside/virtualmonitor/virtual_eizo_device.h"
#include "outside/virtualmonitor/virtual_monitor.h"
#include "outside/virtualmonitor/vmonitor_api.h"
#include "wizard/core/tests/vxpilot_driver_win32.h"
#include "wizard/core/vx_profiling_done_page_win32.h"
#include "wizard/core/vx_wizard_selection.h"
#include "wizard/monitor/vx_monitor_indicator_dlg_win32.h"
#include "wizard/monitor/vx_monitor_targets.h"

namespace monitor_road {
namespace {

// The screens' records: what the monitor wizard keeps of its last run on
// each screen (an ambient light check chosen there, for instance, would
// add pages the road does not expect).
constexpr char kScreenRecordsKey[] = "Software\\Kesa\\KesaCalibration\\MoniCalibration";
// The virtual monitor's controls, its own table (which only its USB route
// loads) and the permission for Vxtune.
constexpr char kDefinition[] =
    "<VxtuneSupport>1</VxtuneSupport><Technology>1</Technology>"
    "<VCP><code>0x10</code></VCP><VCP><code>0x12</code></VCP><VCP><code>0x14</code></VCP>"
    "<VCP><code>0x16</code></VCP><VCP><code>0x18</code></VCP><VCP><code>0x1A</code></VCP>"
    "<VCP><code>0x6C</code></VCP><VCP><code>0x6E</code></VCP><VCP><code>0x70</code></VCP>"
    "<InternalLUTDepth>10</InternalLUTDepth><InternalLUTChannels>3</InternalLUTChannels>";
// The moment the pre-calibration has ended and the measuring goes on, and
// the second pre-calibration after that measuring's stop.
constexpr char kPrecalibrationEnded[] = "ended";
constexpr char kPrecalibrationAgain[] = "again";
// What the wizard tells when the monitor could not be put back into its
// colour preset (over USB, where only its user's can be chosen): in a box
// after the give-back, or in the question before leaving, which knows it.
constexpr char kPresetNotBack[] =
    "The monitor could not be put back into its colour preset \"6500 K\", which it had before its automatic "
    "adjustment: choose \"6500 K\" again in the monitor's own menu.";
constexpr char kPresetNotToBeBack[] =
    "all but its colour preset \"6500 K\", which it cannot be put back into: choose \"6500 K\" again in the "
    "monitor's own menu.";

// Told in a box, or in a question answered Yes (one answered No foretells
// nothing: the give-back after it must tell it).
bool ToldPresetNotBack(const std::vector<std::string>& boxes, const std::vector<std::string>& declined) {
  const auto asked = [](const std::string& text) { return text.find(kPresetNotToBeBack) != std::string::npos; };
  return std::count(boxes.begin(), boxes.end(), kPresetNotBack) > 0 ||
         std::count_if(boxes.begin(), boxes.end(), asked) > std::count_if(declined.begin(), declined.end(), asked);
}

// The monitor as its user left it: brightness and contrast turned down,
// in the factory preset "6500 K", with a table of its own (a power per
// channel, in the words the monitor holds it in); the kept settings' text.
std::string SettingsByHand() {
  ManualClock clock;
  VirtualMonitor monitor(&clock, VirtualPanelChosen());
  const int settings[][2] = {{0x10, 70}, {0x12, 37}, {0x14, kVirtualPreset6500}};
  for (const auto& s : settings) monitor.SetVcp(s[0], s[1]);
  const double gammas[3] = {1.05, 1.00, 0.97};
  for (int channel = 0; channel < 3; ++channel) {
    double table[256];
    for (int i = 0; i < 256; ++i) table[i] = std::pow(i / 255.0, gammas[channel]);
    monitor.SetInternalLut(channel, table);
  }
  VirtualEizoDevice(&monitor).RoundTablesToWords();
  return monitor.KeptSettings();
}

// Kept settings with the colour preset its user chooses in the monitor's menu.
std::string WithPreset(const std::string& kept, int preset) {
  ManualClock clock;
  VirtualMonitor monitor(&clock, VirtualPanelChosen());
  monitor.RestoreKeptSettings(kept);
  monitor.SetVcp(0x14, preset);
  return monitor.KeptSettings();
}

int PresetOf(const std::string& kept) {
  ManualClock clock;
  VirtualMonitor monitor(&clock, VirtualPanelChosen());
  int top = 0, preset = -1;
  return monitor.RestoreKeptSettings(kept) && monitor.GetVcp(0x14, &top, &preset) ? preset : -1;
}

// The white of the monitor with those kept settings, through the identity ramp.
VirtualYxy WhiteWith(const std::string& kept) {
  ManualClock clock;
  VirtualMonitor monitor(&clock, VirtualPanelChosen());
  monitor.RestoreKeptSettings(kept);
  return monitor.Measure(1, 1, 1);
}

std::string WhiteText(const VirtualYxy& white) {
  char text[80];
  std::snprintf(text, sizeof text, "x %.4f y %.4f, %.1f cd/m2", white.x, white.y, white.Y);
  return text;
}

// The controls' line of kept settings.
std::string ControlsLine(const std::string& kept) {
  const size_t start = kept.find('\n') + 1;
  return kept.substr(start, kept.find('\n', start) - start);
}

// The items of the pages the road uses.
enum : int {
  kModeLCDItem = 1,                                              // display kind
  kWhiteItem = 1, kGammaItem = 2, kLuminanceItem = 3,            // calibration settings
  kPrecalibrationToggleItem = 4,                                 // positioning
  kMeasuringMessageItem = 1,                                     // measuring
};
// The texts the pages are told apart by: a page being built has only some
// of its items, so counting them could take it for another.
constexpr char kPrecalibrationToggle[] = "Pre-calibrate the monitor";
constexpr char kMeasuringMessage[] = "Measuring...";

using vxpilot_driver::ClassOf;
using vxpilot_driver::Closing;
using vxpilot_driver::Described;

class Road {
 public:
  Road(const RoadOptions& options, RoadResult* result)
      : options_(options), result_(*result), d_("monitor road", options.timeoutSeconds) {}

  // Vxpilot is started as a person starts it for this road (README):
  // through "vxpilot_monitor_road --by-hand", which stays until it ends.
  bool Run() {
    const Closing& closing = options_.closing;
    const bool done = SetUp() && d_.StartThrough(ByHandStart()) && d_.ChooseWizard(0, true, "the display kind") &&
                      ModePage() && SettingsPage() && ToPositioning() &&
                      (closing.At("positioning") ? CloseAt(LookingForMonitor())
                                                 : Positioning() && (closing.At("pre-calibration")
                                                                         ? Again() && CloseAt(PrecalibrationMoment())
                                                                         : Measuring() && Done() && d_.Quit())) &&
                      d_.StarterEnds() && MonitorAsTheCloseLeftIt();
    result_.boxes = d_.BoxTexts();
    if (!done) result_.failure = d_.Failure();
    return done;
  }

 private:
  // The colorimeter with its ambient mode, a fresh run of the monitor
  // wizard in advanced mode (the monitor reached over USB when the road
  // says so), and no output of Vxtune's yet.  A road closed in the
  // pre-calibration starts from the monitor as its user left it, to see
  // what the run gives back.
  bool SetUp() {
    _putenv_s("ORVIXIO_SIMULATION", RoadInstruments("devices = display_ambient").c_str());
    _putenv_s("VMONITOR_USB", options_.usb ? "1" : "");
    const std::string failure = SetUpFreshRun(options_, kVxMonitorWizard, true, &result_);
    if (!failure.empty()) return d_.Fail(failure);
    byHand_ = SettingsByHand();
    if (options_.closing.At("pre-calibration")) std::ofstream(result_.monitorSettings) << byHand_;
    const char* appData = std::getenv("APPDATA");
    vxtuneFolder_ = std::string(appData ? appData : ".") + "\\Norvane";
    result_.precalibrationMeasurements = vxtuneFolder_ + "\\DDCMeasurements.txt";
    DeleteFileA(result_.precalibrationMeasurements.c_str());
    for (const std::string& folder : MonitorFolders()) {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    }
    return true;
  }

  std::string ByHandStart() const {
    char folder[1024] = {};
    QsaGetProgramFolder(folder);
    return "\"" + std::string(folder) + "\\vxpilot_monitor_road.exe\" --by-hand \"" + options_.workFolder + "\"";
  }

  // The folders Vxtune makes in its output folder for the monitor it
  // selects for the pre-calibration.
  std::vector<std::string> MonitorFolders() const {
    std::vector<std::string> found;
    WIN32_FIND_DATAA entry{};
    HANDLE search = FindFirstFileA((vxtuneFolder_ + "\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return found;
    do {
      const std::string name = entry.cFileName;
      if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != "." && name != "..")
        found.push_back(vxtuneFolder_ + "\\" + name);
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    return found;
  }

  // The page makes its choosers as it sets itself up, which under load
  // comes a while after its window.
  bool ModePage() {
    d_.ClickItem(d_.Page(), kModeLCDItem);
    return d_.Next("the calibration settings", 120) &&
           d_.WaitFor([&] { return ClassOf(d_.Item(kWhiteItem)) == "ComboBox"; }, 60,
                      "the calibration settings' choosers (the wizard in advanced mode)");
  }
  bool SettingsPage() {
    HWND page = d_.Page();
    d_.Choose(page, kWhiteItem, VxSelectionForKelvin(6500, false) - 1);
    d_.Choose(page, kGammaItem, kVxGammaEntry22 - 1);
    d_.Choose(page, kLuminanceItem, VxLuminanceEntryFor(120) - 1);
    return true;
  }
  // Past the instrument's page if it is asked for, to the positioning.
  // The positioning page is recognised only once it has set itself up
  // (its toggle shows once Vxtune has looked for the monitors, which under
  // load takes up to about half a minute): a Next pressed before that goes
  // past it, without the pre-calibration.
  bool ToPositioning() {
    if (!d_.Next("the next page", 120)) return false;
    if (d_.WaitUntil([&] { return IsPositioningPage(d_.Page()); }, 150000)) return true;
    d_.Log("not the positioning page after 150 s: " + Described(d_.Page()));
    return d_.Next("the positioning", 120, IsPositioningPage);
  }
  // The page sets the pre-calibration up through Vxtune 700 ms after it
  // showed: Vxtune looks for the monitors over DDC/CI and selects the one
  // under the wizard's screen if it can control it, making its folder;
  // the page then offers its toggle (a click sent now is handled after
  // the set-up, on the page's thread), which is switched on.  With it
  // the wizard goes from here straight to the measuring, which runs the
  // pre-calibration; without, to the adjustment pages by hand.
  bool Positioning() {
    const auto shown = std::chrono::steady_clock::now();
    if (!d_.WaitFor([&] { return !MonitorFolders().empty(); }, 120,
                    "Vxtune to select the monitor for the pre-calibration in " + vxtuneFolder_ +
                        " (not found over DDC/CI, or not controllable)"))
      return false;
    d_.Log("Vxtune selected the monitor " +
           std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - shown)
                              .count()) +
           " ms after the positioning page was recognised");
    d_.ClickItem(d_.Page(), kPrecalibrationToggleItem);
    return d_.NextOnce("the measuring", 120, IsMeasuringPage);
  }
  // The pre-calibration, the calibration patches, the chart and the
  // profile; the page goes on to the done page by itself, or back to the
  // positioning when the measuring stopped (the box telling why is
  // answered and named in the failure).
  bool Measuring() {
    const double start = d_.Seconds();
    HWND page = nullptr;
    if (!d_.WaitFor([&] { return vxpilot_driver::IsDonePage(page = d_.Page()) || IsPositioningPage(page); },
                    options_.timeoutSeconds, "the measuring to end", vxpilot_driver::kLongWaitPoll))
      return false;
    if (IsPositioningPage(page)) return d_.Fail("the measuring went back to the positioning" + Told());
    if (!vxpilot_driver::FileExists(result_.precalibrationMeasurements))
      return d_.Fail("Vxtune's pre-calibration left no " + result_.precalibrationMeasurements);
    d_.Log("measured and computed in " + std::to_string(int(d_.Seconds() - start)) + " s");
    return true;
  }
  std::string Told() const {
    std::string told;
    for (const std::string& text : d_.BoxTexts()) told += (told.empty() ? ", telling: \"" : "\", \"") + text;
    return told.empty() ? ", telling nothing" : told + "\"";
  }
  // The last page saves and installs on Next and stays.
  bool Done() {
    result_.summaryLuminance = SummaryLuminance(d_);
    return d_.SaveWithNext(options_.profileName);
  }

  // The moments the road closes the program at: on the positioning page
  // while Vxtune still looks for the monitor (it has made no folder for
  // it yet); in the pre-calibration once the indicator shows its first
  // reading, and later, with a twentieth of the measuring's progress.
  std::function<bool()> LookingForMonitor() {
    if (options_.closing.moment != "looking-for-monitor") return nullptr;
    return [this] { return IsPositioningPage(d_.Page()) && MonitorFolders().empty(); };
  }
  // Or once it has ended (Vxtune's measurements written) and the
  // measuring goes on; or at the first reading of the pre-calibration run
  // again after that measuring was stopped (Again).
  std::function<bool()> PrecalibrationMoment() {
    const DWORD process = vxpilot_driver::ProcessOf(d_.Frame());
    const std::string& moment = options_.closing.moment;
    if (moment == kPrecalibrationEnded)
      return [this] { return vxpilot_driver::FileExists(result_.precalibrationMeasurements); };
    const double share = moment == "first-reading" || moment == kPrecalibrationAgain ? 1e-9
                         : moment == "later"                                           ? 0.05
                                                                                       : -1;
    if (share < 0) return nullptr;
    return [process, share] { return ProgressShown(process) >= share; };
  }
  // For the moment "again": once the pre-calibration has ended, the
  // measuring after it is stopped with the indicator's Stop, which goes
  // back to the positioning, and Next there runs the pre-calibration again.
  bool Again() {
    if (options_.closing.moment != kPrecalibrationAgain) return true;
    const DWORD process = vxpilot_driver::ProcessOf(d_.Frame());
    HWND indicator = nullptr;
    if (!d_.WaitFor(
            [&] {
              const auto shown = vxpilot_driver::Windows(nullptr, [&](HWND w) {
                return vxpilot_driver::ProcessOf(w) == process && IsWindowVisible(w) &&
                       GetDlgItem(w, TVxMonitorIndicatorDlg::kStopItem) &&
                       GetDlgItem(w, TVxMonitorIndicatorDlg::kProgressItem);
              });
              indicator = shown.empty() ? nullptr : shown.front();
              return indicator && vxpilot_driver::FileExists(result_.precalibrationMeasurements);
            },
            600, "the pre-calibration's end, the measuring going on"))
      return false;
    d_.Log("the pre-calibration ended; the measuring after it is stopped");
    d_.ClickItem(indicator, TVxMonitorIndicatorDlg::kStopItem);
    if (!d_.WaitFor([&] { return IsPositioningPage(d_.Page()); }, 120, "the stop to go back to the positioning"))
      return false;
    return d_.NextOnce("the measuring again", 120, IsMeasuringPage);
  }
  // The monitor as the program left it when it was closed in the
  // pre-calibration, after it had ended (a stop of the measuring that
  // follows it, or the program quit), or in the one run again after such a
  // stop: every control, the colour preset and the monitor's own table as
  // the first run found them, so the white is the one before.  A colour
  // preset the monitor could not be put back into (over USB, only its
  // user's can be chosen) must have been told, with what to do in the
  // monitor's menu; as its user does that, the monitor is as before.
  bool MonitorAsTheCloseLeftIt() {
    if (!options_.closing.At("pre-calibration")) return true;
    std::ifstream file(result_.monitorSettings);
    std::string left((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const VirtualYxy before = WhiteWith(byHand_), after = WhiteWith(left);
    d_.Log("the monitor's white before the run: " + WhiteText(before) + "; as the program left it: " +
           WhiteText(after) + " (controls " + ControlsLine(left) + ")");
    const std::string how = "the pre-calibration " + options_.closing.moment;
    if (PresetOf(left) != PresetOf(byHand_)) {
      if (!ToldPresetNotBack(d_.BoxTexts(), d_.DeclinedTexts()))
        return d_.Fail(how + " left the monitor in preset " + std::to_string(PresetOf(left)) + " without a word");
      left = WithPreset(left, PresetOf(byHand_));  // its user chooses it in the monitor's menu
    }
    if (ControlsLine(left) != ControlsLine(byHand_))
      return d_.Fail(how + " left the controls at " + ControlsLine(left) + ", not " + ControlsLine(byHand_));
    const double moved = KeptTablesDifference(left, byHand_);
    if (moved != 0)
      return d_.Fail(how + " left the monitor's own table changed (by up to " + std::to_string(moved) + ")");
    return true;
  }
  // A measuring window's stop goes back to the positioning (in the
  // pre-calibration once Vxtune has ended its run).
  bool CloseAt(const std::function<bool()>& reached) {
    return d_.CloseAt(options_.closing, reached, 600, [this] { return IsPositioningPage(d_.Page()); });
  }

  const RoadOptions& options_;
  RoadResult& result_;
  vxpilot_driver::Driver d_;
  std::string vxtuneFolder_;  // Vxtune's output folder
  std::string byHand_;        // the monitor's kept settings as its user left them
};

}  // namespace

bool IsPositioningPage(HWND page) {
  return page && vxpilot_driver::TextOf(GetDlgItem(page, kPrecalibrationToggleItem)) == kPrecalibrationToggle;
}
bool IsMeasuringPage(HWND page) {
  return page && vxpilot_driver::TextOf(GetDlgItem(page, kMeasuringMessageItem)) == kMeasuringMessage;
}

std::string SummaryLuminance(const vxpilot_driver::Driver& driver) {
  return vxpilot_driver::TextOf(driver.Item(kVxFirstReachedItem + 2));  // below the heading and the white point
}

uint32_t ScreenMiddle() {
  const int x = GetSystemMetrics(SM_CXSCREEN) / 2, y = GetSystemMetrics(SM_CYSCREEN) / 2;
  const std::vector<uint32_t> pixel = vxpilot_driver::ScreenPixels(RECT{x, y, x + 1, y + 1});
  return pixel.empty() ? 0 : pixel.front();
}

double ProgressShown(DWORD process) {
  const auto indicators = vxpilot_driver::Windows(nullptr, [&](HWND w) {
    return vxpilot_driver::ProcessOf(w) == process && IsWindowVisible(w) &&
           GetDlgItem(w, TVxMonitorIndicatorDlg::kProgressItem);
  });
  return indicators.empty() ? -1 : vxpilot_driver::BarShown(indicators.front(), TVxMonitorIndicatorDlg::kProgressItem);
}

int CardRamps::Count() {
  std::vector<uint16_t> ramp(3 * 256);
  if (!ReadSharedCardRamp(ramp.data()) || ramp == last_) return count_;
  last_ = ramp;
  bool linear = true;
  for (size_t i = 0; i < ramp.size() && linear; ++i) linear = std::abs(int(ramp[i]) - int(i % 256) * 257) <= 1;
  if (linear) linearSeen_ = true;
  else if (linearSeen_) ++count_;
  return count_;
}

std::string KeptSettingsFile(const std::string& workFolder) { return workFolder + "\\virtual monitor.txt"; }

std::string RoadPanel() {
  const char* kind = std::getenv("VMONITOR_PANEL");
  return kind && *kind ? kind : "office";
}

std::string RoadInstruments(const std::string& devices) {
  const char* given = std::getenv("ORVIXIO_SIMULATION");
  const std::string named = given ? given : "";
  const size_t at = named.find("repeatability");
  if (at != std::string::npos) return devices + "; " + named.substr(at, named.find(';', at) - at);
  return devices + (RoadPanel() == "ideal" ? "; repeatability = off" : "; repeatability = stated");
}

std::string SetUpControllableMonitor(const std::string& workFolder) {
  _putenv_s("VMONITOR_PANEL", RoadPanel().c_str());
  const std::string resources = workFolder + "\\resources";
  CreateDirectoryA(workFolder.c_str(), nullptr);
  CreateDirectoryA(resources.c_str(), nullptr);
  _putenv_s("CALIBRATION_RESOURCES", resources.c_str());
  _putenv_s("VMONITOR_SETTINGS", KeptSettingsFile(workFolder).c_str());
  // The program's ramps reach the virtual monitor's card through the
  // system's ramp calls, which "vmonitor.dll" answers.
  _putenv_s("QSA_GAMMA_RAMP_LIBRARY", "vmonitor.dll");
  if (!InstallDriverLibrary()) return "the I2C driver stand-in cannot be installed";
  if (VmSeedRegistryEdid() < 1) return "no monitor's EDID could be seeded";
  uint8_t edid[kEdidBufferSize] = {};
  VmEdid(edid);
  CVesaMonitorBase monitor;
  monitor.SetEdid(edid);
  char path[1024] = {};
  if (!monitor.BuildDefinitionFileName(path, sizeof path)) return "no definition file name";
  std::ofstream(path, std::ios::binary) << kDefinition;
  return "";
}

std::string SetUpFreshRun(const RoadOptions& options, int wizardType, bool advanced, RoadResult* result) {
  result->monitorSettings = KeptSettingsFile(options.workFolder);
  DeleteFileA(result->monitorSettings.c_str());
  const std::string failure = SetUpControllableMonitor(options.workFolder);
  if (!failure.empty()) return failure;
  vxpilot_driver::ResetStoredChoice(wizardType, advanced);
  QsaDeleteRegistryKey(HKEY_CURRENT_USER, kScreenRecordsKey);
  result->installedProfile = vxpilot_driver::InstalledProfilePath(options.profileName);
  DeleteFileA(result->installedProfile.c_str());
  return "";
}

RoadResult RunTimed(const std::function<bool(RoadResult*)>& road) {
  RoadResult result;
  const auto start = std::chrono::steady_clock::now();
  result.ok = road(&result);
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return result;
}

RoadResult RunMonitorRoad(const RoadOptions& options) {
  return RunTimed([&](RoadResult* result) { return Road(options, result).Run(); });
}

}  // namespace monitor_road
