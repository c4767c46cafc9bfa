// The monitor wizard's targets kept for the next run, as a user meets
// them: Vxpilot started as a process over the simulated display
// colorimeter, the luminance target chosen on the calibration settings
// page of the advanced mode, the program quit; the next advanced run shows
// the same target, also after a run in easy mode (which has no targets of
// its own to keep).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "framework/core/registry_tree.h"
#include "wizard/core/tests/vxpilot_driver_win32.h"
#include "wizard/core/vx_wizard_selection.h"
#include "wizard/monitor/vx_calib_settings_page_win32.h"
#include "wizard/monitor/vx_monitor_mode_page_win32.h"

namespace {

using Settings = TVxMonitorCalibSettingsPage;
constexpr char kScreenRecords[] = "Software\\Kesa\\KesaCalibration\\MoniCalibration";

bool IsModePage(HWND page) {
  return vxpilot_driver::ClassOf(GetDlgItem(page, TVxMonitorModeSelectPage::kLCDItem)) != "" &&
         vxpilot_driver::ClassOf(GetDlgItem(page, Settings::kLuminanceItem)) != "ComboBox";
}
bool IsSettingsPage(HWND page) { return vxpilot_driver::ClassOf(GetDlgItem(page, Settings::kLuminanceItem)) == "ComboBox"; }

// One run: the monitor wizard in the mode, an LCD; in advanced mode the
// luminance list's text as the settings page opens, and the entry chosen
// there (-1: none); then File > Quit.
struct WizardRun {
  bool advanced;
  int choose;
  std::string shown;
};

void Go(const WizardRun& run, std::string* shown) {
  vxpilot_driver::ResetStoredChoice(kVxMonitorWizard, run.advanced);
  vxpilot_driver::Driver d(run.advanced ? "advanced run" : "easy run", 600);
  ASSERT_TRUE(d.Start()) << d.Failure();
  ASSERT_TRUE(d.ChooseWizard(0, run.advanced, "the display kind")) << d.Failure();
  ASSERT_TRUE(d.WaitForPage("the display kind", 60, IsModePage)) << d.Failure();
  d.ClickItem(d.Page(), TVxMonitorModeSelectPage::kLCDItem);
  if (run.advanced) {
    ASSERT_TRUE(d.Next("the calibration settings", 120, IsSettingsPage)) << d.Failure();
    // The page is made hidden and shown once it has set itself up.
    ASSERT_TRUE(d.WaitFor([&] { return IsWindowVisible(d.Page()) && d.Settled(d.Page()); }, 60, "the page shown"))
        << d.Failure();
    *shown = d.ChosenText(d.Item(Settings::kLuminanceItem));
    if (run.choose >= 0) d.Choose(d.Page(), Settings::kLuminanceItem, run.choose);
  }
  ASSERT_TRUE(d.Quit()) << d.Failure();
}

TEST(VxpilotMonitorTargets, TheLuminanceTargetIsKeptForTheNextRuns) {
  _putenv_s("ORVIXIO_SIMULATION", "devices = display_ambient");
  QsaDeleteRegistryKey(HKEY_CURRENT_USER, kScreenRecords);
  const WizardRun runs[] = {
      {true, 6, "No luminance target"},  // 120 cd/m2 chosen
      {true, -1, "120 (bright)"},
      {false, -1, ""},
      {true, -1, "120 (bright)"},
  };
  int n = 0;
  for (const WizardRun& run : runs) {
    SCOPED_TRACE(n++);
    std::string shown;
    ASSERT_NO_FATAL_FAILURE(Go(run, &shown));
    EXPECT_EQ(shown, run.shown);
  }
  QsaDeleteRegistryKey(HKEY_CURRENT_USER, kScreenRecords);
}

}  // namespace
