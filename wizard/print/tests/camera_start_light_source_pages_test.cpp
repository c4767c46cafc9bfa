// The camera wizard's start page and light source page under Wine: the
// chart's reference loaded (or refused by its name with its fault and Next
// kept off), the display warning and question of the advanced mode, the
// equipment toggle clicked with the mouse; the light picked from the
// combo box with its colour temperature, remembered, offered from the
// saved light sources, or left to be measured.  Each page is saved as a
// picture of the screen.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "colorlib/spaces/spectral.h"
#include "framework/core/main_object.h"
#include "framework/core/messages.h"
#include "framework/core/property_tree.h"
#include "framework/core/string_tables.h"
#include "framework/core/system_services.h"
#include "wizard/core/tests/message_box_answerer.h"
#include "wizard/core/tests/wizard_window_support.h"
#include "wizard/core/vx_multi_screen_handler.h"
#include "wizard/core/vx_wizard.h"
#include "wizard/print/tests/camera_reference_chart.h"
#include "wizard/print/tests/editor_test_profiles.h"
#include "wizard/print/tests/print_page_fixture.h"
#include "wizard/print/tests/printer_test_files.h"
#include "wizard/print/vx_camera_light.h"
#include "wizard/print/vx_camera_light_source_page_win32.h"
#include "wizard/print/vx_camera_start_page_win32.h"
#include "wizard/print/vx_dc_wizard.h"
#include "wizard/print/vx_dc_wizard_data.h"
#include "wizard/print/vx_dc_wizard_win32.h"
#include "wizard/print/vx_printer_charts.h"

namespace {

namespace fs = std::filesystem;

class CameraFirstPages : public wizard_test::PrintPageTest {
 protected:
  void SetUp() override {
    PrintPageTest::SetUp();
    main_.LoadPreferences();
  }
  TMainObj main_;
};

// ---- Start page ----

using CameraStartPage = CameraFirstPages;

// The display as the page sees it: readable, made by this program, current.
void SetDisplay(TVxDCStartPage* page, int32_t readable, int32_t ours, int32_t outdated) {
  page->DisplayStatus().readable = readable;
  page->DisplayStatus().madeByUs = ours;
  page->DisplayStatus().outdated = outdated;
  page->ShowDisplayWarning();
}

TEST_F(CameraStartPage, ReferenceFailuresAreShownAndKeepNextOff) {
  const std::string rgb = ::testing::TempDir() + "start_rgb_chart.txt";
  QsaMeasDataPtr rgbSet(QsaMeasDataNew(kQsaSigRGB, 140, 14));
  ASSERT_EQ(QsaMeasDataSaveFile(rgbSet.get(), nullptr, rgb.c_str()), kQsaOk);
  struct Case {
    std::string path;
    int32_t message;
  };
  const std::string cut = ::testing::TempDir() + "start_cut_chart.txt";
  printer_test::WriteText(cut, printer_test::CutInsideARow(
                                   printer_test::ReadText(camera_test::ChartFile("start_whole.txt", 140)), 0.5));
  const Case cases[] = {
      {::testing::TempDir() + "no_camera_chart.txt", 91023},
      {cut, 91023},
      {rgb, 91024},
      {camera_test::ChartFile("start_24.txt", 24), 91025},
      // Black patch 4 a dark blue: refused by the magnitudes of a* and b*.
      {camera_test::ChartFile("start_tinted.txt", 140, 4), 91025},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    TVxDCWizardData data(0, 1);
    wizard_test::BoxAnswerer answerer;
    auto* page = Show(new TVxDCStartPage(&data, &host_, c.path));
    const auto texts = answerer.Texts();
    ASSERT_EQ(texts.size(), 1u);
    // The string's text with the file's name in its place.
    const std::string text = QsaGetString(c.message), name = c.path.substr(c.path.find_last_of("/\\") + 1);
    EXPECT_EQ(texts[0], text.substr(0, text.find("%1")) + name + text.substr(text.find("%1") + 2));
    EXPECT_EQ(page->IsReferenceLoaded(), 0);
    EXPECT_EQ(page->CanGoNext(), 0);
    EXPECT_EQ(data.referenceData, nullptr);
    Drop(page);
  }
}

TEST_F(CameraStartPage, TheChartIsLoadedAndTheDisplayWarnsOnlyInAdvancedMode) {
  const std::string chart = camera_test::ChartFile("start_chart.txt", 140);
  struct Case {
    int32_t advanced, readable, ours, outdated;
    int32_t warning;  // the string shown, 0 for none
    int next, asks;
  };
  const Case cases[] = {
      {1, 1, 1, 0, 0, 1, 0},
      {1, 0, 0, 0, 91026, 1, 1},  // no readable profile: Next asks, as the editor's does
      {1, 1, 0, 0, 91027, 1, 0},  // another maker's current profile: warned, not asked
      {1, 1, 1, 1, 91028, 1, 1},
      {0, 0, 0, 1, 0, 1, 0},  // easy mode: neither warning nor question
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.advanced << c.readable << c.ours << c.outdated);
    TVxDCWizardData data(c.advanced, 1);
    auto* page = Show(new TVxDCStartPage(&data, &host_, chart));
    ASSERT_EQ(page->IsReferenceLoaded(), 1);
    ASSERT_NE(data.referenceData, nullptr);
    EXPECT_EQ(QsaMeasDataGetCount(data.referenceData), 140);
    SetDisplay(page, c.readable, c.ours, c.outdated);
    EXPECT_EQ(page->Warning().IsVisible(), c.warning != 0);
    EXPECT_EQ(page->BackgroundName(), c.warning ? "DCStartPageNoCurrentProfile" : "DCStartPage");
    if (c.warning) {
      const std::string screen = std::to_string(TVxMultiScreenHandler().GetCurrentScreen() + 1);
      EXPECT_EQ(page->Warning().GetText(), "Monitor " + screen + ":\n" + QsaGetString(c.warning));
    }
    EXPECT_EQ(page->CanGoNext(), c.next);
    if (c.warning == 91026) Picture("camera_start_page.jpg");
    // Answered No the page stays, answered Yes it goes on; a page that
    // does not ask goes on.
    const int nexts = host_.Count(5000);
    {
      wizard_test::BoxAnswerer no(IDNO);
      page->OnNext();
      const auto texts = no.Texts();
      ASSERT_EQ(texts.size(), size_t(c.asks));
      if (c.asks) EXPECT_EQ(texts[0], QsaGetString(91021));
    }
    EXPECT_EQ(host_.Count(5000), nexts + (c.asks ? 0 : 1));
    if (c.asks) {
      wizard_test::BoxAnswerer yes(IDYES);
      page->OnNext();
      EXPECT_EQ(host_.Count(5000), nexts + 1);
    }
    Drop(page);
  }
  // A display profile cut off is named beside its screen; Next asks
  // whether to go on with previews that it says are plain RGB.
  TVxDCWizardData data(1, 1);
  auto* page = Show(new TVxDCStartPage(&data, &host_, chart));
  page->DisplayStatus().CheckFile(editor_test::WriteCutProfile("start_display_cut.icc").c_str());
  page->ShowDisplayWarning();
  const std::string screen = std::to_string(TVxMultiScreenHandler().GetCurrentScreen() + 1);
  const std::string path = page->DisplayStatus().path;
  EXPECT_EQ(page->Warning().GetText(), "Monitor " + screen + ": " + path.substr(path.find_last_of("/\\") + 1) + "\n" +
                                           QsaGetString(95226));
  Picture("camera_start_page_damaged_display_profile.jpg");
  const int nexts = host_.Count(5000);
  {
    wizard_test::BoxAnswerer no({IDNO}, 1, BoxPicture("camera_start_damaged_display_question.jpg"));
    page->OnNext();
    ASSERT_EQ(no.Texts().size(), 1u);
    for (const char* told : {"display profile is damaged", "plain RGB", "Go on?"})
      EXPECT_NE(no.Texts()[0].find(told), std::string::npos) << told << " in: " << no.Texts()[0];
    EXPECT_EQ(no.Texts()[0].find("missing"), std::string::npos) << no.Texts()[0];
  }
  EXPECT_EQ(host_.Count(5000), nexts);
  Drop(page);
}

TEST_F(CameraStartPage, TheEquipmentToggleFollowsTheModeAndTheDevice) {
  const std::string chart = camera_test::ChartFile("start_toggle_chart.txt", 140);
  TVxDCWizardData data(1, 1);
  auto* page = Show(new TVxDCStartPage(&data, &host_, chart));
  EXPECT_TRUE(page->EquipmentToggle().IsVisible());
  EXPECT_FALSE(page->EquipmentToggle().IsChecked());
  const int republished = host_.Count(kVxCmdRepublishSteps);
  ClickItem(page, page->EquipmentItem());
  EXPECT_EQ(data.Int("CheckEquipment"), 1);
  EXPECT_TRUE(page->EquipmentToggle().IsChecked());
  EXPECT_EQ(host_.Count(kVxCmdRepublishSteps), republished + 1);
  ClickItem(page, page->EquipmentItem());
  EXPECT_EQ(data.Int("CheckEquipment"), 0);
  EXPECT_FALSE(page->EquipmentToggle().IsChecked());
  Drop(page);

  // Without a device for ambient light the toggle is shown but off; in
  // easy mode it is hidden.
  data.Int("CheckEquipment") = 1;
  data.Int("DeviceSupportsAmbientLight") = 0;
  page = Show(new TVxDCStartPage(&data, &host_, chart));
  EXPECT_TRUE(page->EquipmentToggle().IsChecked());
  EXPECT_FALSE(page->EquipmentToggle().IsEnabled());
  ClickItem(page, page->EquipmentItem());
  EXPECT_EQ(data.Int("CheckEquipment"), 1);
  Drop(page);
  TVxDCWizardData easy(0, 1);
  page = Show(new TVxDCStartPage(&easy, &host_, chart));
  EXPECT_FALSE(page->EquipmentToggle().IsVisible());
  Drop(page);
}

// ---- Light source page ----

class LightSourcePage : public CameraFirstPages {
 protected:
  void SetUp() override {
    CameraFirstPages::SetUp();
    QsaSetStringProperty(VxGetPreferences(), "DCSelectedIllumination", "");
    char program[1024] = {};
    QsaGetProgramFolder(program);
    folder_ = VxProgramFile(program, kVxLightSourcesFolder);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    fs::remove(fs::path(folder_) / "Tungsten set");
    QsaSetStringProperty(VxGetPreferences(), "DCSelectedIllumination", "");
    CameraFirstPages::TearDown();
  }
  void Pick(TVxDCSelectLightSourcePage* page, const char* name) {
    const int32_t entry = page->Chooser().FindItem(name);
    ASSERT_GT(entry, 0) << name;
    wizard_test::Choose(page, page->Chooser(), page->ChooserItem(), entry);
    wizard_test::Pump();
  }
  static std::string Kelvin(int kelvin) { return std::string(QsaGetString(91109)) + " " + std::to_string(kelvin); }
  std::string folder_;
  TVxDCWizardData data_{1, 1};
};

TEST_F(LightSourcePage, APickedLightShowsItsTemperatureAndBecomesTheViewingLight) {
  auto* page = Show(new TVxDCSelectLightSourcePage(&data_, &host_));
  EXPECT_TRUE(page->IsSelectChecked());
  EXPECT_EQ(page->Chooser().GetSelection(), 0);  // nothing remembered yet
  EXPECT_EQ(page->CanGoNext(), 0);
  Pick(page, "D65");
  EXPECT_EQ(page->ValueText(), Kelvin(6500));
  EXPECT_EQ(page->CanGoNext(), 1);
  Picture("camera_light_source_page.jpg");
  page->OnNext();
  EXPECT_EQ(data_.Options().DCUseIllumination, 1);
  EXPECT_STREQ(data_.Options().DCIlluminationName, "D65");
  EXPECT_STREQ(QsaGetStringProperty(VxGetPreferences(), "DCSelectedIllumination", ""), "D65");
  Drop(page);

  // The next visit starts from the remembered light.
  page = Show(new TVxDCSelectLightSourcePage(&data_, &host_));
  EXPECT_EQ(page->Chooser().GetSelection(), page->Chooser().FindItem("D65"));
  EXPECT_EQ(page->ValueText(), Kelvin(6500));
  EXPECT_EQ(page->CanGoNext(), 1);
  Drop(page);

  // A remembered light that is gone leaves nothing selected and Next off.
  QsaSetStringProperty(VxGetPreferences(), "DCSelectedIllumination", "Removed lamp");
  page = Show(new TVxDCSelectLightSourcePage(&data_, &host_));
  EXPECT_EQ(page->Chooser().GetSelection(), 0);
  EXPECT_EQ(page->ValueText(), "");
  EXPECT_EQ(page->CanGoNext(), 0);
  Drop(page);
}

TEST_F(LightSourcePage, ASavedLightSourceIsOffered) {
  double tungsten[36] = {};
  ASSERT_EQ(QsaPlanckSpectrum(tungsten, 3200), kQsaOk);
  ASSERT_EQ(VxSaveLightSource(folder_, "Tungsten set", tungsten), kQsaOk);
  auto* page = Show(new TVxDCSelectLightSourcePage(&data_, &host_));
  Pick(page, "Tungsten set");
  EXPECT_EQ(page->ValueText(), Kelvin(3200));
  page->OnNext();
  EXPECT_STREQ(data_.Options().DCIlluminationName, "Tungsten set");
  for (int band = 0; band < 36; ++band) EXPECT_NEAR(data_.Options().DCIllumination[band], tungsten[band], 1e-3);
  Drop(page);
}

TEST_F(LightSourcePage, MeasuringIsChosenAtOnceAndOnlyWithADevice) {
  auto* page = Show(new TVxDCSelectLightSourcePage(&data_, &host_));
  const int republished = host_.Count(kVxCmdRepublishSteps);
  ClickItem(page, page->MeasureItem());
  EXPECT_TRUE(page->IsMeasureChecked());
  EXPECT_FALSE(page->IsSelectChecked());
  EXPECT_EQ(data_.Int("MeasureIllumination"), 1);
  EXPECT_EQ(page->CanGoNext(), 1);  // the light is measured on the next steps
  EXPECT_FALSE(page->IsItemEnabled(page->ChooserItem()));
  EXPECT_EQ(page->BackgroundName(), "DCSelectLightSourcePageMeas");
  EXPECT_EQ(host_.Count(kVxCmdRepublishSteps), republished + 1);
  Picture("camera_light_source_page_measure.jpg");
  page->OnNext();
  EXPECT_EQ(data_.Options().DCUseIllumination, 0);  // left to the measurement
  Drop(page);

  // Back on the page measuring is still chosen; select turns it off again.
  page = Show(new TVxDCSelectLightSourcePage(&data_, &host_));
  EXPECT_TRUE(page->IsMeasureChecked());
  ClickItem(page, page->SelectItem());
  EXPECT_EQ(data_.Int("MeasureIllumination"), 0);
  EXPECT_TRUE(page->IsItemEnabled(page->ChooserItem()));
  EXPECT_EQ(page->CanGoNext(), 0);  // no light picked yet
  Drop(page);

  // A device that cannot measure light: select, whatever the last visit chose.
  data_.Int("MeasureIllumination") = 1;
  data_.Int("DeviceSupportsAmbientLight") = 0;
  page = Show(new TVxDCSelectLightSourcePage(&data_, &host_));
  EXPECT_FALSE(page->IsMeasureEnabled());
  EXPECT_TRUE(page->IsSelectChecked());
  EXPECT_EQ(data_.Int("MeasureIllumination"), 0);
  ClickItem(page, page->MeasureItem());
  EXPECT_FALSE(page->IsMeasureChecked());
  Drop(page);
}

// The wizard's steps make these pages; the start page so made loads the
// chart reference shipped beside the program.
TEST_F(CameraFirstPages, TheWizardMakesTheStartAndLightSourcePages) {
  TVxDCWizard wizard(&host_, VxCameraPageFactories(), 0, 1);
  int32_t step = kVxDCStartStep;
  auto* start = dynamic_cast<TVxDCStartPage*>(wizard.PageForStep(&step));
  ASSERT_NE(start, nullptr);
  wizard_test::BoxAnswerer answerer;
  Show(start);
  EXPECT_TRUE(answerer.Texts().empty());
  EXPECT_EQ(start->IsReferenceLoaded(), 1);
  ASSERT_NE(wizard.CameraData()->referenceData, nullptr);
  EXPECT_EQ(QsaMeasDataGetCount(wizard.CameraData()->referenceData), 140);
  EXPECT_EQ(start->CanGoNext(), 1);
  Drop(start);
  step = kVxDCLightSourceStep;
  std::unique_ptr<TVxPageStep> light(wizard.PageForStep(&step));
  EXPECT_NE(dynamic_cast<TVxDCSelectLightSourcePage*>(light.get()), nullptr);
}

}  // namespace
