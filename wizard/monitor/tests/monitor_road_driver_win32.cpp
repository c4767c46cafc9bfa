#include "wizard/monitor/tests/monitor_road_driver_win32.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "framework/platform/paths.h"
#include "framework/core/registry_tree.h"
#include "framework/core/system_services.h"
#include "framework/platform/color_folder.h"
#include "monitorcontrol/ddc/tests/driver_library_install.h"
#include "monitorcontrol/ddc/vesa_monitor.h"
#include "outside/virtualmonitor/vmonitor_api.h"
#include "wizard/monitor/vx_monitor_targets.h"

namespace monitor_road {
namespace {

using Clock = std::chrono::steady_clock;

constexpr POINT kNextButton{940, 642};  // the main wizard window's Next picture button
constexpr int kStepRowItem = 1001;       // an item only the main wizard window has
constexpr int kMessageBoxText = 0xFFFF;  // a message box's text item
constexpr char kWizardKey[] = "Software\\Kesa\\Orvix Pilot";
// The screens' records: what the monitor wizard keeps of its last run on
// each screen (an ambient light check chosen there, for instance, would
// add pages the road does not expect).
constexpr char kScreenRecordsKey[] = "Software\\Kesa\\KesaCalibration\\MoniCalibration";
// The virtual monitor's controls and permission for Vxtune.
constexpr char kDefinition[] =
    "<VxtuneSupport>1</VxtuneSupport><Technology>1</Technology>"
    "<VCP><code>0x10</code></VCP><VCP><code>0x12</code></VCP><VCP><code>0x14</code></VCP>"
    "<VCP><code>0x16</code></VCP><VCP><code>0x18</code></VCP><VCP><code>0x1A</code></VCP>"
    "<VCP><code>0x6C</code></VCP><VCP><code>0x6E</code></VCP><VCP><code>0x70</code></VCP>";

// The items of the pages the road uses.
enum : int {
  kStartMonitorItem = 1, kStartAdvancedItem = 10,                // start page
  kModeLCDItem = 1,                                              // display kind
  kWhiteItem = 1, kGammaItem = 2, kLuminanceItem = 3,            // calibration settings
  kPrecalibrationToggleItem = 4,                                 // positioning
  kProfileNameItem = 2,                                          // done page
};

std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

DWORD ProcessOf(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return process;
}

// Every window (top-level or below the parent) the test accepts.
std::vector<HWND> Windows(HWND parent, const std::function<bool(HWND)>& wanted) {
  struct Search {
    const std::function<bool(HWND)>* wanted;
    std::vector<HWND> found;
  } search{&wanted, {}};
  auto collect = [](HWND window, LPARAM data) -> BOOL {
    auto* s = reinterpret_cast<Search*>(data);
    if ((*s->wanted)(window)) s->found.push_back(window);
    return TRUE;
  };
  if (parent)
    EnumChildWindows(parent, collect, reinterpret_cast<LPARAM>(&search));
  else
    EnumWindows(collect, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND First(const std::vector<HWND>& windows) { return windows.empty() ? nullptr : windows.front(); }

std::string TextOf(HWND window) {
  char text[1024] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

// Mouse messages sent to a window at a point of its client area; each
// is handled before the next is sent, unless it opens a modal window
// (which the waits answer).
void ClickAt(HWND window, POINT at) {
  const LPARAM where = MAKELPARAM(at.x, at.y);
  const struct { UINT message; WPARAM keys; } steps[] = {
      {WM_MOUSEMOVE, 0}, {WM_LBUTTONDOWN, MK_LBUTTON}, {WM_LBUTTONUP, 0}};
  for (const auto& step : steps) {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(window, step.message, step.keys, where, SMTO_NORMAL, 3000, &ignored);
  }
}

class Road {
 public:
  Road(const RoadOptions& options, RoadResult* result) : options_(options), result_(*result) {}
  ~Road() {
    if (!process_.hProcess) return;
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process_.hProcess, 1);
    CloseHandle(process_.hProcess);
  }

  bool Run() {
    deadline_ = Clock::now() + std::chrono::seconds(options_.timeoutSeconds);
    return SetUp() && Start() && StartPage() && ModePage() && SettingsPage() && ToPositioning() &&
           Positioning() && Measuring() && Done() && Close();
  }

 private:
  void Log(const std::string& text) {
    if (!options_.log) return;
    std::printf("monitor road: %s\n", text.c_str());
    std::fflush(stdout);
  }
  bool Fail(const std::string& text) {
    if (result_.failure.empty()) result_.failure = text;
    Log("failed: " + text);
    return false;
  }

  // The simulated colorimeter, the virtual monitor reachable over DDC/CI
  // with its definition file, a fresh monitor, a clean wizard state (no
  // stored choices, no screen records).
  bool SetUp() {
    result_.monitorSettings = KeptSettingsFile(options_.workFolder);
    DeleteFileA(result_.monitorSettings.c_str());
    _putenv_s("ORVIXIO_SIMULATION", "devices = display_ambient");
    const std::string failure = SetUpControllableMonitor(options_.workFolder);
    if (!failure.empty()) return Fail(failure);
    QsaDeleteRegistryKey(HKEY_CURRENT_USER, kWizardKey);
    QsaDeleteRegistryKey(HKEY_CURRENT_USER, kScreenRecordsKey);
    // Advanced mode is also the stored choice: the start page brings the
    // stored choice back once it has found the instrument, which under load
    // can come after the road's click.
    const DWORD advanced = 0;
    RegSetKeyValueA(HKEY_CURRENT_USER, kWizardKey, "WizardEasyMode", REG_DWORD, &advanced, sizeof advanced);
    char folder[kQsaPathSize] = {};
    QsaGetColorDirectory(folder, true);
    result_.installedProfile = std::string(folder) + "\\" + options_.profileName;
    DeleteFileA(result_.installedProfile.c_str());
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

  bool Start() {
    char folder[1024] = {};
    QsaGetProgramFolder(folder);
    std::string line = "\"" + std::string(folder) + "\\Vxpilot.exe\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder, &startup, &process_))
      return Fail("Vxpilot.exe does not start");
    CloseHandle(process_.hThread);
    Log("Vxpilot started");
    if (!WaitFor([&] { return (wizard_ = MainWizard()) != nullptr && Page() != nullptr; }))
      return Fail("no main wizard window");
    return true;
  }

  HWND MainWizard() const {
    HWND frame = First(Windows(nullptr, [&](HWND w) {
      return ProcessOf(w) == process_.dwProcessId && ClassOf(w) == "KesaFrameWindow" && IsWindowVisible(w);
    }));
    if (!frame) return nullptr;
    frame_ = frame;
    return First(Windows(frame, [](HWND w) { return ClassOf(w) == "#32770" && GetDlgItem(w, kStepRowItem); }));
  }
  // The page shown in the main wizard window.
  HWND Page() const {
    return First(Windows(wizard_, [&](HWND w) {
      return (GetWindowLongA(w, GWL_STYLE) & WS_CHILD) && GetAncestor(w, GA_PARENT) == wizard_ &&
             ClassOf(w) == "#32770" && IsWindowVisible(w);
    }));
  }

  // The positioning page: the only one with exactly four items.
  static bool IsPositioningPage(HWND page) {
    return GetDlgItem(page, kPrecalibrationToggleItem) && !GetDlgItem(page, kPrecalibrationToggleItem + 1);
  }
  // The measuring page: the only one after the positioning with a single item.
  static bool IsMeasuringPage(HWND page) { return page && GetDlgItem(page, 1) && !GetDlgItem(page, 2); }
  // The done page: the only one with the profile's name field.
  static bool IsDonePage(HWND page) { return page && ClassOf(GetDlgItem(page, kProfileNameItem)) == "Edit"; }
  // A page's items for a failure's text: "id:class" each.
  static std::string Described(HWND page) {
    std::string items;
    for (HWND c : Windows(page, [](HWND) { return true; }))
      items += " " + std::to_string(GetDlgCtrlID(c)) + ":" + ClassOf(c);
    return "a page of" + items;
  }

  std::vector<HWND> Boxes() const {
    return Windows(nullptr, [&](HWND w) {
      return ProcessOf(w) == process_.dwProcessId && ClassOf(w) == "#32770" && IsWindowVisible(w) &&
             GetDlgItem(w, kMessageBoxText);
    });
  }
  bool BoxShown() const { return !Boxes().empty(); }
  // Answers every message box of the program: Yes where it asks, else OK.
  void AnswerBoxes() {
    for (HWND box : Boxes()) {
      if (box == answered_) continue;
      const int button = GetDlgItem(box, IDYES) ? IDYES : GetDlgItem(box, IDOK) ? IDOK : IDCANCEL;
      const std::string text = TextOf(GetDlgItem(box, kMessageBoxText));
      result_.boxes.push_back(text);
      Log("answered " + std::string(button == IDYES ? "Yes" : button == IDOK ? "OK" : "Cancel") + " to \"" + text +
          "\"");
      PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), LPARAM(GetDlgItem(box, button)));
      answered_ = box;
    }
  }

  // Waits while answering the program's questions; false when the program
  // ended or the road's time is up.
  bool WaitFor(const std::function<bool()>& done) {
    while (!done()) {
      if (WaitForSingleObject(process_.hProcess, 100) != WAIT_TIMEOUT) return false;
      if (Clock::now() > deadline_) return false;
      AnswerBoxes();
    }
    return true;
  }
  // Waits at most the given time for a condition; whether it holds.
  // The answer is the one that ended the wait: a page may show only for
  // a moment (the measuring page hides while it locates the instrument).
  bool WaitUntil(const std::function<bool()>& done, int milliseconds) {
    const auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
    bool held = false;
    WaitFor([&] { return (held = done()) || Clock::now() >= end; });
    return held;
  }
  void Pause(int milliseconds) {
    WaitUntil([] { return false; }, milliseconds);
  }

  void ClickItem(HWND page, int item) {
    HWND window = GetDlgItem(page, item);
    RECT rect{};
    GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&rect), 2);
    ClickAt(page, POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
    Pause(300);
  }
  // Picks a chooser entry (1 for the first) as the user's choice.
  void Choose(HWND page, int item, int entry) {
    HWND combo = GetDlgItem(page, item);
    PostMessageA(page, WM_COMMAND, MAKEWPARAM(item, CBN_SETFOCUS), LPARAM(combo));
    Pause(100);
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(combo, CB_SETCURSEL, WPARAM(entry - 1), 0, SMTO_NORMAL, 5000, &ignored);
    PostMessageA(page, WM_COMMAND, MAKEWPARAM(item, CBN_SELENDOK), LPARAM(combo));
    Pause(300);
  }
  // Next until another page shows; a page may refuse while it is busy.
  // No click is repeated while the program asks something: the new page
  // may be asking, and a click queued behind its question would be
  // that page's Next.
  bool Next(const char* to) {
    HWND from = Page();
    for (int tries = 0; tries < 20; ++tries) {
      if (!BoxShown()) ClickAt(wizard_, kNextButton);
      if (WaitForPage(from, 5000)) {
        Log(std::string("on to ") + to);
        return true;
      }
    }
    return Fail(std::string("Next does not lead to ") + to);
  }
  // One press for a page that takes long to set itself up: the measuring
  // page locates the instrument before it shows, and a second press
  // handled meanwhile would go on past it.
  bool NextOnce(const char* to, int milliseconds) {
    HWND from = Page();
    const auto pressed = Clock::now();
    ClickAt(wizard_, kNextButton);
    if (!WaitForPage(from, milliseconds))
      return Fail(std::string("Next does not lead to ") + to + " (after " +
                  std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - pressed).count()) +
                  " ms: " + Described(Page()) + ")" + Ended());
    Log(std::string("on to ") + to);
    return true;
  }
  // ", Vxpilot ended with N" once the program has ended.
  std::string Ended() const {
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process_.hProcess, &code);
    char text[64] = "";
    if (code != STILL_ACTIVE) std::snprintf(text, sizeof text, ", Vxpilot ended with 0x%lx", static_cast<unsigned long>(code));
    return text;
  }
  bool WaitForPage(HWND from, int milliseconds) {
    return WaitUntil([&] { return Page() && Page() != from; }, milliseconds);
  }

  // The wizard and its mode are chosen once the page found the
  // instrument (which brings back the stored choice).
  bool StartPage() {
    HWND page = Page();
    Pause(4000);
    ClickItem(page, kStartMonitorItem);
    ClickItem(page, kStartAdvancedItem);
    return Next("the display kind");
  }
  bool ModePage() {
    ClickItem(Page(), kModeLCDItem);
    if (!Next("the calibration settings")) return false;
    // The page makes its choosers as it sets itself up, which under load
    // comes a while after its window.
    if (!WaitUntil([&] { return ClassOf(GetDlgItem(Page(), kWhiteItem)) == "ComboBox"; }, 20000))
      return Fail("the wizard is not in advanced mode (" + Described(Page()) + ")");
    return true;
  }
  bool SettingsPage() {
    HWND page = Page();
    Choose(page, kWhiteItem, VxSelectionForKelvin(6500, false));
    Choose(page, kGammaItem, kVxGammaEntry22);
    Choose(page, kLuminanceItem, VxLuminanceEntryFor(120));
    return true;
  }
  // Past the instrument's page if it is asked for, to the positioning.
  // The positioning page is recognised only once it has set itself up
  // (its toggle shows once Vxtune has looked for the monitors, which under
  // load takes up to about half a minute): a Next pressed before that goes
  // past it, without the pre-calibration.
  bool ToPositioning() {
    if (!Next("the next page")) return false;
    if (WaitForPositioning(150000)) return true;
    Log("not the positioning page after 150 s: " + Described(Page()));
    if (!Next("the positioning")) return false;
    if (WaitForPositioning(60000)) return true;
    return Fail("no positioning page (" + Described(Page()) + ")");
  }
  bool WaitForPositioning(int milliseconds) {
    return WaitUntil([&] { return IsPositioningPage(Page()); }, milliseconds);
  }
  // The page sets the pre-calibration up through Vxtune 700 ms after it
  // showed: Vxtune looks for the monitors over DDC/CI and selects the one
  // under the wizard's screen if it can control it, making its folder;
  // the page then offers its toggle (a click sent now is handled after
  // the set-up, on the page's thread), which is switched on.  With it
  // the wizard goes from here straight to the measuring, which runs the
  // pre-calibration; without, to the adjustment pages by hand.
  bool Positioning() {
    const auto shown = Clock::now(), limit = shown + std::chrono::minutes(2);
    WaitFor([&] { return !MonitorFolders().empty() || Clock::now() > limit; });
    if (MonitorFolders().empty())
      return Fail("in two minutes Vxtune selected no monitor for the pre-calibration in " + vxtuneFolder_ +
                  " (not found over DDC/CI, or not controllable; " + Described(Page()) + ")");
    Log("Vxtune selected the monitor " +
        std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - shown).count()) +
        " ms after the positioning page was recognised");
    ClickItem(Page(), kPrecalibrationToggleItem);
    if (!NextOnce("the measuring", 120000)) return false;
    if (!WaitUntil([&] { return IsMeasuringPage(Page()); }, 60000))
      return Fail("the pre-calibration toggle did not take: the wizard went on to " + Described(Page()) +
                  ", not the measuring page");
    return true;
  }
  // The pre-calibration, the calibration patches, the chart and the
  // profile; the page goes on to the done page by itself.
  bool Measuring() {
    const auto start = Clock::now();
    if (!WaitFor([&] { return IsDonePage(Page()); })) return Fail("the measuring does not end");
    if (GetFileAttributesA(result_.precalibrationMeasurements.c_str()) == INVALID_FILE_ATTRIBUTES)
      return Fail("Vxtune's pre-calibration left no " + result_.precalibrationMeasurements);
    Log("measured and computed in " +
        std::to_string(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count()) + " s");
    return true;
  }
  bool Done() {
    HWND page = Page();
    HWND name = GetDlgItem(page, kProfileNameItem);
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(name, WM_SETTEXT, 0, LPARAM(options_.profileName.c_str()), SMTO_NORMAL, 5000, &ignored);
    Pause(300);
    // The last page saves and installs on Next and stays.
    ClickAt(wizard_, kNextButton);
    if (!WaitFor([&] { return GetFileAttributesA(result_.installedProfile.c_str()) != INVALID_FILE_ATTRIBUTES; }))
      return Fail("no profile installed as " + result_.installedProfile);
    Pause(2000);  // its report is answered
    Log("installed " + result_.installedProfile);
    return true;
  }
  bool Close() {
    PostMessageA(frame_, WM_SYSCOMMAND, SC_CLOSE, 0);
    WaitFor([] { return false; });  // until the program ended
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process_.hProcess, &code);
    if (code != 0) return Fail("Vxpilot ended with " + std::to_string(code));
    Log("Vxpilot closed");
    return true;
  }

  const RoadOptions& options_;
  RoadResult& result_;
  PROCESS_INFORMATION process_{};
  Clock::time_point deadline_;
  mutable HWND frame_ = nullptr;
  HWND wizard_ = nullptr;
  HWND answered_ = nullptr;
  std::string vxtuneFolder_;  // Vxtune's output folder
};

}  // namespace

std::string KeptSettingsFile(const std::string& workFolder) { return workFolder + "\\virtual monitor.txt"; }

std::string SetUpControllableMonitor(const std::string& workFolder) {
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

RoadResult RunMonitorRoad(const RoadOptions& options) {
  RoadResult result;
  const auto start = Clock::now();
  {
    Road road(options, &result);
    result.ok = road.Run();
  }
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return result;
}

}  // namespace monitor_road
