// Vxpilot by keyboard alone, as a user presses the keys: Vxpilot started
// as a process over the simulated display colorimeter, the monitor wizard
// chosen on the Welcome page and the display's kind on its page with Tab,
// Shift+Tab and Space, the Welcome page left with Return (Next is the
// default button) and the display's kind with Space on Next; the menus'
// shortcuts work from the next page; Control+Q ends the program, which
// keeps the kind chosen.  The focus is on the control the keys say, and
// the screen marks it there (pictures "keyboard_*.bmp").
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "wizard/core/tests/screen_picture.h"
#include "wizard/core/tests/vxpilot_driver_win32.h"
#include "wizard/core/vx_wizard_selection.h"
#include "wizard/monitor/vx_monitor_mode_page_win32.h"

namespace {

using Mode = TVxMonitorModeSelectPage;
constexpr int kBackItem = 1001, kNextItem = 1002, kWizardNameItem = 1042;  // the main window's
constexpr int kMonitorButton = 1, kProjectorButton = 2, kChooserItem = 13;  // the Welcome page's
constexpr char kWizardKey[] = "Software\\Kesa\\Orvix Pilot";

bool IsWelcomePage(HWND page) { return vxpilot_driver::ClassOf(GetDlgItem(page, kChooserItem)) == "ComboBox"; }
bool IsDisplayKindPage(HWND page) {
  return !IsWelcomePage(page) && vxpilot_driver::ClassOf(GetDlgItem(page, Mode::kLaptopItem)) == "Static";
}
bool IsAPageAfterThem(HWND page) { return !IsWelcomePage(page) && !IsDisplayKindPage(page); }

// A step: the keys pressed together (let go the other way round), then
// the page shown, the item with the focus (a page's; 1000 and above the
// main window's) and the wizard's name shown (null: any).
struct Step {
  const char* what;
  std::vector<WORD> keys;
  bool (*page)(HWND);
  int focus;
  const char* wizardName;
  const char* picture;  // "keyboard_<picture>.bmp" of the frame then (null: none)
};

class Keyboard {
 public:
  explicit Keyboard(vxpilot_driver::Driver& d) : d_(d) {}

  // The step's keys, then what it shows, the focus marked on the screen,
  // within a minute.
  bool Go(const Step& step) {
    if (!step.keys.empty() && !d_.PressKeys(d_.Frame(), step.keys, step.what)) return false;
    if (!d_.WaitFor([&] { return Shows(step); }, 60, std::string(step.what) + " (" + Seen() + ")")) return false;
    const HWND item = GetDlgItem(step.focus >= 1000 ? d_.Wizard() : d_.Page(), step.focus);
    if (!d_.WaitFor([&] { return FocusMarked(item); }, 60, std::string(step.what) + ": the focus marked on the screen"))
      return false;
    const std::string picture = std::string(TEST_OUTPUT_DIR) + "/keyboard_" + (step.picture ? step.picture : "") + ".bmp";
    if (step.picture && !vxpilot_driver::Picture(d_.Frame(), picture)) return d_.Fail("no picture " + picture);
    return true;
  }

 private:
  // A dotted line of black and white inside the item's rectangle on the
  // screen, as the focus is marked.
  static bool FocusMarked(HWND item) {
    RECT rect{};
    GetWindowRect(item, &rect);
    return wizard_test::ShowsFocusMark(vxpilot_driver::ScreenPixels(rect), rect.right - rect.left);
  }
  std::string WizardName() const { return vxpilot_driver::TextOf(GetDlgItem(d_.Wizard(), kWizardNameItem)); }
  bool Shows(const Step& step) const {
    HWND page = d_.Page(), focus = d_.Focus();
    if (!page || !step.page(page) || (step.wizardName && WizardName() != step.wizardName)) return false;
    const HWND dialog = step.focus >= 1000 ? d_.Wizard() : page;
    return focus && GetParent(focus) == dialog && GetDlgCtrlID(focus) == step.focus && IsWindowVisible(focus);
  }
  std::string Seen() const {
    HWND focus = d_.Focus();
    const std::string where = !focus                       ? "no window"
                              : GetParent(focus) == d_.Page()   ? "item " + std::to_string(GetDlgCtrlID(focus)) + " of the page"
                              : GetParent(focus) == d_.Wizard() ? "item " + std::to_string(GetDlgCtrlID(focus)) + " of the main window"
                                                                : "another window";
    return "the focus on " + where + ", the wizard's name \"" + WizardName() + "\"";
  }

  vxpilot_driver::Driver& d_;
};

DWORD StoredPreference(const char* name) {
  DWORD value = 0, size = sizeof value;
  RegGetValueA(HKEY_CURRENT_USER, kWizardKey, name, RRF_RT_REG_DWORD, nullptr, &value, &size);
  return value;
}

}  // namespace

TEST(VxpilotKeyboard, TheMonitorWizardGoesByKeysAlone) {
  _putenv_s("ORVIXIO_SIMULATION", "devices = display_ambient");
  vxpilot_driver::ResetStoredChoice(kVxMonitorWizard, false);
  vxpilot_driver::Driver d("keyboard", 600);
  ASSERT_TRUE(d.Start()) << d.Failure();
  const Step steps[] = {
      {"the Welcome page, the focus on its first wizard", {}, IsWelcomePage, kMonitorButton, "Monitor", "welcome"},
      {"Tab to the projector", {VK_TAB}, IsWelcomePage, kProjectorButton, "Monitor", "welcome_tab"},
      {"Space chooses the projector", {VK_SPACE}, IsWelcomePage, kProjectorButton, "Projector", nullptr},
      {"Shift+Tab back to the monitor", {VK_SHIFT, VK_TAB}, IsWelcomePage, kMonitorButton, "Projector", nullptr},
      {"Space chooses the monitor", {VK_SPACE}, IsWelcomePage, kMonitorButton, "Monitor", nullptr},
      {"Return goes on to the display's kind, the focus on its first kind", {VK_RETURN}, IsDisplayKindPage, Mode::kLCDItem,
       nullptr, "display_kind"},
      {"Tab to the tube monitor", {VK_TAB}, IsDisplayKindPage, Mode::kCRTItem, nullptr, nullptr},
      {"Tab to the laptop", {VK_TAB}, IsDisplayKindPage, Mode::kLaptopItem, nullptr, nullptr},
      {"Space chooses the laptop", {VK_SPACE}, IsDisplayKindPage, Mode::kLaptopItem, nullptr, "display_kind_laptop"},
      {"Tab past the page to Back", {VK_TAB}, IsDisplayKindPage, kBackItem, nullptr, nullptr},
      {"Tab to Next", {VK_TAB}, IsDisplayKindPage, kNextItem, nullptr, "display_kind_next"},
      {"Space presses Next", {VK_SPACE}, IsAPageAfterThem, kNextItem, nullptr, "next_page"},
  };
  Keyboard keys(d);
  for (const Step& step : steps) ASSERT_TRUE(keys.Go(step)) << d.Failure();

  // The menus' shortcuts reach the frame from the page: Control+A opens
  // the About box, whose OK takes Return, and the focus is back where it was.
  const HWND page = d.Page(), focus = d.Focus();
  ASSERT_TRUE(d.PressKeys(d.Frame(), {VK_CONTROL, 'A'}, "Control+A")) << d.Failure();
  HWND about = nullptr;
  ASSERT_TRUE(d.WaitFor([&] { return (about = FindWindowA(nullptr, "About Orvix Pilot")) != nullptr; }, 60,
                        "the About box after Control+A"))
      << d.Failure();
  ASSERT_TRUE(d.PressKeys(about, {VK_RETURN}, "Return in the About box")) << d.Failure();
  ASSERT_TRUE(d.WaitFor([&] { return !IsWindow(about) && d.Page() == page && d.Focus() == focus; }, 60,
                        "the About box closed and the focus back where it was"))
      << d.Failure();
  ASSERT_TRUE(d.QuitWithShortcut()) << d.Failure();
  EXPECT_EQ(StoredPreference("IsLCDDisplay"), 1u) << "the kind chosen with Space: a laptop's panel";
  EXPECT_EQ(StoredPreference("IsLaptopDisplay"), 1u) << "the kind chosen with Space";
}
