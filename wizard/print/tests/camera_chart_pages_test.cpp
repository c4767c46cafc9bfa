// The camera wizard's chart pages under Wine: the chart photograph chosen
// through the file dialog (other pictures refused), a photograph of the
// small test chart drawn by the test cropped on the cropping page (its
// corners dragged with the mouse) with its checks run on Next, the comparison page paging through the checks'
// messages with mouse clicks, and the test image shown through a profile
// the engine made and turned by quarter turns.  Every page is saved as a
// picture of the screen.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "colorlib/measure/meas_data.h"
#include "engine/api/tsmcore.h"
#include "framework/core/property_tree.h"
#include "framework/core/string_tables.h"
#include "framework/platform/tests/temp_names.h"
#include "imaging/formats/image_files.h"
#include "imaging/views/tests/synthetic_scan.h"
#include "wizard/core/tests/file_dialog_answerer.h"
#include "wizard/core/tests/message_box_answerer.h"
#include "wizard/core/tests/profile_calculation_support.h"
#include "wizard/core/tests/wizard_window_support.h"
#include "wizard/core/vx_wizard.h"
#include "wizard/print/tests/camera_test_chart.h"
#include "wizard/print/tests/crop_corners.h"
#include "wizard/print/tests/print_page_fixture.h"
#include "wizard/print/vx_dc_chart_pages_win32.h"
#include "wizard/print/vx_test_image_page_win32.h"
#include "wizard/print/vx_dc_wizard.h"
#include "wizard/print/vx_dc_wizard_data.h"
#include "wizard/print/vx_dc_wizard_win32.h"

namespace {

using namespace camera_test;

// The photograph: the chart's rows of 5 patches run down its 4 columns, as
// the cropping reads them, seen slightly from the side in a 900 x 700 picture.
constexpr SyntheticChart kPhoto{{520, 60, 150, 30, 560, 60, 0.1, -0.05, 1}, kRows, kColumns};

// How the chart was photographed: evenly, its white clipped, or under warm
// light (red 1, green 0.80, blue 0.52 of a white light's).
enum Shot { kEven, kWhiteClipped, kWarmLight };

Rgb PhotographedAt(int column, int row, Shot shot) {
  const Lab lab = ReferenceAt(column, row);
  if (shot == kWhiteClipped && lab[0] > 90) return {250, 240, 240};
  const Rgb rgb = CameraOf(lab);
  if (shot == kWarmLight) return {rgb[0], rgb[1] * 0.80, rgb[2] * 0.52};
  return rgb;
}

using wizard_test::KeepHandle;

class CameraChartPages : public wizard_test::PrintPageTest {
 protected:
  void SetUp() override {
    PrintPageTest::SetUp();
    prefs_ = QsaNewPropertyTree();
    data_.referenceData = QsaMeasDataNew(kQsaSigLab, kPatches, kColumns);
    for (int i = 0; i < kPatches; ++i) {
      const Lab lab = ReferenceAt(i / kColumns, i % kColumns);
      const double values[10] = {lab[0], lab[1], lab[2]};
      QsaMeasDataSetPatch(data_.referenceData, i, values);
    }
  }
  void TearDown() override {
    QsaDisposePropertyTree(prefs_, true);
    PrintPageTest::TearDown();
  }
  // A TIFF photograph of the chart, written by the test.
  std::string Photograph(const char* name, Shot shot) {
    const std::string path = temp_names::UniqueTempPath(name);
    auto photo = DrawSyntheticScan(kPhoto, 900, 700, 2, [&](int column, int row, uint8_t* rgb) {
      const Rgb value = PhotographedAt(column, row, shot);
      for (int c = 0; c < 3; ++c) rgb[c] = uint8_t(value[c] + 0.5);
    });
    EXPECT_EQ(photo->SaveAsKind(kQsaWriteTiff, path.c_str()), kQsaOk);
    return path;
  }
  // The corners dragged onto the chart's.
  static void PlaceCorners(TVxDCCroppingPage* page) {
    int32_t placed[8] = {};
    SyntheticScanCorners(kPhoto, placed);
    wizard_test::PlaceCorners(page->CropDialog(), placed);
  }
  // The cropping page on the photograph with its corners placed.
  TVxDCCroppingPage* Crop(const std::string& photo) {
    data_.scannedImagePath = photo;
    auto* page = Show(new TVxDCCroppingPage(&data_, &host_, prefs_));
    PlaceCorners(page);
    return page;
  }
  std::vector<std::string> Boxes(wizard_test::BoxAnswerer& answerer) {
    wizard_test::Pump();
    return answerer.Texts();
  }

  TVxDCWizardData data_{1, 0, KeepHandle};
  QsaPropertyTree* prefs_ = nullptr;
};

TEST_F(CameraChartPages, TheChartPageTakesAnRgbPhotographThroughTheFileDialog) {
  auto* page = Show(new TVxDCLoadTestImagePage(&data_, &host_, true, false));
  EXPECT_EQ(page->BackgroundName(), "DCLoadTestChartPage");
  EXPECT_EQ(page->RotateButton(true).IsVisible(), 0);
  EXPECT_EQ(page->CanGoNext(), 0);
  Picture("camera_chart_image_page.jpg");
  const std::string before = data_.scannedImagePath;
  // A picture of another colour space is refused by its name and space,
  // saying that an RGB picture is needed.
  const struct {
    const char* file;
    std::vector<std::string> told;
  } refused[] = {{"scan_cmyk.tif", {"\"scan_cmyk.tif\"", "a CMYK picture", "RGB picture", "in RGB colour"}},
                 {"scan_grey.tif", {"\"scan_grey.tif\"", "a greyscale picture", "in RGB colour"}},
                 {"missing.tif", {"\"missing.tif\"", "could not be read"}}};
  const int nexts = host_.Count(kVxCmdNext);
  for (const auto& r : refused) {
    const std::string path = std::string(SCANNER_TEST_IMAGES) + "/" + r.file;
    wizard_test::BoxAnswerer answerer;
    EXPECT_NE(page->LoadChart(path.c_str()), kQsaOk) << path;
    const auto boxes = Boxes(answerer);
    ASSERT_EQ(boxes.size(), 1u) << path;
    for (const std::string& told : r.told) EXPECT_NE(boxes[0].find(told), std::string::npos) << told << " in " << boxes[0];
  }
  EXPECT_EQ(host_.Count(kVxCmdNext), nexts);
  EXPECT_EQ(data_.scannedImagePath, before);
  // The load button pressed with the mouse opens the file dialog.
  const std::string photo = Photograph("camera_chart.tif", kEven);
  {
    wizard_test::FileDialogAnswerer answerer({photo});
    ClickItem(page, page->LoadItem());
    EXPECT_EQ(answerer.Proposals().size(), 1u);
  }
  EXPECT_EQ(data_.scannedImagePath, photo);
  EXPECT_EQ(host_.Count(kVxCmdNext), nexts + 1);  // on at once
  Drop(page);
}

// Cropped and checked: a clipped white gives only its message and makes the
// comparison step available; an even photograph gives none; under warm
// light the light's colour is named first, then the grey balance it spoils
// (the white is not called too dark).
TEST_F(CameraChartPages, CroppingReadsThePatchesAndRunsTheChecks) {
  const struct {
    Shot shot;
    QsaStatus level;
    std::vector<std::string> titles;
  } cases[] = {{kEven, kQsaOk, {}},
               {kWarmLight, kQsaCancelled, {QsaGetString(kVxCheckColourCast), QsaGetString(kVxCheckGreyBalance)}},
               {kWhiteClipped, kQsaCancelled, {QsaGetString(kVxCheckWhiteTooBright)}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shot);
    auto* page = Crop(Photograph("camera_cropping.tif", c.shot));
    if (c.shot == kWhiteClipped) Picture("camera_cropping_page.jpg");
    const int nexts = host_.Count(kVxCmdNext), republished = host_.Count(kVxCmdRepublishSteps);
    page->OnNext();
    EXPECT_EQ(host_.Count(kVxCmdNext), nexts + 1);
    EXPECT_EQ(host_.Count(kVxCmdRepublishSteps), republished + 1);
    ASSERT_NE(data_.sampleData, nullptr);
    EXPECT_EQ(data_.sampleData->colorSpace, kQsaSigRGB);
    for (int i = 0; i < kPatches; ++i) {
      const Rgb want = PhotographedAt(i / kColumns, i % kColumns, c.shot);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(data_.sampleData->values[i * data_.sampleData->channels + k], want[k], 2) << i;
    }
    EXPECT_EQ(data_.Short("CheckErrorLevel"), c.level);
    EXPECT_EQ(data_.Int("CheckErrorsExist"), c.level != kQsaOk);
    std::vector<std::string> titles;
    for (int i = 0; i < data_.Report().count; ++i) titles.push_back(data_.Report().entries[i].title);
    EXPECT_EQ(titles, c.titles);
    EXPECT_NE(QsaGetSubTree(prefs_, "DCMeasureDataCheckPrefs"), nullptr);  // the thresholds written
    Drop(page);
    if (c.shot == kWarmLight) {
      auto* comparison = Show(new TVxDCCompareAnalyzeChartPage(&data_, &host_));
      Picture("camera_comparison_page_warm_light.jpg");
      Drop(comparison);
    }
  }
  // The advanced comparison after the failed check: its message, and a
  // question before going on; No keeps the page.
  auto* page = Show(new TVxDCCompareAnalyzeChartPage(&data_, &host_));
  EXPECT_EQ(page->Counter().GetText(), "1/1");
  std::string message = QsaGetString(22222);
  message += std::string("\n") + QsaGetString(22223);
  EXPECT_EQ(page->Message().GetText(), message);
  EXPECT_EQ(page->CanGoNext(), 1);
  Picture("camera_comparison_page.jpg");
  const int nexts = host_.Count(kVxCmdNext);
  for (const int answer : {IDNO, IDYES}) {
    wizard_test::BoxAnswerer answerer(answer);
    page->OnNext();
    const auto boxes = Boxes(answerer);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], QsaGetString(91070));
  }
  EXPECT_EQ(host_.Count(kVxCmdNext), nexts + 1);
  Drop(page);
}

// Three messages paged with the mouse; easy mode shows them too but asks
// nothing; a photograph without findings is said to have passed, without
// arrows; after differing patch counts Next stays off.
TEST_F(CameraChartPages, TheComparisonPagesThroughTheMessages) {
  DCCheckReport& report = data_.Report();
  report.count = 3;
  for (int i = 0; i < 3; ++i) {
    std::snprintf(report.entries[i].title, sizeof report.entries[i].title, "Title %d", i + 1);
    std::snprintf(report.entries[i].text, sizeof report.entries[i].text, "Text %d", i + 1);
  }
  data_.Short("CheckErrorLevel") = kQsaCancelled;
  auto* page = Show(new TVxDCCompareAnalyzeChartPage(&data_, &host_));
  EXPECT_EQ(page->BackgroundName(), "DCCompareAnalyzeChartPage");
  const struct {
    const char* counter;
    const char* message;
    int previous, next;
  } steps[] = {{"1/3", "Title 1\nText 1", 0, 1}, {"2/3", "Title 2\nText 2", 1, 1}, {"3/3", "Title 3\nText 3", 1, 0}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.counter);
    EXPECT_EQ(page->Counter().GetText(), s.counter);
    EXPECT_EQ(page->Message().GetText(), s.message);
    EXPECT_EQ(page->PreviousButton().IsEnabled(), s.previous);
    EXPECT_EQ(page->NextButton().IsEnabled(), s.next);
    if (s.next) ClickItem(page, page->NextItem());
  }
  ClickItem(page, page->PreviousItem());
  EXPECT_EQ(page->Counter().GetText(), "2/3");
  Picture("camera_comparison_page_messages.jpg");
  Drop(page);

  data_.Int("AdvancedMode") = 0;
  page = Show(new TVxDCCompareAnalyzeChartPage(&data_, &host_));
  EXPECT_EQ(page->BackgroundName(), "DCCompareChartPage");
  // Easy mode tells what the checks found as well.
  EXPECT_EQ(page->Message().IsVisible(), 1);
  EXPECT_EQ(page->Message().GetText(), "Title 1\nText 1");
  EXPECT_EQ(page->Counter().GetText(), "1/3");
  {
    wizard_test::BoxAnswerer answerer;
    const int nexts = host_.Count(kVxCmdNext);
    page->OnNext();
    EXPECT_TRUE(Boxes(answerer).empty());
    EXPECT_EQ(host_.Count(kVxCmdNext), nexts + 1);
  }
  Picture("camera_comparison_page_easy.jpg");
  Drop(page);
  report.count = 0;
  data_.Short("CheckErrorLevel") = kQsaOk;
  page = Show(new TVxDCCompareAnalyzeChartPage(&data_, &host_));
  EXPECT_EQ(page->Message().GetText(), QsaGetString(91071));
  EXPECT_EQ(page->Counter().GetText(), "");
  EXPECT_EQ(page->PreviousButton().IsVisible(), 0) << "no arrows without messages to page through";
  EXPECT_EQ(page->NextButton().IsVisible(), 0);
  Picture("camera_comparison_page_passed.jpg");
  data_.Short("CheckErrorLevel") = kQsaNoConversion;
  EXPECT_EQ(page->CanGoNext(), 0);
  Drop(page);
}

// The registered wizard's chart steps make these pages; a failed check on
// leaving its cropping page makes the advanced comparison step available.
TEST_F(CameraChartPages, TheWizardsChartStepsAndTheComparisonAfterAFailedCheck) {
  TVxDCWizard wizard(&host_, VxCameraPageFactories(), 1, 0);
  TVxDCWizardData* camera = wizard.CameraData();
  camera->referenceData = QsaMeasDataDuplicate(data_.referenceData);
  const auto compareAvailable = [&] {
    for (int i = 0; i < wizard.GetStepCount(); ++i)
      if (wizard.GetStep(i).stepNumber == kVxDCCompareStep) return wizard.GetStep(i).IsAvailable();
    return false;
  };
  const auto page = [&](int32_t step) { return std::unique_ptr<TVxPageStep>(wizard.PageForStep(&step)); };
  for (const int32_t step : {kVxDCLoadChartStep, kVxDCTestImageStep})
    EXPECT_NE(dynamic_cast<TVxDCLoadTestImagePage*>(page(step).get()), nullptr) << step;
  for (const int32_t step : {kVxDCCompareStep, kVxDCCompareEasyStep})
    EXPECT_NE(dynamic_cast<TVxDCCompareAnalyzeChartPage*>(page(step).get()), nullptr) << step;
  EXPECT_FALSE(compareAvailable());

  camera->scannedImagePath = Photograph("camera_wizard_photo.tif", kWhiteClipped);
  int32_t step = kVxDCCroppingStep;
  auto* cropping = dynamic_cast<TVxDCCroppingPage*>(wizard.PageForStep(&step));
  ASSERT_NE(cropping, nullptr);
  Show(cropping);
  PlaceCorners(cropping);
  cropping->OnNext();
  EXPECT_EQ(camera->Short("CheckErrorLevel"), kQsaCancelled);
  EXPECT_TRUE(compareAvailable());
  Drop(cropping);
}

// The test image read reduced and shown through the engine's profile, turned
// with the mouse and back; a CMYK picture or a missing profile is refused.
TEST_F(CameraChartPages, TheTestImageIsShownThroughTheProfileAndTurned) {
  {
    auto* page = Show(new TVxDCLoadTestImagePage(&data_, &host_, false, false));
    EXPECT_EQ(page->BackgroundName(), "DCLoadTestImagePage");
    EXPECT_EQ(page->RotateButton(true).IsEnabled(), 0);
    wizard_test::BoxAnswerer answerer;
    EXPECT_NE(page->LoadImage((std::string(TEST_PICTURES) + "/landscape.jpg").c_str()), kQsaOk);  // no profile yet
    const auto boxes = Boxes(answerer);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], QsaGetString(700114));
    EXPECT_EQ(page->CanGoNext(), 0);
    Drop(page);
  }
  // The image read at most 800 x 600 is kept.
  ASSERT_NE(data_.TestImage(), nullptr);
  EXPECT_EQ(data_.TestImage()->width, 800);
  EXPECT_EQ(data_.TestImage()->height, 600);
  TVxProfilingData display;
  wizard_test::CalculateSyntheticDisplay(&display, (std::string(TEST_OUTPUT_DIR) + "/no_profiling_options.txt").c_str());
  ASSERT_NE(display.engineHandle, nullptr);
  data_.engineHandle = display.engineHandle;
  data_.ProfilerHandler().Swap(0);  // a picture page's saved profile

  // With the profile the stored image is shown at once.
  auto* page = Show(new TVxDCLoadTestImagePage(&data_, &host_, false, false));
  EXPECT_EQ(page->CanGoNext(), 1);
  EXPECT_EQ(page->BackgroundName(), "DCLoadTestImageLoadedPage");
  EXPECT_EQ(page->RotateButton(true).IsEnabled(), 1);
  ASSERT_EQ(page->LoadImage((std::string(TEST_PICTURES) + "/landscape.jpg").c_str()), kQsaOk);
  EXPECT_EQ(page->Shown().width, 378);  // 284 / 600 < 403 / 800
  EXPECT_EQ(page->Shown().height, 284);
  Picture("camera_test_image_page.jpg");
  ASSERT_EQ(page->LoadImage((std::string(TEST_PICTURES) + "/landscape16.tif").c_str()), kQsaOk);  // held at 8 bits
  EXPECT_EQ(data_.TestImage()->bitsPerChannel, 8);
  ASSERT_EQ(page->LoadImage((std::string(TEST_PICTURES) + "/landscape.jpg").c_str()), kQsaOk);
  {
    wizard_test::BoxAnswerer answerer;
    EXPECT_NE(page->LoadImage((std::string(SCANNER_TEST_IMAGES) + "/scan_cmyk.tif").c_str()), kQsaOk);
    const auto boxes = Boxes(answerer);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], QsaGetString(700114));
  }
  QsaPixmap* before = QsaDuplicatePixmap(data_.TestImage());
  ClickItem(page, page->RotateItem(true));
  EXPECT_EQ(data_.TestImage()->width, 600);
  EXPECT_EQ(data_.TestImage()->height, 800);
  EXPECT_EQ(page->Shown().width, 213);
  Picture("camera_test_image_page_turned.jpg");
  ClickItem(page, page->RotateItem(false));
  const size_t bytes = size_t(before->width) * before->height * QsaGetPixmapPixelSize(before);
  EXPECT_EQ(std::memcmp(QsaLockPixmap(before), QsaLockPixmap(data_.TestImage()), bytes), 0);
  QsaUnlockPixmap(data_.TestImage());
  QsaUnlockPixmap(before);
  QsaDisposePixmap(before);
  Drop(page);

  // Back gives up the saved profiles.
  page = Show(new TVxDCLoadTestImagePage(&data_, &host_, false, false));
  EXPECT_EQ(data_.ProfilerHandler().GetSaved(0), data_.engineHandle);
  page->OnBack();
  EXPECT_EQ(data_.ProfilerHandler().GetSaved(0), nullptr);
  Drop(page);
  display.engineHandle = nullptr;  // the camera data's, which keeps its handles
  TSMExit(data_.engineHandle);
  data_.engineHandle = nullptr;
}

}  // namespace
