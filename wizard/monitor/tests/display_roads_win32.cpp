#include "wizard/monitor/tests/display_roads_win32.h"

#include <windows.h>

#include <string>

#include "wizard/core/tests/vxpilot_driver_win32.h"
#include "wizard/core/vx_profiling_done_page_win32.h"
#include "wizard/core/vx_wizard_selection.h"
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

// The measuring indicator's progress bar: the share of its width drawn in
// the highlight colour (-1 while no indicator shows one).
double ProgressShown(DWORD process) {
  const auto indicators = vxpilot_driver::Windows(nullptr, [&](HWND w) {
    return vxpilot_driver::ProcessOf(w) == process && IsWindowVisible(w) &&
           GetDlgItem(w, TVxMonitorIndicatorDlg::kProgressItem);
  });
  if (indicators.empty()) return -1;
  RECT bar{};
  GetWindowRect(GetDlgItem(indicators.front(), TVxMonitorIndicatorDlg::kProgressItem), &bar);
  const int middle = (bar.top + bar.bottom) / 2;
  const auto row = vxpilot_driver::ScreenPixels(RECT{bar.left + 2, middle, bar.right - 2, middle + 1});
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  const uint32_t drawn = (GetRValue(highlight) << 16) | (GetGValue(highlight) << 8) | GetBValue(highlight);
  int count = 0;
  for (uint32_t pixel : row) count += pixel == drawn;
  return row.empty() ? -1 : double(count) / double(row.size());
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
                    options_.timeoutSeconds, "the measuring indicator's progress at a third"))
      return false;
    if (shown < 1.0 / 3) return d_.Fail("the measuring ended without its progress shown at a third of the way");
    d_.Snapshot(picture, GetDesktopWindow());
    if (!d_.WaitFor([&] { return vxpilot_driver::IsDonePage(d_.Page()); }, options_.timeoutSeconds,
                    "the measuring to end on the done page"))
      return false;
    d_.Log("measured and computed in " + std::to_string(int(d_.Seconds() - start)) + " s");
    return true;
  }
  // The last page saves and installs on Next, which ends the wizard; then
  // File > Quit.
  bool SaveAndQuit(const std::string& picture) {
    if (!d_.WaitFor([&] { return !d_.ChosenText(d_.Item(kVxProfileNameItem)).empty(); }, 60,
                    "the done page to propose the profile's name"))
      return false;
    d_.Snapshot(picture);
    if (!d_.SaveWithNext(options_.profileName)) return false;
    d_.Snapshot(picture + "_then_start_page");  // Next saved, installed and ended the wizard
    return d_.Quit();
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
                  Positioning() && Measuring("easy_4_measuring") && SaveAndQuit("easy_5_done"));
  }

 private:
  bool ModePage() {
    d_.Snapshot("easy_1_display_kind");
    d_.ClickItem(d_.Page(), TVxMonitorModeSelectPage::kLCDItem);
    return d_.Next("the instrument's page", 120, vxpilot_driver::IsInstrumentPage);
  }
  // Easy mode sets nothing up here: the instrument is placed and Next
  // measures.
  bool Positioning() {
    d_.Snapshot("easy_3_position");
    return d_.NextOnce("the measuring", 120, IsMeasuringPage);
  }
};

class Projector : public DisplayRoad {
 public:
  Projector(const RoadOptions& options, RoadResult* result) : DisplayRoad(options, result, "projector road") {}
  bool Run() {
    return Finish(SetUp(kVxProjectorWizard, true) && d_.Start() &&
                  d_.ChooseWizard(1, true, "the projector's calibration settings") && SettingsPage() &&
                  DevicePage("projector_2_instrument") && Positioning() && Measuring("projector_4_measuring") &&
                  SaveAndQuit("projector_5_done"));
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
  // Start runs the positioning over the whole screen; it ends by itself
  // once the instrument is found and the page says so.
  bool Positioning() {
    d_.Snapshot("projector_3_position");
    d_.ClickItem(d_.Page(), PositionPage::kPositionItem);
    if (!d_.WaitFor([&] { return TextOf(d_.Item(PositionPage::kStatusItem)) == kFound; }, 300,
                    "the positioning to find the instrument (\"" + std::string(kFound) + "\")"))
      return false;
    d_.Snapshot("projector_3_position_found");
    return d_.NextOnce("the measuring", 120, IsMeasuringPage);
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
