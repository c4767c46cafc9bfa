// The camera wizard's three picture pages under Wine on a photograph seen
// through the profile of the first calculation: the choice moved with mouse
// clicks on the previews, the matrix buttons and the highlights switch as a
// user makes it, then Next storing the camera options and the adjustment
// values.  Each page is saved as a picture of the screen.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "engine/api/tsmcore.h"
#include "imaging/formats/image_files.h"
#include "wizard/core/tests/message_box_answerer.h"
#include "wizard/core/tests/picture_page_clicks.h"
#include "wizard/core/tests/profile_calculation_support.h"
#include "wizard/core/vx_profile_calculation.h"
#include "wizard/print/tests/print_page_fixture.h"
#include "wizard/print/vx_camera_pages_win32.h"
#include "wizard/print/vx_dc_wizard_data.h"

namespace {

using PageFactory = TVxPageStep* (*)(TVxProfilingData* data, TQsaObject* owner);

void KeepHandle(TsmHandle*) {}

class CameraPicturePages : public wizard_test::PrintPageTest {
 protected:
  // The profile the wizard calculated before its picture pages: here the
  // synthetic display's, made once for all the tests.
  static void SetUpTestSuite() {
    TVxProfilingData display;
    wizard_test::LoadSyntheticDisplay(&display);
    TVxCalculationHooks hooks;
    hooks.optionsPath = TEST_OUTPUT_DIR "/no_profiling_options.txt";
    wizard_test::BoxAnswerer answerer;
    ASSERT_EQ(VxCalculateProfile(&display, hooks), kQsaOk);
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
    ASSERT_EQ(QsaReadPixmapFileScaled(TEST_PICTURES "/rose.jpg", &photo, 800, 600, nullptr, nullptr), kQsaOk);
    data_.TestImage() = photo;
    data_.engineHandle = profile_;
  }
  TVxDCSetOptionsByPicturesPage* Open(PageFactory make) {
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

// Five clicks on the upper right preview of the 3 x 3 matrix: exposure and
// contrast at their limits, where a sixth click changes nothing.
TEST_F(CameraPicturePages, ExposureAndContrastAtTheirLimits) {
  TVxDCSetOptionsByPicturesPage* page = Open(VxMakeExposureContrastPage);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->GetMatrix().coarse, 1);
  for (int click = 0; click < 6; ++click) wizard_test::ClickPreview(*page, 4, 0);
  EXPECT_EQ(page->GetPositionX(), 20);
  EXPECT_EQ(page->GetPositionY(), -20);
  EXPECT_EQ(page->GetXText(), "Exposure: +100");
  EXPECT_EQ(page->GetYText(), "Contrast: +20%");
  Picture("camera_exposure_contrast_page.jpg");
  ExpectDrawnWhole(page);
  ClickItem(page, page->GetButton(kVxButtonZoom).GetItemId());
  Picture("camera_exposure_contrast_zoom.jpg");
  ExpectFilled(page, page->GetZoomItem());
  ClickItem(page, page->GetButton(kVxButtonCompare).GetItemId());
  Picture("camera_exposure_contrast_compare.jpg");
  ClickItem(page, page->GetButton(kVxButtonMatrix).GetItemId());
  Next(page, 0);
  const DCOptions& options = data_.Options();
  EXPECT_EQ(options.DCPush, 100);
  EXPECT_EQ(options.DCContrast, 1);
  EXPECT_EQ(options.DCContrastStrength, 100);
  EXPECT_EQ(data_.Short("AdjExposure"), 100);
  EXPECT_EQ(data_.Short("AdjContrast"), 20);
  Drop(page);
}

// The fine 5 x 5 matrix chosen with its button, then the cells of +4 and
// +1 saturated and +1 pastel colours: percent values, not multiplied.
TEST_F(CameraPicturePages, SaturationInTheFineMatrix) {
  TVxDCSetOptionsByPicturesPage* page = Open(VxMakeSaturationPage);
  ASSERT_NE(page, nullptr);
  ClickItem(page, page->GetButton(kVxButton5By5).GetItemId());
  ASSERT_EQ(page->GetMatrix().coarse, 0);
  const int16_t cells[][2] = {{4, 1}, {3, 1}, {3, 1}, {3, 2}};
  for (const auto& cell : cells) wizard_test::ClickPreview(*page, cell[0], cell[1]);
  EXPECT_EQ(page->GetPositionX(), 7);
  EXPECT_EQ(page->GetPositionY(), -3);
  EXPECT_EQ(page->GetXText(), "Saturated colours: +7%");
  EXPECT_EQ(page->GetYText(), "Pastel colours: +3%");
  Picture("camera_saturation_page.jpg");
  ExpectDrawnWhole(page);
  Next(page, 1);
  const DCOptions& options = data_.Options();
  EXPECT_EQ(options.DCSaturation, 1);
  EXPECT_EQ(options.DCSatStrengthSaturation, 7);
  EXPECT_EQ(options.DCSatStrengthPastel, 3);
  EXPECT_EQ(data_.Short("AdjSaturationSaturated"), 7);
  EXPECT_EQ(data_.Short("AdjSaturationPastel"), 3);
  Drop(page);
}

// One row of previews: the right one gives shadow enhancement "low" of
// strength 20; the switch adds the highlights.
TEST_F(CameraPicturePages, ShadowsAndTheHighlightsSwitch) {
  TVxDCSetOptionsByPicturesPage* page = Open(VxMakeShadowsHighlightsPage);
  ASSERT_NE(page, nullptr);
  wizard_test::ClickPreview(*page, 4, 2);
  EXPECT_EQ(page->GetPositionX(), 4);
  EXPECT_EQ(page->GetPositionY(), 0);  // the switch is off
  EXPECT_EQ(page->GetXText(), "Shadows: +20");
  Picture("camera_shadows_highlights_page.jpg");
  ExpectDrawnWhole(page);
  Next(page, 2);
  EXPECT_EQ(data_.Options().DCUseEnhanceDark, 1);
  EXPECT_EQ(data_.Options().DCContrastEnhanceDark, -1);
  EXPECT_EQ(data_.Options().DCEnhanceDarkStrength, 20);
  EXPECT_EQ(data_.Options().DCUseEnhanceLight, 0);
  EXPECT_EQ(data_.Short("AdjShadows"), 20);
  EXPECT_EQ(data_.Int("AdjHighlights"), 0);

  ClickItem(page, page->GetSwitchItem());
  EXPECT_EQ(page->GetPositionY(), 1);
  Picture("camera_shadows_highlights_page_on.jpg");
  Next(page, 2);
  EXPECT_EQ(data_.Options().DCUseEnhanceLight, 1);
  EXPECT_EQ(data_.Options().DCContrastEnhanceLight, 1);
  EXPECT_EQ(data_.Options().DCEnhanceLightStrength, 100);
  EXPECT_EQ(data_.Int("AdjHighlights"), 1);
  Drop(page);
}

}  // namespace
