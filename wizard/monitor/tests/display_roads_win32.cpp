#include "wizard/monitor/tests/display_roads_win32.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "outside/virtualmonitor/virtual_card_file.h"
#include "wizard/core/tests/vxpilot_driver_win32.h"
#include "wizard/core/vx_profiling_done_page_win32.h"
#include "wizard/core/vx_wizard_selection.h"
#include "wizard/monitor/vx_calib_quality_pages_win32.h"
#include "wizard/monitor/vx_calib_settings_page_win32.h"
#include "wizard/monitor/vx_device_configuration_page_win32.h"
#include "wizard/monitor/vx_monitor_indicator_dlg_win32.h"
#include "wizard/monitor/vx_monitor_mode_page_win32.h"
#include "wizard/monitor/vx_monitor_position_page_win32.h"
#include "wizard/monitor/vx_monitor_targets.h"

namespace monitor_road {
namespace {

using vxpilot_driver::ClassOf;
using vxpilot_driver::TextOf;
using DevicePage = TVxDeviceConfigurationPage;
using PositionPage = TVxMonitorPositionVxPage;

// The pages' texts the road waits for.
constexpr char kCalibrated[] = "The instrument is calibrated. Click Next.";
constexpr char kFound[] = "The instrument was found in the projected image: click Next to measure.";
constexpr char kAboutTitle[] = "About Orvix Pilot";
constexpr char kStart[] = "Start";
// The questions before quitting, whose default No keeps the work.
constexpr char kQuitAnyway[] = "Quit anyway?";

// A way of ending the work over the screen, named for the log.
template <typename By>
struct Way {
  By by;
  const char* name;
};

// The ways a user stops the work the windows over the screen show, all
// from the indicator, the small window in front: its Stop clicked, Space
// on it, its close button (the window manager's, which asks the window to
// close) and Escape.
enum class StopBy { kClick, kSpace, kCloseButton, kEscape };
using StopWay = Way<StopBy>;
constexpr StopWay kStopWays[] = {{StopBy::kClick, "a click on Stop"},
                                 {StopBy::kSpace, "Space"},
                                 {StopBy::kCloseButton, "the indicator's close button"},
                                 {StopBy::kEscape, "Escape"}};

// The ways a stepped close takes in turn (StepClose): the close button of
// the window over the whole screen, Alt+F4 in it (which the window's
// default handling makes the same close), Escape in it (as the dialog
// manager hands it on) and the indicator's close button (the first way
// while no indicator shows).  Each is posted to the window it closes, so
// that a window gone by then, the work having ended by itself, takes
// nothing: keys typed would reach whichever window has the keyboard then.
enum class CloseBy { kCloseButton, kAltF4, kEscape, kIndicatorClose };
using CloseWay = Way<CloseBy>;
constexpr CloseWay kCloseWays[] = {{CloseBy::kCloseButton, "its close button"},
                                   {CloseBy::kAltF4, "Alt+F4"},
                                   {CloseBy::kEscape, "Escape"},
                                   {CloseBy::kIndicatorClose, "the indicator's close button"}};

// The stepped moments: 100 ms apart where the work over the screen is
// short (the colour field's locating); the projector's positioning, about
// ten seconds from the first plain colour to the place's disc, takes a
// moment every 500 ms from an offset of 0 to 400 ms that each run takes from
// the clock (logged), so that five runs step it by 100 ms and one run costs
// about two minutes.  (wizard_monitor_tests steps it by 100 ms in one go
// inside the program, its colours settling faster.)
struct Moments {
  DWORD first, step;
};
constexpr Moments kLocatingMoments{0, 100};
Moments PositioningMoments() { return Moments{DWORD(GetTickCount() / 1000 % 5) * 100, 500}; }

void PostClose(HWND cover, HWND indicator, CloseBy by) {
  constexpr LPARAM kAltDown = LPARAM(1) << 29;
  switch (by) {
    case CloseBy::kIndicatorClose:
      if (indicator) {
        PostMessageA(indicator, WM_SYSCOMMAND, SC_CLOSE, 0);
        return;
      }
      [[fallthrough]];
    case CloseBy::kCloseButton: PostMessageA(cover, WM_SYSCOMMAND, SC_CLOSE, 0); return;
    case CloseBy::kAltF4: PostMessageA(cover, WM_SYSKEYDOWN, VK_F4, kAltDown | 1); return;
    case CloseBy::kEscape: PostMessageA(cover, WM_COMMAND, IDCANCEL, 0); return;
  }
}

// The card holds the identity ramp (the one the positioning measures through).
bool CardLinear() {
  uint16_t ramp[3 * 256] = {};
  if (!ReadSharedCardRamp(ramp)) return false;
  for (int i = 0; i < 3 * 256; ++i)
    if (std::abs(int(ramp[i]) - (i % 256) * 257) > 1) return false;
  return true;
}

// A page of the monitor wizard's adjustment (contrast, brightness, colour
// balance, luminance): its Start button (the positioning page's, hidden on
// a monitor's, has the same text).
bool IsAdjustmentPage(HWND page) {
  HWND start = page ? vxpilot_driver::ItemWithText(page, kStart) : nullptr;
  return start && GetDlgCtrlID(start) == TVxMonitorCalibQualityPage::kStartItem && !IsPositioningPage(page);
}

// As many colours as a picture shows: the About box's picture, not the
// colour field's background and patch.
bool ShowsAPicture(const RECT& area) {
  std::vector<uint32_t> pixels = vxpilot_driver::ScreenPixels(area);
  std::sort(pixels.begin(), pixels.end());
  return std::unique(pixels.begin(), pixels.end()) - pixels.begin() >= 20;
}

bool IsGrey(uint32_t c) { return (c >> 16) == ((c >> 8) & 0xFF) && (c >> 16) == (c & 0xFF); }
bool IsFullPrimary(uint32_t c) { return c == 0xFF0000 || c == 0x00FF00 || c == 0x0000FF; }

// The screen at a quarter and at three quarters of its width, on its middle
// row, read in one picture: read one after the other, the two could show
// two plain colours the positioning shows in turn, as the gradient does.
std::pair<uint32_t, uint32_t> ScreenAcross() {
  const int w = GetSystemMetrics(SM_CXSCREEN), y = GetSystemMetrics(SM_CYSCREEN) / 2;
  const auto row = vxpilot_driver::ScreenPixels(RECT{w / 4, y, 3 * w / 4 + 1, y + 1});
  return row.empty() ? std::pair<uint32_t, uint32_t>{0, 0} : std::make_pair(row.front(), row.back());
}

// A dialog of the program over the whole middle row of the screen: the
// positioning's picture.
bool PositioningShown(DWORD process) {
  const int w = GetSystemMetrics(SM_CXSCREEN), y = GetSystemMetrics(SM_CYSCREEN) / 2;
  return !vxpilot_driver::Windows(nullptr, [&](HWND window) {
            RECT r{};
            GetWindowRect(window, &r);
            return vxpilot_driver::ProcessOf(window) == process && IsWindowVisible(window) &&
                   ClassOf(window) == "#32770" && r.left <= w / 4 && r.right > 3 * w / 4 && r.top <= y && r.bottom > y;
          }).empty();
}

// The moments of the measuring page the monitor road closes the program
// at, as the screen and the card show them: the third calibration patch
// (blue), the calibration optimiser's first and twentieth ramps in the card,
// the first patch of the chart in colour (the calibration patches and the
// optimiser's are greys and full primaries).
std::function<bool()> MeasuringMoment(const std::string& moment) {
  auto ramps = std::make_shared<CardRamps>();
  if (moment == "third-patch") return [] { return ScreenMiddle() == 0x0000FF; };
  if (moment == "first-ramp") return [ramps] { return ramps->Count() >= 1; };
  if (moment == "twentieth-ramp") return [ramps] { return ramps->Count() >= 20; };
  if (moment == "chart-colour") return [] {
    const uint32_t c = ScreenMiddle();
    return !IsGrey(c) && !IsFullPrimary(c);
  };
  return nullptr;
}

// The profile's calculation under way, seen in the user's temporary
// folder: the measuring page writes the two measurement files it hands the
// engine there ("qsa*.tmp") after the chart's last patch, and then reads
// them, computes and moves on within that one handler, so a close sent once
// they were made is handled only after the profile was computed.  The
// folder is watched from the moment this is made on.
class CalculationFilesWatch {
 public:
  CalculationFilesWatch() {
    char folder[MAX_PATH + 1] = {};
    GetTempPathA(sizeof folder, folder);
    folder_ = CreateFileA(folder, FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    overlapped_.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    Listen();
  }
  ~CalculationFilesWatch() {
    DWORD bytes = 0;
    if (listening_ && CancelIo(folder_)) GetOverlappedResult(folder_, &overlapped_, &bytes, TRUE);
    if (folder_ != INVALID_HANDLE_VALUE) CloseHandle(folder_);
    if (overlapped_.hEvent) CloseHandle(overlapped_.hEvent);
  }
  CalculationFilesWatch(const CalculationFilesWatch&) = delete;
  CalculationFilesWatch& operator=(const CalculationFilesWatch&) = delete;

  // Waits a tenth of a second at most for a change, so that the close
  // follows the files at once rather than at the road's next look.
  bool Made() {
    DWORD bytes = 0;
    if (!made_ && listening_) WaitForSingleObject(overlapped_.hEvent, 100);
    while (!made_ && listening_ && GetOverlappedResult(folder_, &overlapped_, &bytes, FALSE)) {
      made_ = Added(bytes);
      Listen();
    }
    return made_;
  }

 private:
  void Listen() {
    listening_ = folder_ != INVALID_HANDLE_VALUE && overlapped_.hEvent &&
                 ReadDirectoryChangesW(folder_, changes_, sizeof changes_, FALSE, FILE_NOTIFY_CHANGE_FILE_NAME,
                                       nullptr, &overlapped_, nullptr);
  }
  // Whether the changes reported name a calculation file made.
  bool Added(DWORD bytes) const {
    for (DWORD at = 0; bytes && at + sizeof(FILE_NOTIFY_INFORMATION) <= bytes;) {
      const auto* change = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(changes_ + at);
      const std::wstring name(change->FileName, change->FileNameLength / sizeof(WCHAR));
      if (change->Action == FILE_ACTION_ADDED && _wcsnicmp(name.c_str(), L"qsa", 3) == 0) return true;
      if (!change->NextEntryOffset) break;
      at += change->NextEntryOffset;
    }
    return false;
  }

  HANDLE folder_ = INVALID_HANDLE_VALUE;
  OVERLAPPED overlapped_{};
  alignas(DWORD) BYTE changes_[16384];
  bool listening_ = false, made_ = false;
};

std::function<bool()> ProfileMoment(const std::string& moment) {
  if (moment != "computing") return nullptr;
  auto watch = std::make_shared<CalculationFilesWatch>();
  return [watch] { return watch->Made(); };
}

// The positioning's moments: while it learns the plain colours (the same
// colour across the screen), once it shows its gradient picture (red
// across the screen), and while it reads the place found in white.
std::function<bool()> PositioningMoment(const std::string& moment, DWORD process) {
  if (moment == "plain-colours") return [process] {
    const auto [left, right] = ScreenAcross();
    return PositioningShown(process) && left == right;
  };
  if (moment == "gradient") return [process] {
    const auto [left, right] = ScreenAcross();
    return PositioningShown(process) && std::abs(int(left >> 16) - int(right >> 16)) > 40;
  };
  // The white the place found is read with, over the whole screen.
  if (moment == "place-white") return [process] {
    const auto [left, right] = ScreenAcross();
    return PositioningShown(process) && left == 0xFFFFFF && right == 0xFFFFFF;
  };
  return nullptr;
}

class DisplayRoad {
 public:
  DisplayRoad(const RoadOptions& options, RoadResult* result, const std::string& name)
      : options_(options), result_(*result), d_(name, options.timeoutSeconds) {}

 protected:
  bool SetUp(int wizardType, bool advanced) {
    const std::string failure = SetUpFreshRun(options_, wizardType, advanced, &result_);
    return failure.empty() || d_.Fail(failure);
  }
  // The instrument calibrated with the page's button; Next is enabled once
  // the page says so.
  bool DevicePage(const std::string& picture) {
    if (!d_.WaitForPage("the instrument's page", 60, vxpilot_driver::IsInstrumentPage)) return false;
    d_.Snapshot(picture);
    d_.ClickItem(d_.Page(), DevicePage::kCalibrateItem);
    if (!d_.WaitFor([&] { return TextOf(d_.Item(DevicePage::kMessageItem)) == kCalibrated; }, 120,
                    "the instrument's page to say \"" + std::string(kCalibrated) + "\""))
      return false;
    d_.Snapshot(picture + "_calibrated");
    return d_.Next("the positioning", 120, IsPositioningPage);
  }
  // The measuring page's patches, the indicator's progress seen at a third
  // of the way at least, the profile computed; the page goes on to the done
  // page by itself.
  bool Measuring(const std::string& picture) {
    const double start = d_.Seconds();
    const DWORD process = vxpilot_driver::ProcessOf(d_.Frame());
    double shown = 0;
    if (!d_.WaitFor([&] { return (shown = ProgressShown(process)) >= 1.0 / 3 || vxpilot_driver::IsDonePage(d_.Page()); },
                    options_.timeoutSeconds, "the measuring indicator's progress at a third",
                    vxpilot_driver::kLongWaitPoll))
      return false;
    if (shown < 1.0 / 3) return d_.Fail("the measuring ended without its progress shown at a third of the way");
    d_.Snapshot(picture, GetDesktopWindow());
    // A box opened over the measuring lies in front of its windows.
    HWND about = AboutOverTheScreen("the measuring");
    if (!about) return false;
    d_.Snapshot(picture + "_about", GetDesktopWindow());
    if (!CloseAbout(about, "over the measuring") || !QuitRefusedUntilTheEnd(process)) return false;
    if (!d_.WaitFor([&] { return vxpilot_driver::IsDonePage(d_.Page()); }, options_.timeoutSeconds,
                    "the measuring to end on the done page", vxpilot_driver::kLongWaitPoll))
      return false;
    d_.Log("measured and computed in " + std::to_string(int(d_.Seconds() - start)) + " s");
    return true;
  }
  // Near the measuring's end, Control+Q typed on the screen's keyboard to
  // whichever window has it and its question answered No with Return in the
  // box, round after round while the measuring windows show: so the
  // measuring ends just after a box closed, or while the keys or a box are
  // on their way (a question then comes over the page), until the done page
  // shows; then the keyboard must come back to it (Save).  The page reads a
  // patch only when no box came in front while it showed it, so each round
  // waits until the measuring has read on since the last began (its
  // indicator grew, or its windows went): rounds quicker than a patch would
  // have it show the same patch again and again without end.
  bool QuitRefusedUntilTheEnd(DWORD process) {
    using vxpilot_driver::IsDonePage;
    if (!d_.WaitFor([&] { return ProgressShown(process) >= 0.95 || IsDonePage(d_.Page()); }, options_.timeoutSeconds,
                    "the measuring indicator's progress near its end", vxpilot_driver::kLongWaitPoll))
      return false;
    d_.LeaveBoxesToRoad([](const std::string& text) { return text.find(kQuitAnyway) != std::string::npos; });
    int refused = 0;
    for (HWND box = nullptr;; ++refused) {
      const double before = ProgressShown(process);
      if (!OverScreenGone() && !d_.TypeKeys(nullptr, {VK_CONTROL, 'Q'}, "Control+Q near the measuring's end"))
        return false;
      if (!d_.WaitFor([&] { return (box = d_.BoxLeftToRoad()) || IsDonePage(d_.Page()); }, options_.timeoutSeconds,
                      "the question after Control+Q near the measuring's end, or the done page"))
        return false;
      if (!box) break;
      if (!d_.TypeKeys(box, {VK_RETURN}, "Return in the question near the measuring's end") ||
          !d_.WaitFor([&] { return !IsWindow(box); }, 60, "the question closed by Return (No)") ||
          !d_.WaitFor([&] { return ProgressShown(process) > before || OverScreenGone() || IsDonePage(d_.Page()); },
                      options_.timeoutSeconds, "the measuring to read on after the question closed",
                      vxpilot_driver::kLongWaitPoll))
        return false;
    }
    d_.Log("quitting refused " + std::to_string(refused) + " times near the measuring's end");
    return true;
  }
  // The question of a Control+Q typed as the measuring windows went, which
  // the frame took (handled by the time the done page proposes a name),
  // refused as the others; the boxes are the driver's to answer again.
  bool RefuseLateQuestion() {
    HWND box = d_.BoxLeftToRoad();
    d_.LeaveBoxesToRoad(nullptr);
    return !box || (d_.TypeKeys(box, {VK_RETURN}, "Return in the question after the measuring's end") &&
                    d_.WaitFor([&] { return !IsWindow(box); }, 60, "the question after the end closed by Return"));
  }
  // The last page saves and installs on Next, which ends the wizard and
  // shows the start page again.
  bool Save(const std::string& picture) {
    if (!d_.WaitFor([&] { return !d_.ChosenText(d_.Item(kVxProfileNameItem)).empty(); }, 60,
                    "the done page to propose the profile's name"))
      return false;
    d_.Snapshot(picture);
    result_.summaryLuminance = SummaryLuminance(d_);
    if (!RefuseLateQuestion() || !KeysReachThePage("the done page")) return false;
    if (!d_.SaveWithNext(options_.profileName)) return false;
    d_.Snapshot(picture + "_then_start_page");  // Next saved, installed and ended the wizard
    return true;
  }
  // The measuring windows gone, the keyboard is the page's again without a
  // click on the frame: the focus is in the wizard's window, and Control+A
  // typed on the screen's keyboard (where a window manager hands it on)
  // opens the About box, which Return closes, the focus back where it was;
  // and so once more (unless once), the keys then typed after the About
  // box has gone.
  bool KeysReachThePage(const std::string& page, bool once = false) {
    HWND focus = nullptr;
    if (!d_.WaitFor([&] { return (focus = d_.Focus()) && IsChild(d_.Wizard(), focus); }, 30,
                    "the keyboard's focus in the wizard's window once the measuring windows are gone (" + page + ")"))
      return false;
    for (const std::string after : {"", " after the About box"}) {
      if (!d_.TypeKeys(d_.Frame(), {VK_CONTROL, 'A'}, "Control+A on " + page + after)) return false;
      HWND about = nullptr;
      if (!d_.WaitFor([&] { return (about = FindWindowA(nullptr, kAboutTitle)) != nullptr; }, 60,
                      "the About box after Control+A on " + page + after))
        return false;
      if (!CloseAbout(about, page + after)) return false;
      if (!d_.WaitFor([&] { return d_.Focus() == focus; }, 60, "the focus back on " + page + after)) return false;
      if (once) break;
    }
    return true;
  }
  bool CloseAbout(HWND about, const std::string& where) {
    return d_.TypeKeys(about, {VK_RETURN}, "Return in the About box (" + where + ")") &&
           d_.WaitFor([&] { return !IsWindow(about); }, 60, "the About box closed by Return (" + where + ")");
  }
  // The windows over the screen that show: the small one (the indicator)
  // and the one over the whole screen; the About box is neither.
  bool OverScreen(HWND* indicator, HWND* field) const {
    *indicator = *field = nullptr;
    for (HWND w : d_.MeasuringWindows()) {
      if (TextOf(w) == kAboutTitle) continue;
      RECT r{};
      GetWindowRect(w, &r);
      (r.right - r.left >= GetSystemMetrics(SM_CXSCREEN) ? *field : *indicator) = w;
    }
    return *indicator && *field;
  }
  bool OverScreenGone() const {
    HWND indicator = nullptr, field = nullptr;
    OverScreen(&indicator, &field);
    return !indicator && !field;
  }
  // Control+A typed on the screen's keyboard while the windows over the
  // screen show, to whichever of them has it: the About box opens in front
  // of them, where the screen shows it, and takes the keyboard.
  HWND AboutOverTheScreen(const std::string& where) {
    if (!d_.TypeKeys(nullptr, {VK_CONTROL, 'A'}, "Control+A over " + where)) return nullptr;
    HWND about = nullptr;
    if (!d_.WaitFor([&] { return (about = FindWindowA(nullptr, kAboutTitle)) && IsWindowVisible(about); }, 60,
                    "the About box after Control+A over " + where))
      return nullptr;
    if (!AboutInFront(about, where)) return nullptr;
    return about;
  }
  bool AboutInFront(HWND about, const std::string& where) {
    RECT r{};
    GetWindowRect(about, &r);
    if (d_.WaitUntil([&] { return ShowsAPicture(r); }, 10000)) return true;
    d_.Fail("the About box lies behind the window over the screen (" + where + ")");
    d_.Snapshot("about_hidden", GetDesktopWindow());
    return false;
  }
  // Stopped from the indicator as the way goes (the stop it offers once the
  // page has enabled it); false when its keys cannot be typed.
  bool StopFromIndicator(HWND indicator, const StopWay& way, const std::string& where) {
    HWND stop = GetDlgItem(indicator, TVxMonitorIndicatorDlg::kStopItem);
    if (!d_.WaitFor([&] { return IsWindowEnabled(stop); }, 120, "the indicator's Stop enabled (" + where + ")"))
      return false;
    switch (way.by) {
      case StopBy::kClick: d_.ClickItem(indicator, TVxMonitorIndicatorDlg::kStopItem); return true;
      case StopBy::kSpace: return d_.TypeKeys(indicator, {VK_SPACE}, "Space on the indicator (" + where + ")");
      case StopBy::kCloseButton: PostMessageA(indicator, WM_SYSCOMMAND, SC_CLOSE, 0); return true;
      case StopBy::kEscape: return d_.TypeKeys(indicator, {VK_ESCAPE}, "Escape on the indicator (" + where + ")");
    }
    return false;
  }
  // The program closed at the road's moment instead of going on (stopped:
  // the state after the measuring window's stop, when one is closed).
  bool CloseMidway(const std::function<bool()>& reached, const std::function<bool()>& stopped, int seconds = 600) {
    return d_.CloseAt(options_.closing, reached, seconds, stopped);
  }
  bool Closes() const { return !options_.closing.step.empty(); }
  // The closing row steps its moments (StepClose) rather than waiting for one.
  bool Stepped() const { return Closes() && options_.closing.moment == "stepped"; }
  // The work over the screen closed at moments stepped from its start
  // (Moments), started anew for each, until a moment that finds it ended by
  // itself: start() begins it, ended() holds once it has (its windows may
  // still show: the close then stops the work that follows), stopped() is
  // the page as after a stop.  Each close takes the next way; after it every
  // window over the screen must go and the page be as after the stop.  Then
  // File > Quit ends the program as the row's close.
  bool StepClose(const std::string& work, Moments moments, const std::function<bool()>& start,
                 const std::function<bool()>& ended, const std::function<bool()>& stopped) {
    const double begun = d_.Seconds();
    for (int step = 0;; ++step) {
      const CloseWay& way = kCloseWays[step % std::size(kCloseWays)];
      const DWORD moment = moments.first + DWORD(step) * moments.step;
      const std::string where = work + " closed at " + std::to_string(moment) + " ms by " + way.name;
      HWND cover = nullptr;
      if (!start() || !d_.WaitFor([&] { return (cover = CoverWindow()) != nullptr; }, 120,
                                  work + "'s window over the screen (before " + where + ")"))
        return false;
      Sleep(moment);
      const bool over = ended();
      HWND indicator = nullptr, field = nullptr;
      OverScreen(&indicator, &field);
      PostClose(cover, indicator, way.by);
      if (!d_.WaitUntil([&] { return OverScreenGone() && stopped(); }, 120000))
        return d_.Fail(where + " did not stop it within 120 s: the windows over the screen " +
                       (OverScreenGone() ? "gone" : "still shown") + ", the page " + (stopped() ? "as" : "not as") +
                       " after a stop");
      if (!over) continue;
      d_.Log(work + " closed at " + std::to_string(step + 1) + " moments " + std::to_string(moments.step) +
             " ms apart from " + std::to_string(moments.first) + " ms, the last after its end, in " +
             std::to_string(int(d_.Seconds() - begun)) + " s");
      vxpilot_driver::Closing quit = options_.closing;
      quit.how = vxpilot_driver::Closing::kFileQuit;
      return d_.CloseAt(quit, [] { return true; }, 10);
    }
  }
  // The measuring window as wide as the screen (null without one).
  HWND CoverWindow() const {
    for (HWND w : d_.MeasuringWindows()) {
      RECT r{};
      GetWindowRect(w, &r);
      if (r.right - r.left >= GetSystemMetrics(SM_CXSCREEN)) return w;
    }
    return nullptr;
  }
  bool Finish(bool done) {
    result_.boxes = d_.BoxTexts();
    if (!done) result_.failure = d_.Failure();
    return done;
  }

  const RoadOptions& options_;
  RoadResult& result_;
  vxpilot_driver::Driver d_;
};

class MonitorEasy : public DisplayRoad {
 public:
  MonitorEasy(const RoadOptions& options, RoadResult* result) : DisplayRoad(options, result, "monitor road (easy)") {}
  bool Run() {
    return Finish(SetUp(kVxMonitorWizard, false) && d_.Start() &&
                  d_.ChooseWizard(0, false, "the display kind") && ModePage() && DevicePage("easy_2_instrument") &&
                  (Stepped() ? SteppedLocating() : Positioning() &&
                  (Closes() ? CloseMidway(options_.closing.At("profile") ? ProfileMoment(options_.closing.moment)
                                                                         : MeasuringMoment(options_.closing.moment),
                                          BackFromMeasuring(), options_.timeoutSeconds)
                            : Measuring("easy_4_measuring") && Save("easy_5_done") && AdjustmentPages() &&
                                  d_.Quit())));
  }

 private:
  bool ModePage() {
    d_.Snapshot("easy_1_display_kind");
    d_.ClickItem(d_.Page(), TVxMonitorModeSelectPage::kLCDItem);
    return d_.Next("the instrument's page", 120, vxpilot_driver::IsInstrumentPage);
  }
  // The measuring's stop goes back to the positioning.
  std::function<bool()> BackFromMeasuring() {
    return [this] {
      HWND page = d_.Page();
      return page && !IsMeasuringPage(page) && !vxpilot_driver::IsDonePage(page);
    };
  }
  // The colour field's locating of the instrument, where the measuring
  // starts, closed at stepped moments: Next on the positioning page starts
  // it, the indicator comes once it has ended, and a stop goes back to the
  // positioning page (made anew).
  bool SteppedLocating() {
    HWND from = nullptr;
    const auto start = [this, &from] {
      from = d_.Page();
      d_.ClickAt(d_.Wizard(), vxpilot_driver::kNextButton);
      return true;
    };
    const auto located = [this] {
      HWND indicator = nullptr, field = nullptr;
      OverScreen(&indicator, &field);
      return indicator != nullptr;
    };
    const auto back = [this, &from] {
      HWND page = d_.Page();
      return page && page != from && IsPositioningPage(page);
    };
    return StepClose("the locating", kLocatingMoments, start, located, back);
  }
  // Easy mode sets nothing up here: the instrument is placed and Next
  // measures.
  bool Positioning() {
    d_.Snapshot("easy_3_position");
    return d_.NextOnce("the measuring", 120, IsMeasuringPage);
  }
  // The monitor wizard again, in advanced mode for the LCD with a luminance
  // target and without the pre-calibration: on every page between the
  // positioning and the measuring that offers the adjustment's Start (the
  // wizard's own steps decide which: for an LCD with a luminance target
  // the contrast, the colour balance and the backlight's luminance), Start
  // and then each way of stopping from the indicator, the keyboard back
  // on the page each time; then on the measuring page the About box
  // opened over the running work, and Stop clicked under it.
  bool AdjustmentPages() {
    using Settings = TVxMonitorCalibSettingsPage;
    if (!d_.ChooseWizard(0, true, "the display kind")) return false;
    d_.ClickItem(d_.Page(), TVxMonitorModeSelectPage::kLCDItem);
    if (!d_.Next("the calibration settings", 120) ||
        !d_.WaitFor([&] { return ClassOf(d_.Item(Settings::kLuminanceItem)) == "ComboBox"; }, 60,
                    "the calibration settings' choosers"))
      return false;
    d_.Choose(d_.Page(), Settings::kLuminanceItem, VxLuminanceEntryFor(120) - 1);
    if (!d_.Next("the instrument's page", 120, vxpilot_driver::IsInstrumentPage) || !DevicePage("adjust_1_instrument") ||
        !d_.Next("the first adjustment page", 150, IsAdjustmentPage))
      return false;
    int pages = 0;
    for (HWND page = d_.Page(); IsAdjustmentPage(page); page = d_.Page()) {
      const std::string name = "adjustment page " + std::to_string(++pages) + " (\"" +
                               TextOf(GetDlgItem(page, TVxMonitorCalibQualityPage::kTextItem)) + "\")";
      for (const StopWay& way : kStopWays)
        if (!StartAndStop(name, way)) return false;
      d_.Snapshot("adjust_" + std::to_string(pages + 1) + "_page_after_the_stops");
      if (!d_.NextOnce("the page after " + name, 120, [page](HWND shown) { return shown != page; })) return false;
    }
    if (pages != 3) return d_.Fail("the advanced route for an LCD with a luminance target showed " +
                                   std::to_string(pages) + " adjustment pages, not 3");
    return StopUnderTheAbout();
  }
  bool StartAndStop(const std::string& page, const StopWay& way) {
    const std::string where = page + ", " + way.name;
    d_.ClickItem(d_.Page(), TVxMonitorCalibQualityPage::kStartItem);
    HWND indicator = nullptr, field = nullptr;
    if (!d_.WaitFor([&] { return OverScreen(&indicator, &field); }, 120,
                    "the colour field and the indicator after Start (" + where + ")") ||
        !StopFromIndicator(indicator, way, where) ||
        !d_.WaitFor([&] { return OverScreenGone(); }, 60, "the windows over the screen gone after " + where))
      return false;
    return KeysReachThePage(where, true);
  }
  // The measuring after the adjustment pages: the About box opened over it
  // lies in front; Stop clicked on the indicator meanwhile takes the
  // windows away under it, and the box stays in front and takes Return;
  // then the keyboard is the page's (the one before the measuring).
  bool StopUnderTheAbout() {
    HWND indicator = nullptr, field = nullptr;
    if (!IsMeasuringPage(d_.Page()) ||
        !d_.WaitFor([&] { return OverScreen(&indicator, &field); }, 120,
                    "the measuring's colour field and indicator after the adjustment pages"))
      return d_.Fail("no measuring after the adjustment pages");
    HWND about = AboutOverTheScreen("the advanced measuring");
    if (!about) return false;
    d_.Snapshot("adjust_5_about_over_the_measuring", GetDesktopWindow());
    d_.ClickItem(indicator, TVxMonitorIndicatorDlg::kStopItem);
    if (!d_.WaitFor([&] { return OverScreenGone(); }, 60, "the measuring's windows gone after Stop under the About box"))
      return false;
    d_.Snapshot("adjust_6_about_after_stop", GetDesktopWindow());
    if (!IsWindowVisible(about)) return d_.Fail("the About box went with the measuring's windows");
    return AboutInFront(about, "after the measuring's stop") && CloseAbout(about, "after the measuring's stop") &&
           KeysReachThePage("the page after the measuring's stop", true);
  }
};

class Projector : public DisplayRoad {
 public:
  Projector(const RoadOptions& options, RoadResult* result) : DisplayRoad(options, result, "projector road") {}
  bool Run() {
    if (Closes() && !options_.closing.At("positioning"))
      return Finish(d_.Fail("the projector road closes the program only while positioning"));
    return Finish(SetUp(kVxProjectorWizard, true) && d_.Start() &&
                  d_.ChooseWizard(1, true, "the projector's calibration settings") && SettingsPage() &&
                  DevicePage("projector_2_instrument") && Positioning() &&
                  (Closes() || (Measuring("projector_4_measuring") && Save("projector_5_done") && d_.Quit())));
  }

 private:
  // The page makes its choosers as it sets itself up.
  bool SettingsPage() {
    using Settings = TVxMonitorCalibSettingsPage;
    if (!d_.WaitFor([&] { return ClassOf(d_.Item(Settings::kWhiteItem)) == "ComboBox"; }, 60,
                    "the calibration settings' choosers"))
      return false;
    HWND page = d_.Page();
    d_.Choose(page, Settings::kWhiteItem, VxSelectionForKelvin(6500, false) - 1);
    d_.Choose(page, Settings::kGammaItem, kVxGammaEntry22 - 1);
    d_.Snapshot("projector_1_settings");
    return d_.Next("the instrument's page", 120, vxpilot_driver::IsInstrumentPage);
  }
  // Start runs the positioning over the whole screen, its picture shown as
  // the colour field is while it learns the plain colours; it ends by
  // itself once the instrument is found and the page says so.
  bool Positioning() {
    d_.Snapshot("projector_3_position");
    const DWORD process = vxpilot_driver::ProcessOf(d_.Frame());
    // A stop once the gradient was read takes the position found so far;
    // before, the page is as before Start, and always after the picture's
    // X window was destroyed (nothing of it lay under the instrument any
    // more), unless the positioning had ended by itself first.  The card
    // keeps the identity ramp the positioning measures through.
    const std::string untouched = TextOf(d_.Item(PositionPage::kStatusItem));
    const bool destroyed = options_.closing.how == vxpilot_driver::Closing::kScreenWindowDestroyed;
    const auto stopped = [this, untouched, destroyed] {
      const std::string status = TextOf(d_.Item(PositionPage::kStatusItem));
      const bool placeKept = !destroyed || d_.WindowGoneFirst();
      return ((placeKept && status == kFound) || status == untouched) && CardLinear();
    };
    const auto start = [this] {
      d_.ClickItem(d_.Page(), PositionPage::kPositionItem);
      return true;
    };
    if (Stepped())
      return StepClose("the positioning", PositioningMoments(), start, [this] { return !CoverWindow(); }, stopped);
    start();
    if (options_.closing.At("positioning"))
      return CloseMidway(PositioningMoment(options_.closing.moment, process), stopped);
    const auto plain = PositioningMoment("plain-colours", process);
    HWND picture = nullptr;
    if (!d_.WaitFor([&] { return plain() && (picture = CoverWindow()); }, 120, "the positioning's plain colours") ||
        !PictureOverTheScreen(picture))
      return false;
    if (!d_.WaitFor([&] { return TextOf(d_.Item(PositionPage::kStatusItem)) == kFound; }, 300,
                    "the positioning to find the instrument (\"" + std::string(kFound) + "\")"))
      return false;
    d_.Snapshot("projector_3_position_found");
    return KeysReachThePage("the positioning page") && d_.NextOnce("the measuring", 120, IsMeasuringPage);
  }
  // The picture as the colour field is shown: borderless over the whole
  // screen, the indicator (the small window) in front of it.
  bool PictureOverTheScreen(HWND picture) {
    HWND indicator = nullptr;
    for (HWND w : d_.MeasuringWindows())
      if (w != picture) indicator = w;
    if (!indicator) return d_.Fail("the positioning shows no indicator");
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    RECT window{}, client{};
    GetWindowRect(picture, &window);
    GetClientRect(picture, &client);
    if (window.left != 0 || window.top != 0 || client.right != width || client.bottom != height)
      return d_.Fail("the positioning picture is not borderless over the whole screen");
    for (HWND above = GetWindow(picture, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV))
      if (above == indicator) return true;
    return d_.Fail("the positioning picture lies in front of its indicator");
  }
};

}  // namespace

RoadResult RunMonitorEasyRoad(const RoadOptions& options) {
  return RunTimed([&](RoadResult* result) { return MonitorEasy(options, result).Run(); });
}
RoadResult RunProjectorRoad(const RoadOptions& options) {
  return RunTimed([&](RoadResult* result) { return Projector(options, result).Run(); });
}

}  // namespace monitor_road
