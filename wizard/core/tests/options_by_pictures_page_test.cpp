// The options-by-pictures page under Wine: clicks on previews move the
// position by their cells' offsets, undo takes the moves back, going on
// tells the wizard whether the profile must be computed again, and the
// page is saved as a picture of the screen.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cmm/transform/pixmap_services.h"
#include "framework/core/main_object.h"
#include "framework/core/property_tree.h"
#include "framework/core/string_tables.h"
#include "framework/core/window_services.h"
#include "imaging/formats/pixmap.h"
#include "wizard/core/tests/message_box_answerer.h"
#include "wizard/core/tests/picture_page_clicks.h"
#include "wizard/core/tests/profile_calculation_support.h"
#include "wizard/core/tests/wizard_window_support.h"
#include "wizard/core/vx_options_by_pictures_page_win32.h"
#include "wizard/core/vx_profiling_data.h"

namespace {

using wizard_test::kPageArea;
using wizard_test::kWizardWindow;

// A colourful test image: red across, green down, blue constant.
QsaPixmap* TestImage() {
  QsaPixmap* image = nullptr;
  if (QsaAllocPixmap(&image, 90, 120, 0, kQsaSigRGB, 8) != kQsaOk) return nullptr;
  for (int32_t row = 0; row < 90; ++row)
    for (int32_t column = 0; column < 120; ++column) {
      const uint8_t rgb[3] = {uint8_t(column * 2), uint8_t(row * 2 + 40), 120};
      QsaSetPixel(image, row, column, rgb);
    }
  return image;
}

// Brightness by x, a no-op for y; a pixel transform of the previews.
class Brightness : public TVxPilotPixelTransform {
 public:
  void SetParameters(int16_t x, int16_t y) override { x_ = x; }
  void Begin(QsaPixmap*, const QsaRect*) override {}
  void TransformPixel(int32_t, int32_t, uint8_t* pixel) override {
    pixel[0] = uint8_t(std::clamp(pixel[0] + 5 * x_, 0, 255));
  }
  void End() override {}

 private:
  int16_t x_ = 0;
};

class OptionsByPicturesPage : public testing::Test {
 protected:
  void SetUp() override {
    wizard_test::SetUpPicturesAndStyles();
    QsaICCInstallPixmapServices();  // Lab previews to the screen, as the program does
    ASSERT_EQ(host.Create(0, nullptr, 0, 0), kQsaOk);
    main.LoadPreferences();
    QsaSetBoolProperty(main.GetPreferences(), "SetOptionsByPicturesOnly3By3", false);
    SetWindowPos(host.GetHWND(), HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    QsaSetMainWindow(host.GetHWND());
    image = TestImage();
    ASSERT_NE(image, nullptr);
    data.profiling = &profiling;
    data.testImage = image;
    data.recalculateProfile = &recalculate;
  }
  void TearDown() override {
    if (page) {
      page->Close();
      page->Release();
    }
    host.Close();
    QsaDisposePixmap(image);
  }
  void Open(const char* switchLabel) {
    page = new TVxSetOptionsByPicturesPage(&host, data, -1);
    page->SetHelpName("PageBack");
    page->SetXAxisLabel("Exposure", " %", 5);
    page->SetPixelTransform(new Brightness);
    if (switchLabel) {
      page->SetSwitchLabel(switchLabel);
    } else {
      page->SetYAxisLabel("Contrast", "", 2);
    }
    ASSERT_EQ(page->Create(kQsaDialogChild, host.GetHWND(), kPageArea, 0), kQsaOk);
    // The button rows lie below the 517 rows of the usual page frame.
    SetWindowPos(host.GetHWND(), nullptr, 0, 0, 800, 680, SWP_NOMOVE | SWP_NOZORDER);
    SetWindowPos(page->GetHWND(), nullptr, 0, 0, 765, 600, SWP_NOMOVE | SWP_NOZORDER);
    page->Show();
  }
  // A click on the preview of the cell (column, row).
  void ClickCell(int16_t column, int16_t row) { wizard_test::ClickPreview(*page, column, row); }
  void ClickButton(TVxJpegTextButton& button) {
    wizard_test::Click(*page, wizard_test::CentreOf(*page, button.GetItemId()));
  }

  TVxDialog host{kWizardWindow};
  TMainObj main;
  TVxProfilingData profiling;
  TVxPictureOptionsData data;
  int32_t recalculate = -1;
  QsaPixmap* image = nullptr;
  TVxSetOptionsByPicturesPage* page = nullptr;
};

TEST_F(OptionsByPicturesPage, FineClicksMoveByTheirOffsetsAndUndoTakesThemBack) {
  Open(nullptr);
  ASSERT_EQ(page->GetMatrix().coarse, 0);  // the preference chose the fine matrix
  EXPECT_EQ(page->GetUndoButton().IsEnabled(), 0);
  RedrawWindow(host.GetHWND(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  wizard_test::Pump();
  wizard_test::SaveScreenPicture(host.GetHWND(), std::string(TEST_OUTPUT_DIR) + "/options_by_pictures_page.jpg");

  ClickCell(4, 2);
  EXPECT_EQ(page->GetPositionX(), 4);
  EXPECT_EQ(page->GetXText(), "Exposure +20 %");
  ClickCell(3, 2);
  EXPECT_EQ(page->GetPositionX(), 5);
  ClickCell(2, 0);
  EXPECT_EQ(page->GetPositionY(), -4);
  EXPECT_EQ(page->GetYText(), "Contrast -8");
  EXPECT_EQ(page->GetUndoButton().IsEnabled(), 1);
  RedrawWindow(host.GetHWND(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  wizard_test::Pump();
  wizard_test::SaveScreenPicture(host.GetHWND(), std::string(TEST_OUTPUT_DIR) + "/options_by_pictures_moved.jpg");

  const int16_t back[3][2] = {{5, 0}, {4, 0}, {0, 0}};
  for (const auto& position : back) {
    ClickButton(page->GetUndoButton());
    EXPECT_EQ(page->GetPositionX(), position[0]);
    EXPECT_EQ(page->GetPositionY(), position[1]);
  }
  EXPECT_EQ(page->GetUndoButton().IsEnabled(), 0);
  ClickButton(page->GetUndoButton());  // nothing left to take back
  EXPECT_EQ(page->GetPositionX(), 0);
}

TEST_F(OptionsByPicturesPage, GoingOnTellsWhetherTheProfileMustBeComputedAgain) {
  Open("Keep the highlights");
  EXPECT_EQ(page->GetYText(), " Off");
  page->OnNext();
  EXPECT_EQ(recalculate, 0);  // x = y = 0, switch off
  EXPECT_EQ(QsaGetBoolProperty(main.GetPreferences(), "SetOptionsByPicturesOnly3By3", 1), 0);
  wizard_test::Click(*page, wizard_test::CentreOf(*page, page->GetSwitchItem()));
  EXPECT_EQ(page->GetPositionY(), 1);
  page->OnNext();
  EXPECT_EQ(recalculate, 1);
}

TEST_F(OptionsByPicturesPage, TheCentreCellOpensTheZoomAndTheZoomPictureClosesIt) {
  Open(nullptr);
  ClickCell(2, 2);
  EXPECT_EQ(page->GetMatrix().zoom, 1);
  EXPECT_EQ(page->GetButton(kVxButtonZoom).IsChecked(), 1);
  EXPECT_EQ(page->GetButton(kVxButtonMatrix).IsChecked(), 0);
  wizard_test::Click(*page, wizard_test::CentreOf(*page, page->GetZoomItem()));
  EXPECT_EQ(page->GetMatrix().zoom, 0);
  EXPECT_EQ(page->GetButton(kVxButtonMatrix).IsChecked(), 1);
}

// Space, whose key-down has no key code of its own, comes as the blank
// character: it opens and closes the zoom as the clicks do, and F11 does
// not.  A key the page does not act on (Tab) leaves the focus where it is,
// for the dialog to move it on.
TEST_F(OptionsByPicturesPage, TheBlankCharacterZoomsAndOtherKeysKeepTheFocus) {
  Open(nullptr);
  const struct {
    UINT message;
    WPARAM key;
    int zoom;
  } keys[] = {{WM_KEYDOWN, VK_F11, 0}, {WM_CHAR, ' ', 1}, {WM_KEYDOWN, VK_F11, 1}, {WM_CHAR, ' ', 0}};
  for (const auto& k : keys) {
    page->OnKeyMessage(k.message, k.key, 0);  // as the dialog passes its keys on
    EXPECT_EQ(page->GetMatrix().zoom, k.zoom) << (k.message == WM_CHAR ? "the blank character" : "F11");
  }
  HWND last = nullptr;  // the page's last control that takes the focus
  for (HWND child = GetWindow(page->GetHWND(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if ((GetWindowLongA(child, GWL_STYLE) & WS_TABSTOP) && IsWindowVisible(child) && IsWindowEnabled(child)) last = child;
  ASSERT_NE(last, nullptr);
  ASSERT_NE(last, GetNextDlgTabItem(page->GetHWND(), nullptr, FALSE)) << "two controls take the focus";
  SetFocus(last);
  page->OnKeyMessage(WM_KEYDOWN, VK_TAB, 0);
  EXPECT_EQ(GetFocus(), last);
}

// Coarse: the right column would show 12 beyond the upper limit 10 and is
// refused; keys move by four.
TEST_F(OptionsByPicturesPage, CoarseMovesStayWithinTheLimits) {
  QsaSetBoolProperty(main.GetPreferences(), "SetOptionsByPicturesOnly3By3", true);
  Open(nullptr);
  page->SetPositionX(8);
  ASSERT_EQ(page->GetMatrix().coarse, 1);
  ClickCell(4, 2);
  EXPECT_EQ(page->GetPositionX(), 8);
  EXPECT_EQ(page->GetUndoButton().IsEnabled(), 0);
  ClickCell(0, 2);
  EXPECT_EQ(page->GetPositionX(), 4);
  page->OnKeyMessage(WM_KEYDOWN, VK_LEFT, 0);  // as the dialog passes its keys on
  EXPECT_EQ(page->GetPositionX(), 0);
  page->OnKeyMessage(WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(page->GetPositionY(), 4);
}

// With an engine handle the test image reaches Lab through the engine's
// current profile (here the synthetic sRGB display's): the page opens and
// computes every shown preview.
TEST_F(OptionsByPicturesPage, PreviewsGoThroughTheEnginesProfile) {
  wizard_test::CalculateSyntheticDisplay(&profiling, (std::string(TEST_OUTPUT_DIR) + "/no_profiling_options.txt").c_str());
  ASSERT_NE(profiling.engineHandle, nullptr);
  Open(nullptr);
  for (int16_t cell = 0; cell < kVxMatrixCells; ++cell)
    if (page->GetMatrix().IsCellShown(cell)) EXPECT_FALSE(page->GetMatrix().IsDirty(cell)) << cell;
  QsaRect centre{};
  page->GetItemRect(page->GetFirstPreviewItem() + page->GetMatrix().PictureOfCell(12), &centre);
  EXPECT_GT(centre.right - centre.left, 0);  // shown, not hidden after a failure
}

}  // namespace
