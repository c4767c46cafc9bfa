// The scanner wizard's pages under Wine: the reference page's choices by
// the files present, the scanned chart page refusing other images, the
// cropping page on a scan written by the test (corners kept for the same
// image, through turns, and the patches read from it), the crop dialog's
// buttons pressed through mouse messages, the comparison page, and the
// registered wizard.  Every page is saved as a picture of the screen.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "cmm/transform/pixmap_services.h"
#include "framework/core/main_object.h"
#include "framework/core/property_tree.h"
#include "framework/core/string_tables.h"
#include "framework/core/window_services.h"
#include "colorlib/measure/chart_layout.h"
#include "colorlib/measure/meas_data.h"
#include "imaging/formats/image_files.h"
#include "imaging/views/image_view_geometry.h"
#include "imaging/views/window_bitmaps_win32.h"
#include "imaging/views/tests/synthetic_scan.h"
#include "wizard/core/tests/file_dialog_answerer.h"
#include "wizard/core/tests/held_file.h"
#include "wizard/core/tests/message_box_answerer.h"
#include "wizard/core/tests/wizard_window_support.h"
#include "wizard/core/vx_main_wizard_win32.h"
#include "wizard/monitor/vx_device_configuration_page_win32.h"
#include "wizard/print/tests/print_page_fixture.h"
#include "wizard/print/tests/scanner_test_folders.h"
#include "wizard/print/vx_printer_charts.h"
#include "wizard/print/vx_printer_measuring_page_win32.h"
#include "wizard/print/vx_scanner_cropping_page_win32.h"
#include "wizard/print/vx_scanner_pages_win32.h"
#include "wizard/print/vx_scanner_save_page_win32.h"
#include "wizard/print/vx_scanner_wizard_win32.h"

namespace {

using wizard_test::kPageArea;
using scanner_test::Folders;
using Crop = TVxCropImageDialog;

// A 900 x 700 scan of a 6 x 4 chart seen slightly from the side.
constexpr SyntheticChart kChart{{600, 70, 130, 40, 470, 90, 0.15, -0.08, 1}, 6, 4};

// Pages are shown as the main wizard window shows them: entered first.
class ScannerPages : public wizard_test::PrintPageTest {
 protected:
  template <typename Page>
  Page* Show(Page* page) {
    page->OnEnterPage(0, &host_);
    return PrintPageTest::Show(page);
  }
};

TEST_F(ScannerPages, TheReferencePageOffersWhatTheFilesAllow) {
  using Page = TVxGetScannerReferenceDataPage;
  // The reference shipped with the program, the user's own in the user's
  // data folder (measured before, or put there), the target's layout.  The
  // reason shown for greyed choices (0: none is greyed), the help of what
  // is offered (the step's own while the shipped reference is) and the
  // standard choice's words: the standard values, or the user's own.
  const struct {
    bool shipped, own, layout, reflective;
    int32_t choice;
    bool standardEnabled, measureEnabled;
    const char* background;
    int32_t reason;
    const char* help;
    int32_t standardText;
  } cases[] = {
      {true, false, true, true, Page::kStandardChoice, true, true, "ScannerRefUsePrev", 0, "", 90806},
      {false, false, true, true, Page::kMeasureChoice, false, true, "ScannerRefMeasureIO", 90813, "NoStandardValues",
       90806},
      {true, false, false, true, Page::kStandardChoice, true, false, "ScannerRefUsePrev", 90814, "", 90806},
      {true, false, true, false, Page::kLoadChoice, false, false, "ScannerRefLoad", 90812, "Transparent",
       90806},  // a transparency
      {false, false, false, true, Page::kLoadChoice, false, false, "ScannerRefLoad", 90815, "NoStandardValues", 90806},
      {false, true, true, true, Page::kStandardChoice, true, true, "ScannerRefUsePrev", 0, "OwnValues", 93806},
      {true, true, true, true, Page::kStandardChoice, true, true, "ScannerRefUsePrev", 0, "OwnValues", 93806},
      {false, true, false, true, Page::kStandardChoice, true, false, "ScannerRefUsePrev", 93807, "OwnValues", 93806},
      {true, true, true, false, Page::kLoadChoice, false, false, "ScannerRefLoad", 90812, "Transparent", 93806},
  };
  for (const auto& c : cases) {
    Folders f("reference_page", c.shipped, c.layout);
    if (c.own) scanner_test::WriteFile(f.User(), scanner_test::LabChart(3, 2));
    TVxScannerWizardData data;
    data.reflectiveOriginal = c.reflective;
    const int republished = host_.Count(kVxCmdRepublishSteps);
    auto* page = Show(new Page(&host_, &data, f.folders));
    EXPECT_EQ(page->Choice(), c.choice);
    EXPECT_STREQ(page->BackgroundName(), c.background);
    EXPECT_EQ(page->ChoiceButton(Page::kStandardChoice).IsEnabled(), c.standardEnabled);
    EXPECT_EQ(page->ChoiceButton(Page::kMeasureChoice).IsEnabled(), c.measureEnabled);
    EXPECT_EQ(page->ChoiceButton(c.choice).IsChecked(), 1);
    EXPECT_EQ(data.measureReference, c.choice == Page::kMeasureChoice);
    EXPECT_GT(host_.Count(kVxCmdRepublishSteps), republished);
    EXPECT_EQ(page->Reason(), c.reason ? QsaGetString(c.reason) : "") << c.shipped << c.own << c.layout << c.reflective;
    EXPECT_EQ(page->HelpState(), c.help) << c.shipped << c.own << c.layout << c.reflective;
    EXPECT_EQ(page->ChoiceButton(Page::kStandardChoice).GetLabel().GetText(), QsaGetString(c.standardText))
        << c.shipped << c.own << c.layout << c.reflective;
    if (c.standardEnabled) EXPECT_NEAR(data.referenceData->values[0], c.own ? 22 : 20, 1e-3) << "the values offered";
    if (c.choice == Page::kStandardChoice && c.layout) Picture(c.own ? "scanner_reference_page_own.jpg"
                                                                      : "scanner_reference_page.jpg");
    if (!c.reflective) Picture("scanner_reference_page_transparent.jpg");
    Drop(page);
  }
}

TEST_F(ScannerPages, MeasuringTheTargetReplacesTheReferenceByItsLayout) {
  Folders f("reference_measure");
  TVxScannerWizardData data;
  auto* page = Show(new TVxGetScannerReferenceDataPage(&host_, &data, f.folders));
  ASSERT_NE(data.referenceData, nullptr);
  page->OnItemClicked(TVxGetScannerReferenceDataPage::kMeasureItem);
  EXPECT_EQ(data.measureReference, 1);
  EXPECT_STREQ(page->BackgroundName(), "ScannerRefMeasureIO");
  Picture("scanner_reference_page_measure.jpg");
  ASSERT_EQ(page->PrepareNext(), kQsaOk);
  EXPECT_EQ(data.referenceData->colorSpace, kQsaSigRGB);
  EXPECT_EQ(data.sampleData, nullptr);
  // Loading a file: the file dialog cancelled keeps the page.
  page->OnItemClicked(TVxGetScannerReferenceDataPage::kLoadItem);
  {
    wizard_test::FileDialogAnswerer answerer({""});
    const int nexts = host_.Count(kVxCmdNext);
    page->OnNext();
    EXPECT_EQ(host_.Count(kVxCmdNext), nexts);
    EXPECT_EQ(answerer.Proposals().size(), 1u);
  }
  // A missing one is refused by its name and empties the reference.
  {
    wizard_test::BoxAnswerer answerer;
    EXPECT_NE(page->LoadReferenceFile((f.root / "none.txt").string().c_str()), kQsaOk);
    wizard_test::PumpUntil([&] { return !answerer.Texts().empty(); });
    ASSERT_EQ(answerer.Texts().size(), 1u);
    EXPECT_EQ(answerer.Texts()[0].find("The file \"none.txt\" could not be opened"), 0u) << answerer.Texts()[0];
  }
  EXPECT_EQ(data.referenceData, nullptr);
  scanner_test::WriteFile(f.root / "other.txt", scanner_test::LabChart(2, 9));
  ASSERT_EQ(page->LoadReferenceFile((f.root / "other.txt").string().c_str()), kQsaOk);
  EXPECT_EQ(data.referenceData->count, 4);
  Drop(page);
  // Coming back to the page: the standard reference replaces the file loaded.
  page = Show(new TVxGetScannerReferenceDataPage(&host_, &data, f.folders));
  EXPECT_EQ(data.referenceData->count, 6);
  EXPECT_EQ(page->Choice(), TVxGetScannerReferenceDataPage::kStandardChoice);
  Drop(page);
}

// Back from measuring the target to the reference page: measuring is the
// choice offered again, and Next goes on with the readings taken.  Another
// reference asks first; No keeps the page and the readings, Yes drops them.
TEST_F(ScannerPages, TheTargetsReadingsGoOnWithMeasuringAndAreLeftOnlyWhenAgreed) {
  using Page = TVxGetScannerReferenceDataPage;
  Folders f("reference_readings");
  TVxScannerWizardData data;
  auto* page = Show(new Page(&host_, &data, f.folders));
  page->OnItemClicked(Page::kMeasureItem);
  ASSERT_EQ(page->PrepareNext(), kQsaOk);
  Drop(page);
  // What the measuring page leaves: the first two patches of the target measured.
  ASSERT_EQ(data.CreateSampleData(kQsaSigLab), kQsaOk);
  ASSERT_EQ(data.ResetPatchFlags(), kQsaOk);
  for (int32_t patch : {0, 1}) {
    data.SetPatchMeasured(patch);
    data.sampleData->values[patch * data.sampleData->channels] = 42 + patch;
  }
  data.readings = TVxReadings{kVxScannerTargetLayout, 4711, 4};
  const struct {
    int16_t clicked;  // 0: the choice offered
    int answer;
    bool asked, kept;
    QsaStatus next;
  } cases[] = {
      {0, IDNO, false, true, kQsaOk},
      {Page::kStandardItem, IDNO, true, true, -1},
      {Page::kLoadItem, IDNO, true, true, -1},
      {Page::kStandardItem, IDYES, true, false, kQsaOk},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clicked);
    page = Show(new Page(&host_, &data, f.folders));
    EXPECT_EQ(page->Choice(), Page::kMeasureChoice);
    if (!c.clicked) Picture("scanner_reference_page_measuring_again.jpg");
    if (c.clicked) page->OnItemClicked(c.clicked);
    {
      const bool pictured = c.asked && c.answer == IDNO;  // once it was shown a while
      wizard_test::BoxAnswerer answerer({c.answer}, 1, pictured ? BoxPicture("scanner_reference_left.jpg") : nullptr);
      EXPECT_EQ(page->PrepareNext(), c.next);
      const std::vector<std::string> asked = answerer.Texts();
      ASSERT_EQ(asked.size(), c.asked ? 1u : 0u);
      if (c.asked) EXPECT_NE(asked[0].find("lost if you go on with another reference"), std::string::npos) << asked[0];
    }
    ASSERT_EQ(data.HoldsReadings(), c.kept);
    if (c.kept) {
      EXPECT_EQ(data.sampleData->values[0], 42);
      EXPECT_EQ(data.sampleData->values[data.sampleData->channels], 43);
    }
    if (!c.clicked) EXPECT_EQ(data.referenceData->colorSpace, kQsaSigRGB) << "the target's layout";
    Drop(page);
  }
}

TEST_F(ScannerPages, TheScannedChartPageTakesOnlyRgbImages) {
  Folders f("scanned_page");
  TVxScannerWizardData data;
  const std::string before = data.scannedImagePath;
  auto* page = Show(new TVxLoadScannedChartPage(&host_, &data, f.folders));
  Picture("scanner_scanned_chart_page.jpg");
  // A grey or CMYK scan is refused by its name and colour space, saying
  // that an RGB scan is needed.
  const struct {
    const char* file;
    std::vector<std::string> told;
    const char* picture;
  } refused[] = {
      {"scan_grey.tif", {"\"scan_grey.tif\"", "a greyscale picture", "RGB picture", "in RGB colour"}, "scanner_scan_grey.jpg"},
      {"scan_cmyk.tif", {"\"scan_cmyk.tif\"", "a CMYK picture", "in RGB colour"}, nullptr},
      {"missing.tif", {"\"missing.tif\"", "could not be read"}, nullptr}};
  const int nexts = host_.Count(kVxCmdNext);
  for (const auto& r : refused) {
    const std::string path = std::string(SCANNER_TEST_IMAGES) + "/" + r.file;
    wizard_test::BoxAnswerer answerer({IDOK}, 1, r.picture ? BoxPicture(r.picture) : nullptr);
    EXPECT_NE(page->LoadScannedImage(path.c_str()), kQsaOk) << path;
    wizard_test::PumpUntil([&] { return !answerer.Texts().empty(); });
    ASSERT_EQ(answerer.Texts().size(), 1u) << path;
    for (const std::string& told : r.told)
      EXPECT_NE(answerer.Texts()[0].find(told), std::string::npos) << told << " in " << answerer.Texts()[0];
  }
  EXPECT_EQ(host_.Count(kVxCmdNext), nexts);  // the page stays
  EXPECT_EQ(data.scannedImagePath, before);
  ASSERT_EQ(page->LoadScannedImage((std::string(SCANNER_TEST_IMAGES) + "/scan_rgb.tif").c_str()), kQsaOk);
  EXPECT_EQ(data.scannedImagePath, std::string(SCANNER_TEST_IMAGES) + "/scan_rgb.tif");
  EXPECT_EQ(host_.Count(kVxCmdNext), nexts + 1);
  Drop(page);
}

// The cropping page on a scan of the synthetic chart: its reference set
// has the chart's layout (rows of 4 patches run down its 6 columns).
class ScannerCropping : public ScannerPages {
 protected:
  void SetUp() override {
    ScannerPages::SetUp();
    scan_ = temp_names::UniqueTempPath("cropping_scan.tif");
    other_ = temp_names::UniqueTempPath("cropping_scan_other.tif");
    auto scan = DrawSyntheticScan(kChart, 900, 700, 2);
    ASSERT_EQ(scan->SaveAsKind(kQsaWriteTiff, scan_.c_str()), kQsaOk);
    ASSERT_EQ(scan->SaveAsKind(kQsaWriteTiff, other_.c_str()), kQsaOk);
    data_.referenceData = QsaMeasDataNew(kQsaSigLab, 24, 4);
    FillReference(kPaper);
    data_.scannedImagePath = scan_;
    prefs_ = QsaNewPropertyTree();
    SyntheticScanCorners(kChart, placed_);
  }
  void TearDown() override {
    QsaDisposePropertyTree(prefs_, true);
    ScannerPages::TearDown();
  }
  TVxScannerCroppingPage* ShowCropping() {
    return Show(new TVxScannerCroppingPage(&host_, &data_, folders_.folders, prefs_));
  }
  static void Corners(TVxScannerCroppingPage* page, int32_t* out) { page->CropDialog().GetCorners(out); }
  // Every patch of the reference the one colour, so that whichever patch
  // the scan shows as its white has it.
  void FillReference(const std::array<double, 3>& lab) {
    for (int i = 0; i < data_.referenceData->count; ++i) {
      const double values[10] = {lab[0], lab[1], lab[2]};
      ASSERT_EQ(QsaMeasDataSetPatch(data_.referenceData, i, values), kQsaOk);
    }
  }
  static constexpr std::array<double, 3> kPaper{95, 0, -2};
  void Place(TVxScannerCroppingPage* page) {
    for (int i = 0; i < 4; ++i)
      ASSERT_TRUE(page->CropDialog().MoveCorner(i, QsaPoint{int16_t(placed_[2 * i + 1]), int16_t(placed_[2 * i])}));
  }
  void ExpectPatchesRead() {
    ASSERT_NE(data_.sampleData, nullptr);
    EXPECT_EQ(data_.sampleData->colorSpace, kQsaSigRGB);
    for (int i = 0; i < 24; ++i) {
      uint8_t rgb[3];
      SyntheticPatchBytes(i / 4, i % 4, rgb);
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(data_.sampleData->values[i * data_.sampleData->channels + c], rgb[c], 3) << i;
    }
  }
  // Mouse down on one item of the crop dialog and up on another, with the
  // cursor really there.
  static void Press(Crop& crop, int16_t downOn, int16_t upOn) {
    for (const auto& [item, message] : {std::pair{downOn, WM_LBUTTONDOWN}, {upOn, WM_LBUTTONUP}}) {
      POINT at = wizard_test::CentreOf(crop, item);
      POINT screen = at;
      ClientToScreen(crop.GetHWND(), &screen);
      SetCursorPos(screen.x, screen.y);
      wizard_test::Mouse(crop, message, at);
    }
    wizard_test::Pump();
  }
  static void Click(Crop& crop, int16_t item) { Press(crop, item, item); }

  Folders folders_{"cropping_page"};
  TVxScannerWizardData data_;
  QsaPropertyTree* prefs_ = nullptr;
  std::string scan_, other_;
  int32_t placed_[8] = {};
};

void ExpectCorners(const int32_t* got, const int32_t* want) {
  for (int i = 0; i < 8; ++i) EXPECT_EQ(got[i], want[i]) << "value " << i;
}

TEST_F(ScannerCropping, TheSameImageRestoresItsCornersAlsoThroughTurns) {
  int32_t defaults[8] = {}, corners[8] = {}, turned[8] = {};
  {
    auto* page = ShowCropping();
    Corners(page, defaults);
    Place(page);
    Picture("scanner_cropping_page.jpg");
    ASSERT_EQ(page->StoreAndCrop(), kQsaOk);
    ExpectPatchesRead();
    Drop(page);
  }
  {
    auto* page = ShowCropping();
    Corners(page, corners);
    ExpectCorners(corners, placed_);
    // Left, then right: the corners come back.
    Click(page->CropDialog(), Crop::kRotateLeftButton);
    EXPECT_EQ(page->CropDialog().GetRotationCount(), 3);
    Corners(page, corners);
    EXPECT_NE(corners[0], placed_[0]);
    Click(page->CropDialog(), Crop::kRotateRightButton);
    Corners(page, corners);
    ExpectCorners(corners, placed_);
    // Turned left and stored: the next visit shows the turned image with its corners.
    Click(page->CropDialog(), Crop::kRotateLeftButton);
    Picture("scanner_cropping_page_turned.jpg");
    Corners(page, turned);
    ASSERT_EQ(page->StoreAndCrop(), kQsaOk);
    Drop(page);
    page = ShowCropping();
    EXPECT_EQ(page->CropDialog().GetRotationCount(), 3);
    Corners(page, corners);
    ExpectCorners(corners, turned);
    Drop(page);
  }
  {
    // Corners moved and left with Back are not kept.
    auto* page = ShowCropping();
    ASSERT_TRUE(page->CropDialog().MoveCorner(3, QsaPoint{int16_t(turned[7] + 3), int16_t(turned[6] + 3)}));
    page->OnBack();
    Drop(page);
    page = ShowCropping();
    Corners(page, corners);
    ExpectCorners(corners, turned);
    Drop(page);
  }
  data_.scannedImagePath = other_;  // another image starts from the defaults
  auto* page = ShowCropping();
  Corners(page, corners);
  ExpectCorners(corners, defaults);
  EXPECT_EQ(page->CropDialog().GetRotationCount(), 0);
  Drop(page);
}

TEST_F(ScannerCropping, ButtonsActOnlyWhenPressedAndReleasedOnThem) {
  auto* page = ShowCropping();
  Crop& crop = page->CropDialog();
  QsaRect laid{};
  crop.GetItemRect(Crop::kCropButton, &laid);  // design coordinates
  EXPECT_EQ(laid.left, 33);
  EXPECT_EQ(laid.top, 569);
  EXPECT_EQ(crop.Button(Crop::kCropButton).IsChecked(), 1);
  Press(crop, Crop::kZoomInButton, Crop::kFitButton);  // released elsewhere: nothing
  EXPECT_EQ(crop.GetTool(), kQsaToolCorner);
  EXPECT_EQ(crop.Button(Crop::kZoomInButton).IsChecked(), 0);
  Click(crop, Crop::kZoomOutButton);
  EXPECT_EQ(crop.GetTool(), kQsaToolZoomOut);
  EXPECT_EQ(crop.Button(Crop::kZoomOutButton).IsChecked(), 1);
  EXPECT_EQ(crop.Button(Crop::kCropButton).IsChecked(), 0);
  crop.OnCommand(nullptr, Crop::kCropButton);  // a command no press began is ignored
  EXPECT_EQ(crop.GetTool(), kQsaToolZoomOut);
  Click(crop, Crop::kCropButton);
  EXPECT_EQ(crop.GetTool(), kQsaToolCorner);
  Picture("crop_image_dialog.jpg");
  // Grown by 40 x 30: the buttons and the read-out follow the right edge,
  // the scroll bars their edges and lengths.
  QsaRect fit{}, vertical{}, horizontal{}, after{};
  crop.GetItemRect(Crop::kFitButton, &fit);
  crop.GetItemRect(Crop::kVerticalItem, &vertical);
  crop.GetItemRect(Crop::kHorizontalItem, &horizontal);
  RECT window{};
  GetWindowRect(crop.GetHWND(), &window);
  SetWindowPos(crop.GetHWND(), nullptr, 0, 0, window.right - window.left + 40, window.bottom - window.top + 30,
               SWP_NOMOVE | SWP_NOZORDER);
  wizard_test::Pump();
  crop.GetItemRect(Crop::kFitButton, &after);
  EXPECT_EQ(after.left, fit.left + 40);
  EXPECT_EQ(after.top, fit.top);
  crop.GetItemRect(Crop::kVerticalItem, &after);
  EXPECT_EQ(after.left, vertical.left + 40);
  EXPECT_EQ(after.bottom - after.top, vertical.bottom - vertical.top + 30);
  crop.GetItemRect(Crop::kHorizontalItem, &after);
  EXPECT_EQ(after.top, horizontal.top + 30);
  EXPECT_EQ(after.right - after.left, horizontal.right - horizontal.left + 40);
  Drop(page);
}

// What the crop dialog's view shows, read from its window as drawn: the
// extent of the picture (every pixel that is not the white around it)
// along the view's middle row and middle column, and whether a corner's
// cross (dotted black arms) is drawn through a point.
class CropViewPixels {
 public:
  explicit CropViewPixels(Crop& crop) : crop_(crop) { crop.GetItemRect(Crop::kViewItem, &view_); }
  // Width and height of the picture as drawn, and its left and top edges.
  struct Extent {
    int left = 0, top = 0, width = 0, height = 0;
  };
  Extent Picture() const {
    Extent e;
    const int middleRow = (view_.top + view_.bottom) / 2, middleColumn = (view_.left + view_.right) / 2;
    Run(view_.left, view_.right, [&](int x) { return At(x, middleRow); }, &e.left, &e.width);
    Run(view_.top, view_.bottom, [&](int y) { return At(middleColumn, y); }, &e.top, &e.height);
    return e;
  }
  // A cross through the point, or a pixel beside it: a third of its
  // pixels inside the picture black at the least (a dotted pen).
  bool CrossAt(int x, int y, const Extent& picture) const {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (CrossThrough(x + dx, y + dy, picture)) return true;
    return false;
  }

 private:
  bool CrossThrough(int x, int y, const Extent& picture) const {
    constexpr int kArm = 15;
    int black = 0, all = 0;
    for (int d = -kArm; d <= kArm; ++d)
      for (const POINT p : {POINT{x + d, y}, POINT{x, y + d}}) {
        if (p.x < picture.left || p.x >= picture.left + picture.width || p.y < picture.top ||
            p.y >= picture.top + picture.height)
          continue;
        const COLORREF c = At(p.x, p.y);
        black += GetRValue(c) < 16 && GetGValue(c) < 16 && GetBValue(c) < 16;
        ++all;
      }
    return all > 10 && 3 * black >= all;
  }
  COLORREF At(int x, int y) const {
    HDC dc = GetDC(crop_.GetHWND());
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(crop_.GetHWND(), dc);
    return c;
  }
  // The first and the length of the run of non-white pixels from low to high.
  static void Run(int low, int high, const std::function<COLORREF(int)>& pixel, int* first, int* length) {
    int begin = -1, end = -1;
    for (int i = low; i < high; ++i)
      if (pixel(i) != RGB(255, 255, 255)) {
        if (begin < 0) begin = i;
        end = i + 1;
      }
    *first = begin;
    *length = begin < 0 ? 0 : end - begin;
  }
  Crop& crop_;
  QsaRect view_{};
};

// A scan turned by a quarter turn, turned back on the page; zoomed with
// clicks on the picture, one of whose pointer moves a pixel between press
// and release as a hand's does; then fitted.  Each click's result is on
// the screen when its release has been handled (nothing else pumped), and
// the fit shows the whole picture, its first row too, with the four corner
// crosses.  Expected sizes: the picture's columns and rows times the zoom
// that fits it into the view (the smaller of the view's height over its
// rows and its width over its columns), times 1.2 for each step in.
TEST_F(ScannerCropping, EveryZoomIsDrawnAtOnceAndFitShowsTheWholeTurnedScan) {
  {
    auto scan = DrawSyntheticScan(kChart, 900, 700, 2);
    QsaPixmap* turned = nullptr;
    ASSERT_EQ(QsaTurnPixmapCopy(scan->GetPixmap(), 3, &turned), kQsaOk);
    ASSERT_EQ(scan->SetPixmap(turned), kQsaOk);
    ASSERT_EQ(scan->SaveAsKind(kQsaWriteTiff, other_.c_str()), kQsaOk);
  }
  data_.scannedImagePath = other_;
  auto* page = ShowCropping();
  Crop& crop = page->CropDialog();
  Click(crop, Crop::kRotateRightButton);
  const int columns = crop.GetColorDocument()->GetWidth(), rows = crop.GetColorDocument()->GetHeight();
  ASSERT_GT(columns, rows);
  QsaRect view{};
  crop.GetItemRect(Crop::kViewItem, &view);
  const int viewWidth = view.right - view.left, viewHeight = view.bottom - view.top;
  const double fit = std::min(double(viewHeight) / rows, double(viewWidth) / columns);
  const CropViewPixels shown(crop);

  // Mouse down and up on the point, the release handled; nothing more.
  auto press = [&](POINT at, bool moving) {
    POINT screen = at;
    ClientToScreen(crop.GetHWND(), &screen);
    SetCursorPos(screen.x, screen.y);
    wizard_test::Mouse(crop, WM_MOUSEMOVE, at);
    wizard_test::Mouse(crop, WM_LBUTTONDOWN, at);
    if (!moving) return wizard_test::Mouse(crop, WM_LBUTTONUP, at);
    // The pointer a pixel further when the button comes up; the dialog
    // follows the button in a loop of its own until it sees the release.
    const POINT moved{at.x + 1, at.y + 1};
    SetCursorPos(screen.x + 1, screen.y + 1);
    PostMessageA(crop.GetHWND(), WM_LBUTTONUP, 0, MAKELPARAM(moved.x, moved.y));
    wizard_test::Mouse(crop, WM_MOUSEMOVE, moved);
  };
  const struct {
    const char* what;
    int16_t tool;  // chosen first (0: none)
    bool moving;
    int steps;  // of 1.2 from the fitting zoom
  } clicks[] = {
      {"zoom out", Crop::kZoomOutButton, false, -1},
      {"zoom out, the pointer moving a pixel", 0, true, -2},
      {"zoom in", Crop::kZoomInButton, false, -1},
      {"zoom in, the pointer moving a pixel", 0, true, 0},
      {"zoom in beyond the view", 0, false, 1},
      {"zoom in further", 0, true, 2},
  };
  Click(crop, Crop::kFitButton);
  for (const auto& c : clicks) {
    SCOPED_TRACE(c.what);
    if (c.tool) Click(crop, c.tool);
    const CropViewPixels::Extent before = shown.Picture();
    press(POINT{before.left + before.width / 2, before.top + before.height / 2}, c.moving);
    const double zoom = fit * std::pow(1.2, c.steps);
    const CropViewPixels::Extent e = shown.Picture();
    EXPECT_NEAR(e.width, std::min(columns * zoom, double(viewWidth)), 3);
    EXPECT_NEAR(e.height, std::min(rows * zoom, double(viewHeight)), 3);
  }
  Picture("scanner_cropping_zoomed.jpg");
  press(wizard_test::CentreOf(crop, Crop::kFitButton), false);
  const CropViewPixels::Extent e = shown.Picture();
  EXPECT_NEAR(e.width, columns * fit, 3);
  EXPECT_NEAR(e.height, rows * fit, 3);
  EXPECT_EQ(crop.GetVisibleRect().top, 0) << "the first row shown";
  EXPECT_EQ(crop.GetVisibleRect().left, 0) << "the first column shown";
  int32_t corners[8] = {};
  crop.GetCorners(corners);
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(shown.CrossAt(e.left + int(corners[2 * i] * fit), e.top + int(corners[2 * i + 1] * fit), e))
        << "corner " << i;
  Picture("scanner_cropping_fitted.jpg");
  Drop(page);
}

// How many of the four corners show their cross on the screen as it is
// (nothing redrawn first), the picture fitted into the view.
int CornerMarksShown(Crop& crop) {
  QsaRect view{};
  crop.GetItemRect(Crop::kViewItem, &view);
  const int columns = crop.GetColorDocument()->GetWidth(), rows = crop.GetColorDocument()->GetHeight();
  const double fit = std::min(double(view.bottom - view.top) / rows, double(view.right - view.left) / columns);
  const CropViewPixels shown(crop);
  const CropViewPixels::Extent e = shown.Picture();
  int32_t corners[8] = {};
  crop.GetCorners(corners);
  int marked = 0;
  for (int i = 0; i < 4; ++i)
    marked += shown.CrossAt(e.left + int(corners[2 * i] * fit), e.top + int(corners[2 * i + 1] * fit), e);
  return marked;
}

// The tools chosen with their buttons, by the mouse and by Space where
// the button has the keyboard focus (as the wizard window hands the page
// its keys): each takes its tool, and the corners keep their marks on the
// screen as it is, though only the buttons were drawn again.  Zoomed in,
// an arrow of a scroll bar moves the view by a tenth of what it shows.
TEST_F(ScannerCropping, ToolsChosenByMouseOrSpaceKeepTheCornersMarked) {
  auto* page = ShowCropping();
  Crop& crop = page->CropDialog();
  Place(page);
  Picture("scanner_cropping_marked.jpg");
  ASSERT_EQ(CornerMarksShown(crop), 4);
  const auto space = [&](int16_t item) {
    HWND focus = GetWindow(GetDlgItem(crop.GetHWND(), item), GW_HWNDNEXT);
    ASSERT_EQ(GetDlgCtrlID(focus), item) << "the window that takes the button's focus";
    // Another program's window taking the foreground meanwhile takes this
    // thread's focus too: it is set again until it holds, and the keys follow
    // at once.
    ASSERT_TRUE(wizard_test::PumpUntil([&] {
      if (GetFocus() != focus) SetFocus(focus);
      return GetFocus() == focus;
    }, 60000)) << "the button's focus";
    for (const UINT message : {UINT(WM_KEYDOWN), UINT(WM_CHAR), UINT(WM_KEYUP)})
      page->OnKeyMessage(message, message == WM_CHAR ? ' ' : VK_SPACE, 0);
    wizard_test::Pump();
  };
  const struct {
    const char* what;
    int16_t button;
    bool bySpace;
    int16_t tool;
  } choices[] = {
      {"zoom in clicked", Crop::kZoomInButton, false, kQsaToolZoomIn},
      {"zoom out clicked", Crop::kZoomOutButton, false, kQsaToolZoomOut},
      {"corner tool clicked", Crop::kCropButton, false, kQsaToolCorner},
      {"Space on zoom out", Crop::kZoomOutButton, true, kQsaToolZoomOut},
      {"Space on the corner tool", Crop::kCropButton, true, kQsaToolCorner},
      {"Space on zoom in", Crop::kZoomInButton, true, kQsaToolZoomIn},
  };
  for (const auto& c : choices) {
    SCOPED_TRACE(c.what);
    if (c.bySpace)
      space(c.button);
    else
      Click(crop, c.button);
    EXPECT_EQ(crop.GetTool(), c.tool);
    EXPECT_EQ(crop.Button(c.button).IsChecked(), 1);
    EXPECT_EQ(CornerMarksShown(crop), 4);
  }
  wizard_test::SaveScreenPicture(host_.GetHWND(), std::string(TEST_OUTPUT_DIR) + "/scanner_cropping_tool_by_space.jpg");
  // Zoomed in three steps about the middle of the view.
  QsaRect view{};
  crop.GetItemRect(Crop::kViewItem, &view);
  POINT middle{(view.left + view.right) / 2, (view.top + view.bottom) / 2}, screen = middle;
  ClientToScreen(crop.GetHWND(), &screen);
  SetCursorPos(screen.x, screen.y);
  for (int step = 0; step < 3; ++step) wizard_test::Click(crop, middle);
  const QsaRect before = crop.GetVisibleRect();
  ASSERT_GT(before.left, 0) << "zoomed in";
  SendMessageA(crop.GetHWND(), WM_HSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), LPARAM(crop.GetItemWindow(Crop::kHorizontalItem)));
  SendMessageA(crop.GetHWND(), WM_VSCROLL, MAKEWPARAM(SB_LINEUP, 0), LPARAM(crop.GetItemWindow(Crop::kVerticalItem)));
  const QsaRect after = crop.GetVisibleRect();
  EXPECT_EQ(after.left - before.left, (before.right - before.left) / 10);
  EXPECT_EQ(before.top - after.top, (before.bottom - before.top) / 10);
  Drop(page);
}

// The scan opened, cropped and compared through the pages, one after the
// other as the wizard shows them (its profile is computed natively, where
// lcms2 checks it).
TEST_F(ScannerCropping, TheScanIsOpenedCroppedAndComparedThroughThePages) {
  data_.scannedImagePath.clear();
  auto* scanned = Show(new TVxLoadScannedChartPage(&host_, &data_, folders_.folders));
  int nexts = host_.Count(kVxCmdNext);
  ASSERT_EQ(scanned->LoadScannedImage(scan_.c_str()), kQsaOk);
  EXPECT_EQ(host_.Count(kVxCmdNext), ++nexts);
  Drop(scanned);
  auto* cropping = ShowCropping();
  Place(cropping);
  cropping->OnNext();
  EXPECT_EQ(host_.Count(kVxCmdNext), ++nexts);
  ExpectPatchesRead();
  Drop(cropping);
  auto* both = Show(new TVxScannerBothChartsPage(&host_, &data_, folders_.folders));
  Picture("scanner_both_charts_page_scanned.jpg");
  both->OnNext();
  EXPECT_EQ(host_.Count(kVxCmdNext), ++nexts);
  Drop(both);
}

// The scan's white must be a white of the reference: a patch of another
// colour there (the blue of the reference of another chart, a tint, a
// grey) means that the scan and the reference are not of one chart or the
// corners are misplaced.  Next asks, saying so and how to go back; No stays
// on the page, Yes goes on.  A paper with brighteners is a white.
TEST_F(ScannerCropping, NextAsksWhenTheScansWhiteIsNoWhiteOfTheReference) {
  const struct {
    std::array<double, 3> lab;
    bool asks;
    int answer;
    const char* picture;
  } cases[] = {
      {{55, 0, -25}, true, IDNO, "scanner_cropping_white_refused.jpg"},  // a blue patch
      {{90, 2, -25}, true, IDYES, nullptr},                                 // light, but blue
      {{50, 0, 0}, true, IDNO, nullptr},                                    // neutral, but grey
      {{92, 1, -9}, false, IDOK, nullptr},                                  // a brightened paper
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lab[0]);
    FillReference(c.lab);
    auto* page = ShowCropping();
    Place(page);
    const int nexts = host_.Count(kVxCmdNext);
    {
      wizard_test::BoxAnswerer answerer({c.answer}, 1, c.picture ? BoxPicture(c.picture) : nullptr);
      page->OnNext();
      const std::vector<std::string> boxes = answerer.Texts();
      ASSERT_EQ(boxes.size(), c.asks ? 1u : 0u);
      if (c.asks) {
        char lightness[16];
        std::snprintf(lightness, sizeof lightness, "L* %.1f", c.lab[0]);
        for (const std::string told : {wizard_test::Quoted(scan_), std::string(lightness), std::string("another chart"),
                                       std::string("reference file"), std::string("corners"), std::string("Back"),
                                       std::string("\"Reference values\"")})
          EXPECT_NE(boxes[0].find(told), std::string::npos) << told << " in: " << boxes[0];
      }
    }
    EXPECT_EQ(host_.Count(kVxCmdNext), nexts + (c.answer == IDNO ? 0 : 1));
    Drop(page);
  }
}

// A scan that lies the other way round, its corners on the chart's corners
// as the picture shows them: the patch it shows as its white is the
// reference's white once the chart is turned by half a turn, so Next names
// the turn and the rotate buttons (not another chart).  Turned back with
// the buttons, Next goes on without asking.
TEST_F(ScannerCropping, AScanTurnedByHalfATurnIsToldToBeTurnedBack) {
  {
    // One white patch, read first (column 0, row 0); blue patches beside it.
    auto scan = DrawSyntheticScan(kChart, 900, 700, 2, [](int column, int row, uint8_t* rgb) {
      const bool white = column == 0 && row == 0;
      rgb[0] = white ? 245 : 70, rgb[1] = white ? 245 : 90, rgb[2] = white ? 240 : 170;
    });
    QsaPixmap* turned = nullptr;
    ASSERT_EQ(QsaTurnPixmapCopy(scan->GetPixmap(), 2, &turned), kQsaOk);
    ASSERT_EQ(scan->SetPixmap(turned), kQsaOk);
    ASSERT_EQ(scan->SaveAsKind(kQsaWriteTiff, other_.c_str()), kQsaOk);
  }
  FillReference({55, 0, -25});
  const double white[10] = {95, 0, -2};
  ASSERT_EQ(QsaMeasDataSetPatch(data_.referenceData, 0, white), kQsaOk);
  data_.scannedImagePath = other_;
  auto* page = ShowCropping();
  Crop& crop = page->CropDialog();
  // The chart's bottom-left corner in the turned picture is its top-right one.
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 2) % 4;
    ASSERT_TRUE(crop.MoveCorner(i, QsaPoint{int16_t(699 - placed_[2 * j + 1]), int16_t(899 - placed_[2 * j])})) << i;
  }
  const int nexts = host_.Count(kVxCmdNext);
  // The corner tool has the keyboard focus, as after Space on it; the box
  // takes the focus and gives it back.
  SetFocus(GetWindow(GetDlgItem(crop.GetHWND(), Crop::kCropButton), GW_HWNDNEXT));
  Picture("scanner_cropping_before_the_question.jpg");
  {
    wizard_test::BoxAnswerer answerer({IDNO}, 1, BoxPicture("scanner_cropping_scan_turned.jpg"));
    page->OnNext();
    const std::vector<std::string> boxes = answerer.Texts();
    ASSERT_EQ(boxes.size(), 1u);
    for (const std::string told : {wizard_test::Quoted(other_), std::string("other way round"),
                                   std::string("rotate buttons"), std::string("half a turn"), std::string("L* 55.0")})
      EXPECT_NE(boxes[0].find(told), std::string::npos) << told << " in: " << boxes[0];
    EXPECT_EQ(boxes[0].find("another chart"), std::string::npos) << boxes[0];
  }
  EXPECT_EQ(host_.Count(kVxCmdNext), nexts) << "No stays on the page";
  // The question asked to check the corners: where the box was, the
  // picture is drawn again with their marks.
  wizard_test::Pump();
  EXPECT_EQ(CornerMarksShown(crop), 4);
  wizard_test::SaveScreenPicture(host_.GetHWND(), std::string(TEST_OUTPUT_DIR) + "/scanner_cropping_after_no.jpg");
  Click(crop, Crop::kRotateRightButton);
  Click(crop, Crop::kRotateRightButton);
  Picture("scanner_cropping_turned_back.jpg");
  {
    wizard_test::BoxAnswerer answerer(IDOK);
    page->OnNext();
    EXPECT_EQ(answerer.Texts(), std::vector<std::string>{});
  }
  EXPECT_EQ(host_.Count(kVxCmdNext), nexts + 1);
  Drop(page);
}

// The save step after the target was measured, with the data as the
// measuring page leaves it: the target's layout as the reference, the
// measurement as the samples.  A read-only reference of the user's waits
// for the saved measurement, and again after a patch measured anew (the
// file no longer holds it); the shipped reference is never written.
TEST_F(ScannerPages, TheMeasurementBecomesTheUsersReferenceAndTheShippedOneStays) {
  const struct {
    bool readOnly;
  } cases[] = {{false}, {true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.readOnly);
    Folders f("save_page");
    const std::string shipped = scanner_test::ReadFile(f.Shipped());
    scanner_test::WriteFile(f.User(), scanner_test::LabChart(3, 2));
    // Read-only; and held open without write sharing, since Wine lets an
    // administrator write read-only files.
    HANDLE held = INVALID_HANDLE_VALUE;
    if (c.readOnly) {
      ASSERT_TRUE(SetFileAttributesA(f.User().string().c_str(), FILE_ATTRIBUTE_READONLY));
      held = CreateFileA(f.User().string().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(held, INVALID_HANDLE_VALUE);
    }
    TVxScannerWizardData data;
    data.measureReference = 1;
    data.referenceData = VxLoadScannerTargetLayout(f.folders);
    scanner_test::WriteFile(f.root / "measured.txt", scanner_test::LabChart(3, 7));
    ASSERT_EQ(VxLoadSpectralElseLab((f.root / "measured.txt").string().c_str(), &data.sampleData), kQsaOk);
    TVxScannerMeasuringSavePage* page = nullptr;
    {
      wizard_test::BoxAnswerer answerer;
      page = Show(new TVxScannerMeasuringSavePage(&host_, &data, f.folders));
      wizard_test::PumpUntil([&] { return answerer.Texts().size() == (c.readOnly ? 1u : 0u); });
      const std::vector<std::string> boxes = answerer.Texts();
      ASSERT_EQ(boxes.size(), c.readOnly ? 1u : 0u);
      if (c.readOnly) EXPECT_EQ(boxes[0], QsaGetString(90796));
    }
    EXPECT_EQ(data.referenceWritable, c.readOnly ? 0 : 1);
    EXPECT_EQ(page->CanGoNext(), c.readOnly ? 0 : 1);
    const std::string saved = (f.root / "saved measurement.txt").string();
    const std::string savedAgain = (f.root / "saved again.txt").string();
    if (c.readOnly) {
      Picture("scanner_save_page_read_only.jpg");
      wizard_test::FileDialogAnswerer answerer({saved, savedAgain});
      ASSERT_EQ(page->SaveMeasurement(), kQsaOk);
      EXPECT_EQ(data.measurementSaved, 1);
      EXPECT_EQ(page->CanGoNext(), 1);  // only now
      data.sampleData->values[0] = 31;  // the first patch measured anew
      data.SetPatchMeasured(0);
      EXPECT_EQ(page->CanGoNext(), 0);
      ASSERT_EQ(page->SaveMeasurement(), kQsaOk);
      EXPECT_EQ(page->CanGoNext(), 1);
    }
    const int nexts = host_.Count(kVxCmdNext);
    page->OnNext();
    EXPECT_EQ(host_.Count(kVxCmdNext), nexts + 1);
    ASSERT_NE(data.referenceData, nullptr);
    EXPECT_EQ(data.referenceData->count, 6);
    EXPECT_NEAR(data.referenceData->values[0], c.readOnly ? 31 : 27, 1e-3);  // the measured values are the reference
    EXPECT_EQ(scanner_test::ReadFile(f.Shipped()), shipped);
    TVxScannerWizardData next;  // what the next run offers as the standard reference
    ASSERT_EQ(VxLoadStandardScannerReference(&next, f.folders), kQsaOk);
    EXPECT_NEAR(next.referenceData->values[0], c.readOnly ? 22 : 27, 1e-3);
    Drop(page);
    if (c.readOnly) {
      CloseHandle(held);
      SetFileAttributesA(f.User().string().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
  }
}

// The user's reference taken by another program after the page showed it
// writable: Next says why the measurement could not be saved as it, with
// the file and what to do; the file keeps its bytes and the page stays.
TEST_F(ScannerPages, AReferenceHeldOpenOnNextIsToldAndKept) {
  Folders f("save_page_held");
  const std::string before = scanner_test::LabChart(3, 2);
  scanner_test::WriteFile(f.User(), before);
  TVxScannerWizardData data;
  data.measureReference = 1;
  data.referenceData = VxLoadScannerTargetLayout(f.folders);
  scanner_test::WriteFile(f.root / "measured.txt", scanner_test::LabChart(3, 7));
  ASSERT_EQ(VxLoadSpectralElseLab((f.root / "measured.txt").string().c_str(), &data.sampleData), kQsaOk);
  auto* page = Show(new TVxScannerMeasuringSavePage(&host_, &data, f.folders));
  ASSERT_EQ(data.referenceWritable, 1);
  const int nexts = host_.Count(kVxCmdNext);
  std::vector<std::string> boxes;
  {
    wizard_test::HeldFile held(f.User().string());
    ASSERT_TRUE(held.IsHeld());
    wizard_test::BoxAnswerer answerer;
    page->OnNext();
    boxes = answerer.Texts();
  }
  ASSERT_EQ(boxes.size(), 1u);
  std::replace(boxes[0].begin(), boxes[0].end(), '/', '\\');  // the folders as the test gave them
  EXPECT_EQ(boxes[0], wizard_test::HeldFileSaveFailure("Scanner Reference.txt", f.User().parent_path().string()));
  EXPECT_EQ(host_.Count(kVxCmdNext), nexts);
  EXPECT_EQ(scanner_test::ReadFile(f.User()), before);
  Drop(page);
}

namespace {

// The chart's patches as the page's chart control puts them on the screen:
// the bitmap it stretches into the control, one pixel per patch.
std::vector<COLORREF> DrawnPatches(const QsaMeasData* set, HWND window) {
  HBITMAP bitmap = nullptr;
  EXPECT_EQ(QsaChartBitmap(set, window, &bitmap, nullptr, kQsaChartAsLaidOut), kQsaOk);
  BITMAP size{};
  GetObjectA(bitmap, sizeof size, &size);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof info.bmiHeader, size.bmWidth, -size.bmHeight, 1, 32, BI_RGB};
  std::vector<uint32_t> pixels(size_t(size.bmWidth) * size.bmHeight);
  HDC dc = GetDC(window);
  GetDIBits(dc, bitmap, 0, UINT(size.bmHeight), pixels.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(window, dc);
  DeleteObject(bitmap);
  std::vector<COLORREF> patches;
  const int count = QsaMeasDataGetCount(set), rowLength = QsaMeasDataGetRowLength(set);
  for (int i = 0; i < count; ++i) {
    QsaChartPosition at{};
    QsaChartPatchPosition(count, rowLength, i, &at);
    const uint32_t p = pixels[size_t(at.y) * size.bmWidth + at.x];
    patches.push_back(RGB((p >> 16) & 255, (p >> 8) & 255, p & 255));
  }
  return patches;
}

// CIELAB (D65) of a screen colour taken as sRGB, by the published formulas.
std::array<double, 3> SeenAsSrgb(COLORREF colour) {
  auto linear = [](int v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  const double r = linear(GetRValue(colour)), g = linear(GetGValue(colour)), b = linear(GetBValue(colour));
  const double xyz[3] = {(0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.9505, 0.2126 * r + 0.7152 * g + 0.0722 * b,
                         (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.089};
  double f[3];
  for (int i = 0; i < 3; ++i) f[i] = xyz[i] > 0.008856 ? std::cbrt(xyz[i]) : 7.787 * xyz[i] + 16.0 / 116;
  return {116 * f[1] - 16, 500 * (f[0] - f[1]), 200 * (f[1] - f[2])};
}

}  // namespace

// The reference chart and the scan reach the screen through one and the
// same conversion: the reference's patches show about their own chroma
// (seen as sRGB), and scan values that equal what the screen shows of the
// reference show the same colours.  The scan's own colours are paler, for
// which the page gives the reason.
TEST_F(ScannerPages, BothChartsReachTheScreenThroughOneConversion) {
  const double labs[][3] = {{95, 0, -2}, {50, 0, 0}, {48, 55, 35}, {60, -45, 35}, {45, 10, -40}, {30, 35, -45}};
  const int count = int(std::size(labs));
  TVxScannerWizardData data;
  data.referenceData = QsaMeasDataNew(kQsaSigLab, count, 3);
  for (int i = 0; i < count; ++i) {
    double values[10] = {labs[i][0], labs[i][1], labs[i][2]};
    ASSERT_EQ(QsaMeasDataSetPatch(data.referenceData, i, values), kQsaOk);
  }
  Folders f("one_conversion");
  auto* page = Show(new TVxScannerBothChartsPage(&host_, &data, f.folders));
  const std::vector<COLORREF> reference = DrawnPatches(data.referenceData, page->GetHWND());
  ASSERT_EQ(reference.size(), size_t(count));
  for (int i = 0; i < count; ++i) {
    const auto seen = SeenAsSrgb(reference[i]);
    const double chroma = std::hypot(labs[i][1], labs[i][2]), shown = std::hypot(seen[1], seen[2]);
    SCOPED_TRACE(i);
    EXPECT_NEAR(seen[0], labs[i][0], 6);  // the display model's gamma of 2 is a little dark in the shadows
    if (chroma < 5)
      EXPECT_LT(shown, 2.5);
    else
      EXPECT_NEAR(shown / chroma, 1.0, 0.15);
  }
  data.sampleData = QsaMeasDataNew(kQsaSigRGB, count, 3);
  for (int i = 0; i < count; ++i) {
    double rgb[10] = {double(GetRValue(reference[i])), double(GetGValue(reference[i])), double(GetBValue(reference[i]))};
    ASSERT_EQ(QsaMeasDataSetPatch(data.sampleData, i, rgb), kQsaOk);
  }
  const std::vector<COLORREF> scan = DrawnPatches(data.sampleData, page->GetHWND());
  for (int i = 0; i < count; ++i)
    for (int shift : {0, 8, 16})
      EXPECT_NEAR((scan[i] >> shift) & 255, (reference[i] >> shift) & 255, 1) << i;
  char note[256] = {};
  GetDlgItemTextA(page->GetHWND(), TVxScannerBothChartsPage::kColoursNoteItem, note, sizeof note);
  EXPECT_STREQ(note, QsaGetString(95004));
  EXPECT_NE(std::string(note), "");
  Drop(page);
}

TEST_F(ScannerPages, BothChartsAreShownAndNextNeedsTheReference) {
  Folders f("both_charts");
  TVxScannerWizardData data;
  auto* page = Show(new TVxScannerBothChartsPage(&host_, &data, f.folders));
  EXPECT_EQ(page->CanGoNext(), 0);
  const int nexts = host_.Count(kVxCmdNext);
  page->OnNext();
  EXPECT_EQ(host_.Count(kVxCmdNext), nexts);
  Drop(page);
  ASSERT_EQ(VxLoadStandardScannerReference(&data, f.folders), kQsaOk);
  data.sampleData = QsaMeasDataDuplicate(data.referenceData);
  page = Show(new TVxScannerBothChartsPage(&host_, &data, f.folders));
  EXPECT_EQ(page->CanGoNext(), 1);
  Picture("scanner_both_charts_page.jpg");
  Drop(page);
}

TEST_F(ScannerPages, TheRegisteredWizardGoesFromTheReferenceToTheScannedChart) {
  TVxScannerWizard wizard(&host_, VxScannerPageFactories(), true);
  EXPECT_GT(host_.Count(kVxCmdWizardName), 0);
  int32_t step = kVxScannerReferenceStep;
  std::unique_ptr<TVxPageStep> page(wizard.NextPage(&step));
  EXPECT_EQ(step, kVxScannerScannedChartStep);
  EXPECT_NE(dynamic_cast<TVxLoadScannedChartPage*>(page.get()), nullptr);
  step = kVxScannerCroppingStep;
  page.reset(wizard.NextPage(&step));
  EXPECT_NE(dynamic_cast<TVxScannerBothChartsPage*>(page.get()), nullptr);
  wizard.ScannerData().measureReference = 1;  // the target is measured with the printer's measuring page
  const struct {
    int32_t from, to;
    bool (*is)(TVxPageStep*);
  } measured[] = {
      {kVxScannerReferenceStep, kVxScannerDeviceStep,
       [](TVxPageStep* p) { return dynamic_cast<TVxDeviceConfigurationPage*>(p) != nullptr; }},
      {kVxScannerDeviceStep, kVxScannerMeasuringStep,
       [](TVxPageStep* p) { return dynamic_cast<TVxPrinterMeasuringPage*>(p) != nullptr; }},
      {kVxScannerMeasuringStep, kVxScannerMeasuringSaveStep,
       [](TVxPageStep* p) { return dynamic_cast<TVxScannerMeasuringSavePage*>(p) != nullptr; }},
  };
  for (const auto& m : measured) {
    step = m.from;
    page.reset(wizard.NextPage(&step));
    EXPECT_EQ(step, m.to);
    EXPECT_TRUE(m.is(page.get())) << m.to;
  }
}

}  // namespace
