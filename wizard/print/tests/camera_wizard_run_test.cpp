// The camera wizard in easy mode from its first page to the saved profile
// under Wine, in the main wizard window and through window messages: the
// start page loads the chart reference shipped beside the programs; the
// test prints that chart on the simulated press and photographs it with
// the camera of press_photograph.h (its own filters, studio flashes,
// uneven light, lens fall-off, noise), slightly from the side; the
// photograph is chosen through the file dialog, its corners dragged with
// the mouse, the comparison passed, the profile computed through the
// engine's library and saved by the last page.  lcms2 judges the saved
// profile on press colours beside the chart in a test of its own, with
// colprof's profile of the same chart beside it (the run leaves the
// camera's lines of the chart and of those colours beside the profile).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "colorlib/measure/meas_data.h"
#include "colorlib/measure/meas_settings.h"
#include "colorlib/measure/meas_text_writer.h"
#include "colorlib/spaces/spectral_tables.h"
#include "colorlib/spaces/tristimulus.h"
#include "framework/platform/tests/temp_names.h"
#include "imaging/formats/image_files.h"
#include "wizard/core/tests/file_dialog_answerer.h"
#include "wizard/core/tests/main_wizard_run.h"
#include "wizard/core/tests/message_box_answerer.h"
#include "wizard/core/tests/wizard_window_support.h"
#include "wizard/core/vx_profiling_done_page_win32.h"
#include "wizard/print/tests/camera_photograph.h"
#include "wizard/print/tests/crop_corners.h"
#include "wizard/print/tests/press_photograph.h"
#include "wizard/print/vx_dc_chart_pages_win32.h"
#include "wizard/print/vx_dc_wizard.h"
#include "wizard/print/vx_dc_wizard_data.h"
#include "wizard/print/vx_dc_wizard_win32.h"
#include "wizard/print/vx_printer_charts.h"
#include "wizard/print/vx_test_image_page_win32.h"

namespace fs = std::filesystem;

namespace {

using camera_test::kPatches;
using camera_test::kPhoto;

using wizard_test::PumpUntil;

class CameraWizardRun : public wizard_test::MainWizardRun {
 protected:
  void SetUp() override {
    MainWizardRun::SetUp();
    TVxDCWizardData reference(0, 0);
    const std::string shipped = VxProgramFile(VxProgramFolder(), kVxCameraReferenceFile);
    ASSERT_EQ(VxLoadCameraReference(&reference, shipped.c_str()), 0) << shipped;
    xyz_.reset(QsaMeasDataFromSpectra(reference.referenceData, QsaIlluminantD50Spectrum, nullptr, kQsaSigXYZ));
    ASSERT_NE(xyz_, nullptr);
    OpenWizard(VxRegisterCameraWizard);
  }
  void TearDown() override { CloseWizard(); }
  std::string Photograph() {
    const std::string path = temp_names::UniqueTempPath("camera_wizard_chart.tif");
    chart_ = press_photograph::InksOfReferences(xyz_.get());
    auto photo = press_photograph::PhotographOfChart(chart_, kPhoto, camera_test::kPhotoWidth,
                                                     camera_test::kPhotoHeight);
    EXPECT_EQ(photo->SaveAsKind(kQsaWriteTiff, path.c_str()), kQsaOk);
    return path;
  }

  QsaMeasDataPtr xyz_;
  std::vector<press_scan::Inks> chart_;
};

TEST_F(CameraWizardRun, ChartPhotographedCroppedProfiledAndSaved) {
  wizard_.Selection().wizardType = kVxCameraWizardType;
  wizard_.Selection().advancedMode = false;
  ASSERT_EQ(Next(), kVxDCStartStep);
  auto* data = dynamic_cast<TVxDCWizardData*>(wizard_.GetWizard()->GetWizardData());
  ASSERT_NE(data, nullptr);
  ASSERT_NE(data->referenceData, nullptr) << "the start page loads the shipped reference";
  EXPECT_EQ(QsaMeasDataGetCount(data->referenceData), kPatches);
  Picture("camera_wizard_start.jpg");
  ASSERT_EQ(Next(), kVxDCLoadChartStep);

  // The photograph through the file dialog; the wizard goes on by itself.
  auto* chart = Current<TVxDCLoadTestImagePage>();
  ASSERT_NE(chart, nullptr);
  const std::string photo = Photograph();
  {
    wizard_test::FileDialogAnswerer answerer({photo});
    wizard_test::Click(*chart, wizard_test::CentreOf(*chart, chart->LoadItem()));
    ASSERT_TRUE(PumpUntil(wizard_.GetHWND(), [&] { return wizard_.GetStepNumber() == kVxDCCroppingStep; }));
  }

  // The corners dragged onto the chart's; Next reads the patches and checks them.
  auto* cropping = Current<TVxDCCroppingPage>();
  ASSERT_NE(cropping, nullptr);
  int32_t corners[8] = {};
  SyntheticScanCorners(kPhoto, corners);
  wizard_test::PlaceCorners(cropping->CropDialog(), corners);
  Picture("camera_wizard_cropping.jpg");
  ASSERT_EQ(Next(), kVxDCCompareEasyStep);
  ASSERT_NE(data->sampleData, nullptr);
  EXPECT_EQ(QsaMeasDataGetCount(data->sampleData), kPatches);
  EXPECT_EQ(data->Short("CheckErrorLevel"), 0);
  Picture("camera_wizard_comparison.jpg");

  // The profile through the engine's library, then saved by the last page.
  {
    wizard_test::BoxAnswerer answerer(IDYES);
    const int32_t step = Next();  // the calculation may end within the same ticks
    ASSERT_TRUE(step == kVxDCCalculateEasyStep || step == kVxDCDoneEasyStep) << step;
    ASSERT_TRUE(PumpUntil(wizard_.GetHWND(), [&] { return wizard_.GetStepNumber() == kVxDCDoneEasyStep; }));
  }
  EXPECT_EQ(data->profileComputed, 1);
  auto* done = Current<TVxProfilingDonePage>();
  ASSERT_NE(done, nullptr);
  Picture("camera_wizard_done.jpg");
  const std::string saved = std::string(TEST_OUTPUT_DIR) + "/camera_wizard_saved.icc";
  std::remove(saved.c_str());
  {
    wizard_test::FileDialogAnswerer answerer({saved});
    wizard_test::Click(*done, wizard_test::CentreOf(*done, kVxProfileSaveAsItem));
    wizard_test::Pump();
  }
  EXPECT_EQ(data->isSaved, 1);
  ASSERT_TRUE(fs::exists(saved)) << saved;
  // The page says where the profile went: its name and its folder.
  const std::string told = done->StatusText().GetText();
  EXPECT_NE(told.find("\"camera_wizard_saved.icc\""), std::string::npos) << told;
  EXPECT_NE(told.find(fs::path(saved).parent_path().filename().string()), std::string::npos) << told;
  // Wrapped to the page, the long path still shows every character.
  RedrawWindow(done->GetHWND(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  std::string shown = done->StatusText().GetWrappedText();
  shown.erase(std::remove(shown.begin(), shown.end(), '\n'), shown.end());
  const size_t folderStart = told.find(":\\");
  ASSERT_NE(folderStart, std::string::npos) << told;
  const std::string folder = told.substr(folderStart - 1, told.find_first_of(" \"", folderStart) - folderStart + 1);
  EXPECT_NE(shown.find(folder), std::string::npos) << "shown: " << done->StatusText().GetWrappedText();
  Picture("camera_wizard_saved.jpg");
  // The camera's lines of the chart and of press colours beside it for lcms2's check.
  EXPECT_TRUE(press_photograph::WriteCheckLines(chart_, xyz_.get(),
                                                (std::string(TEST_OUTPUT_DIR) + "/camera_wizard_chart_lines.txt").c_str(),
                                                (std::string(TEST_OUTPUT_DIR) + "/camera_wizard_test_lines.txt").c_str()));
}

}  // namespace
