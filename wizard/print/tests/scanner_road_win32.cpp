#include <windows.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "imaging/formats/image_files.h"
#include "wizard/core/tests/vxpilot_driver_win32.h"
#include "wizard/core/vx_wizard_selection.h"
#include "wizard/print/tests/camera_photograph.h"
#include "wizard/print/tests/chart_corners_road_win32.h"
#include "wizard/print/tests/press_scan.h"
#include "wizard/print/tests/print_roads_win32.h"

namespace print_roads {
namespace {

using vxpilot_driver::Driver;
using vxpilot_driver::HasItemWithText;

// The pages' texts the road finds them by.
constexpr char kLoadReference[] = "Load a reference file";
constexpr char kWhiteTaken[] = "The profile takes patch ";

// The chart printed on the simulated press: its reference file (CIELAB,
// rows of 10 patches), its scan by the scanner of press_scan.h, and the
// scanner's code values with the references of the chart and of colours
// beside it for the check.
bool Scan(const RoadPlace& place, std::string* reference, std::string* scan) {
  *reference = place.work + "\\scanner_reference.txt";
  *scan = place.work + "\\scanner_chart.tif";
  auto picture = press_scan::ScanOfChart(camera_test::kScan, camera_test::kScanWidth, camera_test::kScanHeight);
  return press_scan::WriteReference(reference->c_str()) &&
         picture->SaveAsKind(kQsaWriteTiff, scan->c_str()) == kQsaOk &&
         press_scan::WriteScans(press_scan::ChartInks(), (place.work + "\\scanner_chart_scans.txt").c_str()) &&
         press_scan::WriteScans(press_scan::TestInks(200), (place.work + "\\scanner_test_scans.txt").c_str());
}

class Scanner {
 public:
  explicit Scanner(const RoadPlace& place) : place_(place), d_("scanner road", 900) {}

  bool Run() {
    if (!place_.closing.step.empty() && !place_.closing.At("profile"))
      return d_.Fail("the scanner road closes the program only while computing the profile");
    return SetUp() && d_.Start() && d_.ChooseWizard(2, false, "the scanner wizard's first page") && Reference() &&
           LoadScan() && MarkCorners() && Save() && (place_.closing.At("profile") || d_.Quit());
  }
  Driver& Road() { return d_; }

 private:
  bool SetUp() {
    vxpilot_driver::ResetStoredChoice(kVxScannerWizard, false);
    if (!Scan(place_, &reference_, &scan_)) return d_.Fail("the chart's reference and scan cannot be made");
    saved_ = place_.work + "\\scanner_road.icc";
    DeleteFileA(saved_.c_str());
    return true;
  }
  // "Load a reference file", then Next asks for it.
  bool Reference() {
    if (!d_.WaitForPage("the reference page", 60, [](HWND page) { return HasItemWithText(page, kLoadReference); }))
      return false;
    d_.ClickItem(d_.Page(), GetDlgCtrlID(vxpilot_driver::ItemWithText(d_.Page(), kLoadReference)));
    d_.AnswerFiles({reference_});
    return d_.Next("the scanned chart's page", 120, [](HWND page) { return HasItemWithText(page, kLoadImage); });
  }
  // The scan through the file dialog; the page goes on by itself.
  bool LoadScan() {
    d_.AnswerFiles({scan_});
    d_.ClickItem(d_.Page(), GetDlgCtrlID(vxpilot_driver::ItemWithText(d_.Page(), kLoadImage)));
    return d_.WaitForPage("the cropping page after the scan was chosen", 120,
                          [](HWND page) { return CropDialog(page) != nullptr; });
  }
  bool MarkCorners() {
    int32_t corners[8] = {};
    SyntheticScanCorners(camera_test::kScan, corners);
    return MarkChartCorners(d_, CropDialog(d_.Page()), camera_test::kScanWidth, camera_test::kScanHeight, corners);
  }
  // Both charts side by side, the profile computed, the patch it took as
  // the chart's white shown, and saved as the road's file.
  bool Save() {
    if (!d_.Next("both charts", 120, [](HWND page) { return !CropDialog(page); })) return false;
    d_.Snapshot("scanner_both_charts");
    if (place_.closing.At("profile"))
      return d_.NextOnce("the profile's computation", 120, vxpilot_driver::IsProfilingPage) &&
             d_.CloseAt(place_.closing, d_.ProfilingMoment(place_.closing.moment), 300);
    return d_.Next("the done page", 300, vxpilot_driver::IsDonePage) && WhiteShown() && d_.SaveAs(saved_);
  }
  // The done page names the patch taken as white: a light near-neutral one.
  bool WhiteShown() {
    const std::vector<HWND> said = vxpilot_driver::Windows(
        d_.Page(), [](HWND w) { return vxpilot_driver::TextOf(w).rfind(kWhiteTaken, 0) == 0; });
    if (said.empty()) return d_.Fail("the done page does not say which patch the profile took as white");
    const std::string text = vxpilot_driver::TextOf(said.front());
    d_.Log(text);
    d_.Snapshot("scanner_done");
    char patch[32] = {};
    double lab[3] = {};
    if (std::sscanf(text.c_str() + sizeof kWhiteTaken - 1, "%31s (L* %lf, a* %lf, b* %lf)", patch, &lab[0], &lab[1],
                    &lab[2]) != 4 ||
        lab[0] < 85 || std::hypot(lab[1], lab[2]) > 5)
      return d_.Fail("the patch taken as white is no light near-neutral patch: " + text);
    return true;
  }

  RoadPlace place_;
  Driver d_;
  std::string reference_, scan_, saved_;
};

}  // namespace

int ScannerRoad(const RoadPlace& place) {
  Scanner road(place);
  return road.Road().Outcome(road.Run());
}

}  // namespace print_roads
