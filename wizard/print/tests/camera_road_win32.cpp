#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "colorlib/measure/meas_settings.h"
#include "colorlib/spaces/spectral_tables.h"
#include "imaging/formats/image_files.h"
#include "wizard/core/tests/vxpilot_driver_win32.h"
#include "wizard/core/vx_wizard_selection.h"
#include "wizard/print/tests/camera_photograph.h"
#include "wizard/print/tests/chart_corners_road_win32.h"
#include "wizard/print/tests/press_photograph.h"
#include "wizard/print/tests/print_roads_win32.h"
#include "wizard/print/vx_dc_wizard_data.h"
#include "wizard/print/vx_printer_charts.h"

namespace print_roads {
namespace {

using vxpilot_driver::Driver;
using vxpilot_driver::HasItemWithText;

// The pages' texts the road finds them by.
constexpr char kPickLight[] = "Pick a light:";
constexpr char kCameraDisplayName[] = "Camera Road Display.icc";

// The chart printed on the simulated press to its shipped references,
// its photograph by the camera of press_photograph.h, and the lines of the
// chart and of press colours beside it for the check.
bool Photograph(const RoadPlace& place, std::string* photo) {
  TVxDCWizardData reference(0, 0);
  const std::string shipped = VxProgramFile(VxProgramFolder(), kVxCameraReferenceFile);
  if (VxLoadCameraReference(&reference, shipped.c_str()) != 0) return false;
  QsaMeasDataPtr xyz(QsaMeasDataFromSpectra(reference.referenceData, QsaIlluminantD50Spectrum, nullptr, kQsaSigXYZ));
  if (!xyz) return false;
  *photo = place.work + "\\camera_chart.tif";
  const std::vector<press_scan::Inks> chart = press_photograph::InksOfReferences(xyz.get());
  auto picture = press_photograph::PhotographOfChart(chart, camera_test::kPhoto, camera_test::kPhotoWidth,
                                                     camera_test::kPhotoHeight);
  return picture->SaveAsKind(kQsaWriteTiff, photo->c_str()) == kQsaOk &&
         press_photograph::WriteCheckLines(chart, xyz.get(), (place.work + "\\camera_chart_lines.txt").c_str(),
                                           (place.work + "\\camera_test_lines.txt").c_str());
}

class Camera {
 public:
  Camera(const RoadPlace& place, bool advanced)
      : place_(place), advanced_(advanced), d_(advanced ? "camera road (advanced)" : "camera road (easy)", 900) {}

  bool Run() {
    if (!place_.closing.step.empty() && (!place_.closing.At("profile") || advanced_))
      return d_.Fail("the camera road closes the program only while computing the profile in easy mode");
    return SetUp() && d_.Start() && d_.ChooseWizard(4, advanced_, "the camera wizard's first page") &&
           ToChartPage() && LoadPhotograph() && MarkCorners() && Compare() && (!advanced_ || AdvancedSteps()) &&
           Save() && (place_.closing.At("profile") || d_.Quit());
  }
  Driver& Road() { return d_; }

 private:
  bool SetUp() {
    vxpilot_driver::ResetStoredChoice(kVxCameraWizard, advanced_);
    // Advanced mode wants a display profile for its previews.
    if (advanced_) {
      screen_ = std::make_unique<vxpilot_driver::ScreenProfile>(place_.work + "\\display.icc", kCameraDisplayName);
      if (!screen_->Associated()) return d_.Fail("the display profile cannot be associated with the screen");
    }
    if (!Photograph(place_, &photo_)) return d_.Fail("the chart photograph cannot be made in " + place_.work);
    saved_ = place_.work + "\\camera_road.icc";
    DeleteFileA(saved_.c_str());
    return true;
  }
  bool ToChartPage() {
    return d_.Next("the chart photograph's page", 120, [](HWND page) { return HasItemWithText(page, kLoadImage); });
  }
  // The photograph through the file dialog; the page goes on by itself.
  bool LoadPhotograph() {
    d_.AnswerFiles({photo_});
    d_.ClickItem(d_.Page(), GetDlgCtrlID(vxpilot_driver::ItemWithText(d_.Page(), kLoadImage)));
    return d_.WaitForPage("the cropping page after the photograph was chosen", 120,
                          [this](HWND page) { return CropDialog(page) != nullptr; });
  }
  // The four corners dragged onto the chart's corners in the photograph.
  bool MarkCorners() {
    int32_t corners[8] = {};
    SyntheticScanCorners(camera_test::kPhoto, corners);
    return MarkChartCorners(d_, CropDialog(d_.Page()), camera_test::kPhotoWidth, camera_test::kPhotoHeight, corners);
  }
  // Next reads the patches and checks them: on to the comparison, or in
  // advanced mode to the light source when the photograph passed.
  bool Compare() { return d_.Next("the next page", 120, [](HWND page) { return !CropDialog(page); }); }
  // The light source picked from the chooser (the first entry), the profile
  // computed, the photograph loaded again as the test image, then the
  // picture pages: exposure and contrast as they are, the saturated colours
  // raised by 16 %, the shadows as they are.
  bool AdvancedSteps() {
    auto isLightPage = [](HWND page) { return HasItemWithText(page, kPickLight); };
    if (!isLightPage(d_.Page()) && !d_.Next("the light source", 120, isLightPage)) return false;
    const auto choosers = vxpilot_driver::Windows(d_.Page(), [](HWND w) {
      return vxpilot_driver::ClassOf(w) == "ComboBox" && IsWindowVisible(w);
    });
    if (choosers.empty()) return d_.Fail("no chooser of the light: " + vxpilot_driver::Described(d_.Page()));
    d_.Choose(d_.Page(), GetDlgCtrlID(choosers.front()), 0);
    d_.Log("the light picked: " + d_.ChosenText(choosers.front()));
    if (!d_.Next("the test image", 300, [](HWND page) { return HasItemWithText(page, kLoadImage); })) return false;
    d_.AnswerFiles({photo_});
    const int answered = d_.FilesAnswered();
    d_.ClickItem(d_.Page(), GetDlgCtrlID(vxpilot_driver::ItemWithText(d_.Page(), kLoadImage)));
    if (!d_.WaitFor([&] { return d_.FilesAnswered() > answered && !d_.BoxShown(); }, 60, "the test image chosen"))
      return false;
    if (!d_.Next("the exposure and contrast", 120, vxpilot_driver::IsPicturePage)) return false;
    d_.Snapshot("camera_exposure");  // less exposure than the photograph's is beyond its range
    if (!d_.Next("the saturation", 120, vxpilot_driver::IsPicturePage)) return false;
    if (!RaiseSaturation()) return false;
    return d_.Next("the shadows and highlights after the recalculation", 300, vxpilot_driver::IsPicturePage);
  }
  // The preview right of the middle one clicked until the saturated
  // colours are raised by 16 %, each click once the page shows the last.
  bool RaiseSaturation() {
    for (int percent = 4; percent <= 16; percent += 4) {
      if (!d_.ClickPreview(1, 0)) return false;
      const std::string shown = "Saturated colours: +" + std::to_string(percent) + "%";
      if (!d_.WaitFor([&] { return HasItemWithText(d_.Page(), shown); }, 60, "the saturation page to show " + shown))
        return false;
    }
    d_.Snapshot("camera_saturation");
    return true;
  }
  // The profile computed and saved as the road's file: the camera's last
  // page installs nothing, and its Next asks whether to leave the profile
  // unsaved.
  bool Save() {
    if (place_.closing.At("profile"))
      return d_.NextOnce("the profile's computation", 120, vxpilot_driver::IsProfilingPage) &&
             d_.CloseAt(place_.closing, d_.ProfilingMoment(place_.closing.moment), 300);
    if (!d_.Next("the done page", 300, vxpilot_driver::IsDonePage) || !d_.SaveAs(saved_)) return false;
    d_.Snapshot(advanced_ ? "camera_advanced_done" : "camera_easy_done");
    return true;
  }

  RoadPlace place_;
  bool advanced_;
  Driver d_;
  std::string photo_, saved_;
  std::unique_ptr<vxpilot_driver::ScreenProfile> screen_;
};

}  // namespace

int CameraRoad(const RoadPlace& place, bool advanced) {
  Camera road(place, advanced);
  return road.Road().Outcome(road.Run());
}

}  // namespace print_roads
