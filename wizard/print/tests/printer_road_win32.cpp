#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "wizard/core/tests/vxpilot_driver_win32.h"
#include "wizard/core/vx_wizard_selection.h"
#include "wizard/print/tests/print_roads_win32.h"
#include "wizard/print/vx_printer_measuring_page_win32.h"
#include "wizard/print/vx_printer_mode_page_win32.h"
#include "wizard/print/vx_printer_save_page_win32.h"
#include "wizard/print/vx_printer_separation_page_win32.h"

namespace print_roads {
namespace {

using vxpilot_driver::Driver;
using vxpilot_driver::HasItemWithText;
using Mode = TVxPrinterModeSelectionPage;
using Measuring = TVxPrinterMeasuringPage;

// The charts the road measures: the chooser's entry, its file and strips,
// and after how many strips taken by hand it goes back to the chart page
// and on again (0: it does not).
struct RoadChart {
  int entry;
  const char* file;
  int strips;
  int backAfter;
};
constexpr RoadChart kEasyChart{2, "Vx Easy CMYK 1.2.txt", 9, 3}, kDefaultChart{0, "Vx CMYK 1.1.txt", 33, 0};
constexpr int kOffsetPrinting = 4;  // the separation page's button of offset printing

// The pages' texts and items the road finds them by.
constexpr char kAllMeasured[] = "Every patch is measured.";
constexpr char kReferenced[] = "The reference patches are recorded";
constexpr char kShowReference[] = "Place the instrument on reference patch";
constexpr char kPressStart[] = "Press Start and show the table";
constexpr char kInstall[] = "Install as the printer's profile";
constexpr char kStop[] = "Stop";  // the table's Start button while it scans
constexpr int kPrinterChoice = 0x473;  // the print dialog's printer chooser
constexpr int kPrinterButton = 3, kCalibrateItem = 2;
constexpr int kHelpStepTitle = 1040;  // the main window's title of the step shown

bool IsModePage(HWND page) { return vxpilot_driver::ClassOf(GetDlgItem(page, Mode::kChartChooser)) == "ComboBox"; }
// The last page (not the computing page before it, which has a name field too).
bool IsDonePage(HWND page) {
  return vxpilot_driver::IsDonePage(page) && HasItemWithText(page, kSaveAs);
}
bool IsMeasuringPage(HWND page) { return GetDlgItem(page, Measuring::kIndexCaption) != nullptr; }
bool IsSeparationPage(HWND page) { return GetDlgItem(page, TVxPrinterSeparationPage::kNoteItem) != nullptr; }
bool IsSavePage(HWND page) {
  return GetDlgItem(page, TVxPrinterMeasuringSavePage::kSaveButton) && !IsMeasuringPage(page) && !IsModePage(page) &&
         !vxpilot_driver::IsDonePage(page);
}

class Printer {
 public:
  Printer(const RoadPlace& place, bool table, const RoadChart& chart)
      : place_(place),
        table_(table),
        chart_(chart),
        d_(table ? "printer road (table)" : "printer road (hand-held)", 1100) {}

  bool Run() {
    const vxpilot_driver::Closing& closing = place_.closing;
    if (!closing.step.empty() && !closing.At("printing") && !closing.At("measuring") && !closing.At("profile"))
      return d_.Fail("the printer road closes the program only while printing, measuring or computing the profile");
    // Each step that closes the program at its moment ends the road there.
    if (!SetUp() || !d_.Start() || !StartPage() || !PrintChart()) return false;
    if (closing.At("printing")) return true;
    if (!Technology() || !Instrument() || !Measure()) return false;
    if (closing.At("measuring")) return true;
    if (!SaveMeasurements()) return false;
    return closing.At("profile") || (Profile() && d_.Quit());
  }
  Driver& Road() { return d_; }

 private:
  bool SetUp() {
    vxpilot_driver::ResetStoredChoice(kVxPrinterWizard, false);
    measurements_ = place_.work + "\\printer_measurements.txt";
    DeleteFileA(measurements_.c_str());
    return true;
  }
  // The printer wizard (with the table alone, the start page chooses
  // measuring with the table by itself: the measuring page shows it).
  bool StartPage() {
    d_.ClickItem(d_.Page(), 1 + kPrinterButton);
    d_.Snapshot(table_ ? "printer_table_start" : "printer_start");
    return d_.ChooseWizard(kPrinterButton, false, "the printer wizard's first page") &&
           d_.WaitForPage("the printer and chart page", 60, IsModePage);
  }
  // The simulated printer chosen (the default printer), the road's chart,
  // printed through the print dialog; then the printed sheet, read back,
  // is the chart the instruments measure.
  bool PrintChart() {
    HWND page = d_.Page();
    const std::string printer = d_.ChosenText(GetDlgItem(page, Mode::kPrinterChooser));
    if (printer.rfind(place_.printer, 0) != 0 || printer.find("(CMYK)") == std::string::npos)
      return d_.Fail("the printer chooser shows \"" + printer + "\", not the CMYK printer " + place_.printer);
    d_.Choose(page, Mode::kChartChooser, chart_.entry);
    if (d_.ChosenText(GetDlgItem(page, Mode::kChartChooser)) != chart_.file)
      return d_.Fail(std::string("the chart chooser does not show ") + chart_.file);
    d_.Snapshot("printer_mode");
    d_.ClickItem(page, Mode::kPrintButton);
    if (place_.closing.At("printing")) return AnswerPrintDialog() && d_.CloseAt(place_.closing, PrintingMoment(), 120);
    return AnswerPrintDialog() &&
           d_.WaitFor([&] { return vxpilot_driver::FileExists(place_.printedChart); }, 300,
                      "the printed sheet read back as " + place_.printedChart) &&
           d_.Next("the next page", 60, [](HWND p) { return vxpilot_driver::IsInstrumentPage(p) || IsSeparationPage(p); });
  }
  // The full charts have a page for the printing technology: offset.
  bool Technology() {
    if (!IsSeparationPage(d_.Page())) return true;
    d_.ClickItem(d_.Page(), TVxPrinterSeparationPage::kFirstButton + kOffsetPrinting);
    d_.Snapshot("printer_technology");
    return d_.Next("the instrument page", 60, vxpilot_driver::IsInstrumentPage);
  }
  // Printing's moment: the print dialog just taken (the program prints in
  // one call, and the close waits for it whenever it comes).
  std::function<bool()> PrintingMoment() const {
    if (place_.closing.moment != "dialog-taken") return nullptr;
    return [] { return true; };
  }
  // The system's print dialog: the printer it shows is the road's, Print.
  bool AnswerPrintDialog() {
    HWND dialog = nullptr;
    const DWORD program = vxpilot_driver::ProcessOf(d_.Frame());
    if (!d_.WaitFor(
            [&] {
              const auto shown = vxpilot_driver::Windows(nullptr, [&](HWND w) {
                return vxpilot_driver::ProcessOf(w) == program && IsWindowVisible(w) && GetDlgItem(w, kPrinterChoice);
              });
              dialog = shown.empty() ? nullptr : shown.front();
              return dialog != nullptr;
            },
            60, "the print dialog"))
      return false;
    const std::string chosen = d_.ChosenText(GetDlgItem(dialog, kPrinterChoice));
    if (chosen != place_.printer) return d_.Fail("the print dialog chose \"" + chosen + "\", not " + place_.printer);
    d_.Settled(dialog);
    vxpilot_driver::Picture(dialog, PictureFolder() + "\\printer_print_dialog.bmp");
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(GetDlgItem(dialog, IDOK)));
    d_.Log("printed the chart to " + chosen);
    return d_.WaitFor([&] { return !IsWindow(dialog); }, 60, "the print dialog to close");
  }
  std::string PictureFolder() const {
    char folder[MAX_PATH] = {};
    return GetEnvironmentVariableA("VXPILOT_ROAD_PICTURES", folder, sizeof folder) ? folder : place_.work;
  }
  // The instrument calibrated on its white tile.
  bool Instrument() {
    d_.ClickItem(d_.Page(), kCalibrateItem);
    d_.Snapshot("printer_instrument");
    return d_.Next("the measuring page", 120, IsMeasuringPage);
  }
  std::string Status() const { return vxpilot_driver::TextOf(d_.Item(Measuring::kStatusText)); }
  std::string Error() const { return vxpilot_driver::TextOf(d_.Item(Measuring::kErrorText)); }
  // The user presses the instrument's key (the simulation reads the key file).
  void PressKey() {
    FILE* keys = std::fopen(place_.keys.c_str(), "ab");
    if (keys) std::fputs("press\n", keys), std::fclose(keys);
  }
  // One press of the key, then the page's answer: its status or error changed.
  bool Press(const std::string& what) {
    const std::string before = Status() + "|" + Error();
    PressKey();
    return d_.WaitFor([&] { return Status() + "|" + Error() != before; }, 120,
                      "the page's answer to the key pressed for " + what + " (status: \"" + Status() + "\")");
  }
  // By hand: strip after strip with the key, as the page asks; a refused
  // swipe (the simulated hand slips once) is swiped again.  On the table:
  // Start, the reference patches shown with the key, Start again to scan.
  bool Measure() {
    if (!d_.WaitFor([&] { return !Status().empty(); }, 60, "the measuring page's first instruction")) return false;
    d_.Settled(d_.Frame());
    const bool tableShown = Status().find(kPressStart) != std::string::npos;
    if (tableShown != table_)
      return d_.Fail(std::string("the measuring page measures ") + (tableShown ? "with" : "without") + " the table");
    d_.Snapshot(table_ ? "printer_table_measuring" : "printer_measuring");
    if (place_.closing.At("measuring")) return CloseWhileMeasuring();
    if (table_ ? !Referenced() : !Swiped()) return false;
    if (!d_.WaitFor([&] { return Status().find(kAllMeasured) != std::string::npos; }, 600,
                    "every patch measured (the page's status: \"" + Status() + "\", error: \"" + Error() + "\")"))
      return false;
    d_.Log(Status());
    d_.Snapshot(table_ ? "printer_table_measured" : "printer_measured");
    return d_.Next("the page saving the measurements", 60, IsSavePage);
  }
  // The measuring's moments, each with readings taken (quitting asks only
  // then): by hand once the page took the first strip, or with the key
  // pressed for the second before the page answers; on the table while it
  // scans, once it took a strip (or all of them, should the road look too
  // late).
  bool CloseWhileMeasuring() {
    const std::string& moment = place_.closing.moment;
    std::function<bool()> reached;
    if (moment == "first-strip" && !table_) {
      if (!Press(Status())) return false;
      reached = [] { return true; };
    } else if (moment == "key-pressed" && !table_) {
      if (!Press(Status())) return false;
      PressKey();
      reached = [] { return true; };
    } else if (moment == "scanning" && table_) {
      if (!Referenced()) return false;
      reached = [this] {
        const bool scanning = vxpilot_driver::TextOf(d_.Item(Measuring::kStartButton)) == kStop;
        return (scanning && Status().rfind(Asked(1), 0) != 0) || Status().find(kAllMeasured) != std::string::npos;
      };
    }
    return d_.CloseAt(place_.closing, reached, 120);
  }
  bool Swiped() {
    int refused = 0;
    bool wentBack = false;
    for (int press = 0; press < chart_.strips + 8 && Status().find(kAllMeasured) == std::string::npos; ++press) {
      if (!wentBack && chart_.backAfter && Status().rfind(Asked(chart_.backAfter + 1), 0) == 0) {
        if (!BackAndOnAgain()) return false;
        wentBack = true;
      }
      const std::string asked = Status();
      if (!Press(asked)) return false;
      if (Error().empty()) continue;
      ++refused;
      d_.Log("refused: " + Error() + " (asked: " + asked + ")");
      d_.Snapshot("printer_measuring_refused");
    }
    if (refused != 1) return d_.Fail("the slipped swipe was refused " + std::to_string(refused) + " times, not once");
    if (chart_.backAfter && !wentBack) return d_.Fail("the road never went back while measuring");
    return true;
  }
  // The step's title above the page, the last the main window shows of a page.
  std::string HelpStepTitle() const { return vxpilot_driver::TextOf(GetDlgItem(d_.Wizard(), kHelpStepTitle)); }
  // How the page's status asking for strip n (from 1) starts.
  static std::string Asked(int strip) { return "Measure strip " + std::to_string(strip) + ":"; }
  // Back to the chart page mid-measuring, then on again (the instrument
  // calibrated once more): the page asks for the strip after those taken,
  // which are kept, and nothing was asked on the way.
  bool BackAndOnAgain() {
    const std::string asked = Status(), measuringTitle = HelpStepTitle();
    const size_t boxes = d_.BoxTexts().size();
    if (!d_.Back("the printer and chart page", 60, IsModePage) ||
        !d_.WaitFor([&] { return HelpStepTitle() != measuringTitle; }, 60, "the chart page's help"))
      return false;
    d_.Settled(d_.Frame());
    d_.Snapshot("printer_back_while_measuring");
    if (!d_.Next("the instrument page", 60, vxpilot_driver::IsInstrumentPage) || !Instrument() ||
        !d_.WaitFor([&] { return !Status().empty(); }, 60, "the measuring page's instruction once more"))
      return false;
    d_.Settled(d_.Frame());
    d_.Snapshot("printer_measuring_again");
    if (d_.BoxTexts().size() != boxes) return d_.Fail("going back and on asked: " + d_.BoxTexts().back());
    if (Status() != asked)
      return d_.Fail("back on the measuring page, it asks \"" + Status() + "\", not \"" + asked + "\"");
    d_.Log("back on the measuring page, the strips taken kept: " + Status());
    return true;
  }
  bool Referenced() {
    d_.ClickItem(d_.Page(), Measuring::kStartButton);
    if (!d_.WaitFor([&] { return Status().find(kShowReference) != std::string::npos; }, 60,
                    "the first reference patch asked for"))
      return false;
    for (int press = 0; press < 5 && Status().find(kReferenced) == std::string::npos; ++press) {
      d_.Log(Status());
      if (!Press(Status())) return false;
    }
    if (Status().find(kReferenced) == std::string::npos)
      return d_.Fail("the reference patches are not recorded: " + Status() + " " + Error());
    d_.Snapshot("printer_table_referenced");
    d_.ClickItem(d_.Page(), Measuring::kStartButton);
    return true;
  }
  bool SaveMeasurements() {
    d_.AnswerFiles({measurements_});
    d_.ClickItem(d_.Page(), TVxPrinterMeasuringSavePage::kSaveButton);
    if (!d_.WaitFor([&] { return vxpilot_driver::FileExists(measurements_); }, 120,
                    "the measurements saved as " + measurements_))
      return false;
    d_.Snapshot("printer_measurements_saved");
    if (place_.closing.At("profile"))
      return d_.NextOnce("the profile's computation", 120, vxpilot_driver::IsProfilingPage) &&
             d_.CloseAt(place_.closing, d_.ProfilingMoment(place_.closing.moment), 600);
    return d_.Next("the done page after the profile's computation", 600, IsDonePage);
  }
  // Installed as the printer's profile, saved and installed with Next; a
  // copy for the check.
  bool Profile() {
    HWND install = vxpilot_driver::ItemWithText(d_.Page(), kInstall);
    if (!install) return d_.Fail(std::string("the done page has no \"") + kInstall + "\"");
    d_.ClickItem(d_.Page(), GetDlgCtrlID(install));
    d_.Snapshot("printer_done");
    if (!d_.SaveWithNext(place_.profileName)) return false;
    const std::string installed = vxpilot_driver::InstalledProfilePath(place_.profileName);
    if (!CopyFileA(installed.c_str(), (place_.work + "\\printer_road.icc").c_str(), FALSE))
      return d_.Fail("the installed profile cannot be copied: " + installed);
    return true;
  }

  RoadPlace place_;
  bool table_;
  RoadChart chart_;
  Driver d_;
  std::string measurements_;
};

}  // namespace

int PrinterRoad(const RoadPlace& place, bool table, bool defaultChart) {
  Printer road(place, table, defaultChart ? kDefaultChart : kEasyChart);
  return road.Road().Outcome(road.Run());
}

}  // namespace print_roads
