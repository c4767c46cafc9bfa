// The camera page base under Wine: the wizard data reached as a named-value
// store, and the control helpers placing each control at its design
// rectangle on a live page, registered with the page and answering the
// mouse.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/main_object.h"
#include "framework/core/window_services.h"
#include "wizard/core/tests/message_box_answerer.h"
#include "wizard/core/tests/page_test_fixture.h"
#include "wizard/core/tests/sdk_simulation.h"
#include "wizard/core/tests/vxpilot_driver_win32.h"
#include "wizard/core/tests/wizard_window_support.h"
#include "wizard/core/vx_main_wizard_win32.h"
#include "wizard/core/vx_profiling_done_page_win32.h"
#include "wizard/core/vx_profiling_page_win32.h"
#include "wizard/monitor/vx_device_configuration_page_win32.h"
#include "wizard/print/tests/print_page_fixture.h"
#include "wizard/print/vx_dc_wizard.h"
#include "wizard/print/vx_dc_wizard_data.h"
#include "wizard/print/vx_dc_wizard_page_win32.h"
#include "wizard/print/vx_dc_wizard_win32.h"
#include "wizard/print/vx_editor_wizard_data.h"
#include "wizard/print/vx_printer_wizard_data.h"

namespace {

// Design rectangles {top, left, height, width} of the six helpers.
constexpr TVxDesignRect kText{20, 30, 40, 200}, kRadio{80, 30, 18, 160}, kPicture{110, 30, 154, 149},
    kToggle{280, 30, 30, 120}, kIndicator{330, 30, 30, 186}, kPush{400, 300, 30, 110};

class HelperPage : public TVxDCWizardPage {
 public:
  HelperPage(TVxProfilingData* data, TQsaObject* owner) : TVxDCWizardPage(data, owner) {}
  QsaStatus InitPage() override {
    const QsaStatus status = TVxDCWizardPage::InitPage();
    if (status) return status;
    items[0] = AddControl(text, kText, "Design rectangles", 9);
    items[1] = AddRadioButton(radio, kRadio, "Radio");
    items[2] = AddPictureButton(picture, kPicture, "SepLiquidInkJetButton", "Picture", 1);
    items[3] = AddTextButton(toggle, kToggle, "Toggle");
    indicatorStatus = AddQualityIndicator(indicator, kIndicator, &items[4]);
    items[5] = AddPushButton(push, kPush, "Push");
    return kQsaOk;
  }
  QsaStatus OnItemClicked(int16_t item) override {
    clicks.push_back(item);
    return kQsaOk;
  }
  std::vector<int16_t> clicks;
  TVxStaticTextControl text;
  TVxRadioButton3 radio;
  TVxJpegTextButton picture;
  TVxToggleButton toggle;
  TVxQualityIndicatorControl indicator;
  TVxJpegTextButton3 push;
  int16_t items[6] = {};
  QsaStatus indicatorStatus = -1;
};

class CameraPageBase : public wizard_test::PrintPageTest {
 protected:
  HelperPage* Show(TVxProfilingData* data) { return PageTest::Show(new HelperPage(data, &host_)); }
};

TEST_F(CameraPageBase, ReachesTheNamedValuesOnlyOfAStore) {
  TVxEditorWizardData store;
  HelperPage* page = Show(&store);
  EXPECT_EQ(page->GetData(), static_cast<TVxAdvancedWizardData*>(&store));
  ASSERT_NE(page->Value<int32_t>("RecalculateProfile"), nullptr);
  *page->Value<int32_t>("RecalculateProfile") = 0;
  EXPECT_EQ(store.Int("RecalculateProfile"), 0);
  EXPECT_EQ(page->Value<int16_t>("RecalculateProfile"), nullptr);  // another type
  EXPECT_EQ(page->Value<int32_t>("NoSuchValue"), nullptr);
  Drop(page);

  TVxPrinterWizardData printer;  // profiling data without a store
  page = Show(&printer);
  EXPECT_EQ(page->GetData(), nullptr);
  EXPECT_EQ(page->Value<int32_t>("RecalculateProfile"), nullptr);
  Drop(page);
}

TEST_F(CameraPageBase, HelpersPlaceTheirControlsAtTheDesignRectangles) {
  TVxEditorWizardData store;
  HelperPage* page = Show(&store);
  EXPECT_EQ(page->indicatorStatus, kQsaOk);
  const TVxDesignRect design[6] = {kText, kRadio, kPicture, kToggle, kIndicator, kPush};
  QsaRect first{};
  page->GetItemRect(page->items[0], &first);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(page->items[i], i + 1);  // the next free item ids in turn
    QsaRect r{};
    page->GetItemRect(page->items[i], &r);
    EXPECT_EQ(r.right - r.left, design[i].width);
    EXPECT_EQ(r.bottom - r.top, design[i].height);
    EXPECT_EQ(r.left - first.left, design[i].left - kText.left);
    EXPECT_EQ(r.top - first.top, design[i].top - kText.top);
  }
  EXPECT_TRUE(page->text.IsRegistered() && page->radio.IsRegistered() && page->picture.IsRegistered() &&
              page->toggle.IsRegistered() && page->push.IsRegistered());
  EXPECT_EQ(page->text.GetText(), "Design rectangles");
  EXPECT_EQ(page->text.GetLayout(), 9);
  // Every button answers a real click on its rectangle.
  for (int i : {1, 2, 3, 5}) wizard_test::Click(*page, wizard_test::CentreOf(*page, page->items[i]));
  EXPECT_EQ(page->clicks, (std::vector<int16_t>{2, 3, 4, 6}));
  EXPECT_EQ(page->push.GetLabel().GetText(), "Push");
  Drop(page);
}

// The registered wizard names itself and makes the shared pages of its
// steps: the instrument set-up, the calculation and the done page.
TEST_F(CameraPageBase, TheRegisteredWizardMakesTheSharedPages) {
  TVxDCWizard wizard(&host_, VxCameraPageFactories(), 0, 0);
  EXPECT_EQ(host_.Count(kVxCmdWizardName), 1);
  int32_t step = kVxDCCalculateEasyStep;
  std::unique_ptr<TVxPageStep> calculation(wizard.PageForStep(&step));
  EXPECT_NE(dynamic_cast<TVxProfilingPage*>(calculation.get()), nullptr);
  step = kVxDCDoneEasyStep;
  std::unique_ptr<TVxPageStep> done(wizard.PageForStep(&step));
  EXPECT_NE(dynamic_cast<TVxProfilingDonePage*>(done.get()), nullptr);
  step = kVxDCEquipmentCalibrationStep;
  std::unique_ptr<TVxPageStep> calibration(wizard.PageForStep(&step));
  EXPECT_NE(dynamic_cast<TVxDeviceConfigurationPage*>(calibration.get()), nullptr);
}

// "DeviceSupportsAmbientLight": the hand-held instrument measures the
// light, the display colorimeter without its diffuser does not.
TEST_F(CameraPageBase, AmbientLightFollowsTheInstrument) {
  wizard_test::ConfigureSimulation("devices = handheld");
  VxSetSdkOption("DeviceType", "Orvix0");
  EXPECT_EQ(VxDeviceSupportsAmbientLight(), 1);
  wizard_test::ConfigureSimulation("devices = display");
  VxSetSdkOption("DeviceType", "OrvixDisplay");
  EXPECT_EQ(VxDeviceSupportsAmbientLight(), 0);
  VxReleaseCurrentDevices();
}


// Engine handles that stand for profiles: what was closed of them.
std::vector<TsmHandle*> g_closed;
void NoteClosed(TsmHandle* handle) { g_closed.push_back(handle); }
TsmHandle* Profile(uintptr_t n) { return reinterpret_cast<TsmHandle*>(n); }

// The done page of a camera in advanced mode, after the picture pages:
// the profile they started from (0x100) kept by the exposure page, the
// adjusted one (0x200) current, and the adjustments they left.  The page
// shows them under their heading, with the toggle that makes Next go back
// to the picture pages (past them to the test image page) with the current
// profile as where they start from; without it Next leaves the wizard,
// asking first about an unsaved profile.
class CameraDonePage : public CameraPageBase {
 protected:
  void SetUp() override {
    CameraPageBase::SetUp();
    g_closed.clear();
    data_ = std::make_unique<TVxDCWizardData>(1, 0, NoteClosed);
    data_->engineHandle = Profile(0x100);
    data_->ProfilerHandler().Swap(0);
    data_->engineHandle = Profile(0x200);
    data_->Short("AdjExposure") = 10;
    data_->Short("AdjContrast") = -2;
    data_->Short("AdjSaturationSaturated") = 4;
    data_->Short("AdjShadows") = -5;
    data_->Int("AdjHighlights") = 1;
    done_ = PageTest::Show(new TVxProfilingDonePage(&host_, data_.get()));
  }
  void TearDown() override {
    if (done_) Drop(done_);
    if (data_) {
      data_->ProfilerHandler().ReleaseAll();
      data_->engineHandle = nullptr;
      data_.reset();
    }
    CameraPageBase::TearDown();
  }
  void ClickToggle() { wizard_test::Click(*done_, wizard_test::CentreOf(*done_, kVxOptionPagesItem)); }

  std::unique_ptr<TVxDCWizardData> data_;
  TVxProfilingDonePage* done_ = nullptr;
};

TEST_F(CameraDonePage, ShowsTheAdjustmentsAndTheToggle) {
  EXPECT_EQ(done_->CanGoBack(), 1);
  const TVxToggleButton& toggle = done_->OptionPagesToggle();
  EXPECT_TRUE(toggle.IsRegistered() && toggle.IsVisible());
  EXPECT_EQ(vxpilot_driver::TextOf(done_->GetItemWindow(kVxOptionPagesItem)),
            "Next: adjust the profile again with pictures");
  EXPECT_EQ(done_->AdjustmentsHeading().GetText(), "Your adjustments");
  const char* const rows[][2] = {{"Exposure", "10"},        {"Contrast", "-2 %"}, {"Saturated colours", "4 %"},
                                 {"Pastel colours", "0 %"}, {"Shadows", "-5"},    {"Lighten the highlights", "On"}};
  for (int row = 0; row < 6; ++row)
    for (int column = 0; column < 2; ++column) {
      const TVxStaticTextControl& text = done_->AdjustmentText(2 * row + column);
      EXPECT_TRUE(text.IsRegistered() && text.IsVisible()) << row;
      EXPECT_EQ(text.GetText(), rows[row][column]);
    }
  Picture("camera_done_page_advanced.jpg");
}

// Toggled on and off again: Next ends the wizard, asking nothing itself
// (the main window asks before the unsaved profile is lost).
TEST_F(CameraDonePage, NextWithTheToggleOffEndsTheWizard) {
  for (int click = 0; click < 2; ++click) ClickToggle();
  EXPECT_EQ(done_->OffersOptionPagesAgain(), 0);
  wizard_test::BoxAnswerer answerer(IDNO);
  done_->OnNext();
  EXPECT_TRUE(wizard_test::PumpUntil([&] { return host_.Count(kVxCmdNext) == 1; })) << "Next did not go on";
  EXPECT_EQ(answerer.Texts(), std::vector<std::string>{});
  EXPECT_EQ(host_.Count(kVxCmdBack), 0);
}

// Toggled on: Next goes back without a question, the picture pages starting
// from the adjusted profile and the one they started from closed.
TEST_F(CameraDonePage, NextWithTheToggleOnGoesBackToThePicturePages) {
  ClickToggle();
  EXPECT_EQ(done_->OffersOptionPagesAgain(), 1);
  EXPECT_EQ(done_->OptionPagesToggle().IsChecked(), 1);
  Picture("camera_done_page_pictures_again.jpg");
  {
    wizard_test::BoxAnswerer answerer(IDNO);
    done_->OnNext();
    wizard_test::Pump();
    EXPECT_TRUE(answerer.Texts().empty());
  }
  EXPECT_EQ(host_.Count(kVxCmdBack), 1);
  EXPECT_EQ(host_.Count(kVxCmdNext), 0);
  EXPECT_EQ(data_->Int("ShowOptionPages"), 0);
  EXPECT_EQ(data_->engineHandle, Profile(0x200));
  EXPECT_EQ(data_->ProfilerHandler().GetSaved(0), Profile(0x200)) << "the exposure page starts from the adjusted profile";
  EXPECT_EQ(g_closed, std::vector<TsmHandle*>{Profile(0x100)});
}

// In easy mode the done page has none of it.
TEST_F(CameraPageBase, DonePageOfAnEasyCameraOffersNoPicturePages) {
  TVxDCWizardData easy(0, 0, NoteClosed);
  auto* done = PageTest::Show(new TVxProfilingDonePage(&host_, &easy));
  EXPECT_EQ(done->CanGoBack(), 0);
  EXPECT_FALSE(done->OptionPagesToggle().IsRegistered());
  EXPECT_FALSE(done->AdjustmentsHeading().IsRegistered());
  EXPECT_FALSE(IsWindowVisible(done->GetItemWindow(kVxOptionPagesItem)));
  Drop(done);
}

}  // namespace
