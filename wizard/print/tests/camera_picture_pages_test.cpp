// The camera wizard's three picture pages under Wine on a photograph seen
// through the profile of the first calculation: the choice moved with mouse
// clicks on the previews, the matrix buttons and the highlights switch as a
// user makes it, then Next storing the camera options and the adjustment
// values.  Each page is saved as a picture of the screen.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/api/tsmcore.h"
#include "imaging/formats/image_files.h"
#include "wizard/core/tests/picture_page_clicks.h"
#include "wizard/core/tests/profile_calculation_support.h"
#include "wizard/print/tests/print_page_fixture.h"
#include "wizard/print/vx_camera_pages_win32.h"
#include "wizard/print/vx_dc_wizard_data.h"

namespace {

using PageFactory = TVxPageStep* (*)(TVxProfilingData* data, TQsaObject* owner);

using wizard_test::KeepHandle;

class CameraPicturePages : public wizard_test::PrintPageTest {
 protected:
  // The profile the wizard calculated before its picture pages: here the
  // synthetic display's, made once for all the tests.
  static void SetUpTestSuite() {
    TVxProfilingData display;
    wizard_test::CalculateSyntheticDisplay(&display, (std::string(TEST_OUTPUT_DIR) + "/no_profiling_options.txt").c_str());
    profile_ = display.engineHandle;
    display.engineHandle = nullptr;
  }
  static void TearDownTestSuite() {
    if (profile_) TSMExit(profile_);
    profile_ = nullptr;
  }
  void SetUp() override {
    PrintPageTest::SetUp();
    ASSERT_NE(profile_, nullptr);
    QsaPixmap* photo = nullptr;
    ASSERT_EQ(QsaReadPixmapFileScaled((std::string(TEST_PICTURES) + "/rose.jpg").c_str(), &photo, 800, 600, nullptr, nullptr), kQsaOk);
    data_.TestImage() = photo;
  }
  // The page over the profile the wizard has just calculated.
  TVxDCSetOptionsByPicturesPage* Open(PageFactory make) {
    data_.engineHandle = profile_;
    auto* page = dynamic_cast<TVxDCSetOptionsByPicturesPage*>(make(&data_, &host_));
    EXPECT_NE(page, nullptr);
    return page ? Show(page) : nullptr;
  }
  // Next as the wizard's button gives it: the page stores its choice, and
  // the profile it started from stays saved in its slot while the wizard
  // calculates the next one.
  void Next(TVxDCSetOptionsByPicturesPage* page, int slot) {
    page->OnNext();
    EXPECT_EQ(data_.Int("RecalculateProfile"), 1);
    EXPECT_EQ(data_.engineHandle, nullptr);
    EXPECT_EQ(data_.ProfilerHandler().GetSaved(slot), profile_);
  }
  // The picture of the page's item covers its place from edge to edge:
  // no page colour at its sides.
  static void ExpectFilled(TVxDCSetOptionsByPicturesPage* page, int32_t item) {
    HDC dc = GetDC(page->GetHWND());
    const COLORREF pageColour = RGB(kVxPageColor.red, kVxPageColor.green, kVxPageColor.blue);
    QsaRect r{};
    page->GetItemRect(item, &r);
    const int middle = (r.top + r.bottom) / 2;
    EXPECT_NE(GetPixel(dc, r.left + 1, middle), pageColour) << item;
    EXPECT_NE(GetPixel(dc, r.right - 2, middle), pageColour) << item;
    ReleaseDC(page->GetHWND(), dc);
  }
  // Every shown preview fills its cell, and the page's corner shows the
  // background as the rest of its row does.
  static void ExpectDrawnWhole(TVxDCSetOptionsByPicturesPage* page) {
    const TVxPictureMatrix& matrix = page->GetMatrix();
    for (int16_t cell = 0; cell < kVxMatrixCells; ++cell)
      if (matrix.IsCellShown(cell)) ExpectFilled(page, page->GetFirstPreviewItem() + matrix.PictureOfCell(cell));
    HDC dc = GetDC(page->GetHWND());
    const QsaRect& area = page->GetPageRect();
    EXPECT_EQ(GetPixel(dc, area.left + 2, area.top + 2), GetPixel(dc, area.left + 40, area.top + 2));
    ReleaseDC(page->GetHWND(), dc);
  }

  static TsmHandle* profile_;
  TVxDCWizardData data_{1, 1, KeepHandle};
};
TsmHandle* CameraPicturePages::profile_ = nullptr;

struct PageCase {
  const char* name;  // of the pictures saved
  PageFactory make;
  int slot;
  bool fine;  // the 5 x 5 matrix chosen with its button first
  std::vector<std::array<int16_t, 2>> clicks;  // the previews' columns and rows
  int16_t x, y;
  const char *xText, *yText;
  void (*check)(const TVxDCWizardData& data);
};

// In the wizard's order.  Exposure and contrast: five clicks on the upper
// right preview of the 3 x 3 matrix reach both limits, where a sixth
// changes nothing.  Saturation: the cells of +4 and +1 saturated and +1
// pastel colours, percent values not multiplied.  Shadows, one row of
// previews: the right one gives shadow enhancement "low" of strength 20.
const PageCase kPages[] = {
    {"camera_exposure_contrast", VxMakeExposureContrastPage, 0, false, {6, {4, 0}}, 20, -20, "Exposure: +100",
     "Contrast: +20%",
     [](const TVxDCWizardData& data) {
       EXPECT_EQ(data.Options().DCPush, 100);
       EXPECT_EQ(data.Options().DCContrast, 1);
       EXPECT_EQ(data.Options().DCContrastStrength, 100);
       EXPECT_EQ(data.Short("AdjExposure"), 100);
       EXPECT_EQ(data.Short("AdjContrast"), 20);
     }},
    {"camera_saturation", VxMakeSaturationPage, 1, true, {{4, 1}, {3, 1}, {3, 1}, {3, 2}}, 7, -3,
     "Saturated colours: +7%", "Pastel colours: +3%",
     [](const TVxDCWizardData& data) {
       EXPECT_EQ(data.Options().DCSaturation, 1);
       EXPECT_EQ(data.Options().DCSatStrengthSaturation, 7);
       EXPECT_EQ(data.Options().DCSatStrengthPastel, 3);
       EXPECT_EQ(data.Short("AdjSaturationSaturated"), 7);
       EXPECT_EQ(data.Short("AdjSaturationPastel"), 3);
     }},
    {"camera_shadows_highlights", VxMakeShadowsHighlightsPage, 2, false, {{4, 2}}, 4, 0, "Shadows: +20", " Off",
     [](const TVxDCWizardData& data) {
       EXPECT_EQ(data.Options().DCUseEnhanceDark, 1);
       EXPECT_EQ(data.Options().DCContrastEnhanceDark, -1);
       EXPECT_EQ(data.Options().DCEnhanceDarkStrength, 20);
       EXPECT_EQ(data.Options().DCUseEnhanceLight, 0);
       EXPECT_EQ(data.Short("AdjShadows"), 20);
       EXPECT_EQ(data.Int("AdjHighlights"), 0);
     }},
};

// Each page's matrix, zoom and comparison views are saved as pictures.
TEST_F(CameraPicturePages, ClicksChooseThePositionAndNextStoresIt) {
  for (const PageCase& c : kPages) {
    SCOPED_TRACE(c.name);
    TVxDCSetOptionsByPicturesPage* page = Open(c.make);
    ASSERT_NE(page, nullptr);
    if (c.fine) ClickItem(page, page->GetButton(kVxButton5By5).GetItemId());
    EXPECT_EQ(page->GetMatrix().coarse, c.fine ? 0 : 1);
    for (const auto& cell : c.clicks) wizard_test::ClickPreview(*page, cell[0], cell[1]);
    EXPECT_EQ(page->GetPositionX(), c.x);
    EXPECT_EQ(page->GetPositionY(), c.y);
    EXPECT_EQ(page->GetXText(), c.xText);
    EXPECT_EQ(page->GetYText(), c.yText);
    const std::string name = c.name;
    Picture((name + "_page.jpg").c_str());
    ExpectDrawnWhole(page);
    ClickItem(page, page->GetButton(kVxButtonZoom).GetItemId());
    Picture((name + "_zoom.jpg").c_str());
    ExpectFilled(page, page->GetZoomItem());
    ClickItem(page, page->GetButton(kVxButtonCompare).GetItemId());
    Picture((name + "_compare.jpg").c_str());
    Next(page, c.slot);
    c.check(data_);
    Drop(page);
  }
}

// Positions beyond the limits show grey previews, each saying which limit
// it passes: no less exposure than the photograph's own at first, then at
// the far corner no more exposure and no more contrast.  The text is drawn
// in white over the grey.
TEST_F(CameraPicturePages, GreyPreviewsBeyondTheLimitsSayWhy) {
  TVxDCSetOptionsByPicturesPage* page = Open(VxMakeExposureContrastPage);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->GetMatrix().coarse, 1);
  const std::string lowestExposure = "Exposure: 0 is the lowest setting.",
                    highestExposure = "Exposure: +100 is the highest setting.",
                    highestContrast = "Contrast: +20% is the highest setting.";
  struct Case {
    int clicks;                          // on the upper right preview
    std::vector<std::string> expected;   // the nine cells of the 3 x 3 matrix, row by row
    const char* picture;
  } cases[] = {
      {0, {lowestExposure, "", "", lowestExposure, "", "", lowestExposure, "", ""}, "camera_exposure_limit_low.jpg"},
      {5, {highestContrast, highestContrast, highestExposure, "", "", highestExposure, "", "", highestExposure},
       "camera_exposure_limits_high.jpg"},
  };
  int done = 0;
  for (const Case& c : cases) {
    for (; done < c.clicks; ++done) wizard_test::ClickPreview(*page, 4, 0);
    wizard_test::Pump();
    SCOPED_TRACE(testing::Message() << "at " << page->GetPositionX() << ", " << page->GetPositionY());
    std::vector<std::string> shown;
    for (int16_t row = 0; row < 5; row += 2)
      for (int16_t column = 0; column < 5; column += 2) shown.push_back(page->BeyondText(column + 5 * row).GetText());
    EXPECT_EQ(shown, c.expected);
    Picture(c.picture);
  }
  // The upper left preview: grey of 100 with white letters on it.
  RedrawWindow(page->GetHWND(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  QsaRect r{};
  page->GetItemRect(page->GetFirstPreviewItem() + page->GetMatrix().PictureOfCell(0), &r);
  HDC dc = GetDC(page->GetHWND());
  int grey = 0, white = 0;
  for (int y = r.top + 2; y < r.bottom - 2; ++y)
    for (int x = r.left + 2; x < r.right - 2; x += 2) {
      const COLORREF c = GetPixel(dc, x, y);
      grey += GetRValue(c) == 100 && GetGValue(c) == 100 && GetBValue(c) == 100;
      white += GetRValue(c) > 230 && GetGValue(c) > 230 && GetBValue(c) > 230;
    }
  ReleaseDC(page->GetHWND(), dc);
  EXPECT_GT(grey, white) << "the grey stays the ground";
  EXPECT_GT(white, 20) << "the text is drawn";
  Drop(page);
}

// The switch alone makes the profile be calculated again, with the
// highlights lightened.
TEST_F(CameraPicturePages, TheHighlightsSwitchAddsTheHighlights) {
  TVxDCSetOptionsByPicturesPage* page = Open(VxMakeShadowsHighlightsPage);
  ASSERT_NE(page, nullptr);
  ClickItem(page, page->GetSwitchItem());
  EXPECT_EQ(page->GetPositionY(), 1);
  EXPECT_EQ(page->GetYText(), " On");
  Picture("camera_shadows_highlights_page_on.jpg");
  Next(page, 2);
  EXPECT_EQ(data_.Options().DCUseEnhanceDark, 0);
  EXPECT_EQ(data_.Options().DCUseEnhanceLight, 1);
  EXPECT_EQ(data_.Options().DCContrastEnhanceLight, 1);
  EXPECT_EQ(data_.Options().DCEnhanceLightStrength, 100);
  EXPECT_EQ(data_.Short("AdjShadows"), 0);
  EXPECT_EQ(data_.Int("AdjHighlights"), 1);
  Drop(page);
}

}  // namespace
