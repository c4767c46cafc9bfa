// The camera wizard's light pages under Wine over the simulated hand-held
// instrument: the lighting check measuring lamp 1 and lamp 2 with the
// instrument's key, and the light measurement keeping the spectrum and
// saving it as a light-source file of a plain name only.  Each page is
// saved as a picture of the screen.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "colorlib/measure/meas_data.h"
#include "colorlib/measure/meas_loaders.h"
#include "framework/core/main_object.h"
#include "framework/core/property_tree.h"
#include "framework/core/string_tables.h"
#include "framework/core/system_services.h"
#include "framework/core/window_services.h"
#include "wizard/core/tests/held_file.h"
#include "wizard/core/tests/message_box_answerer.h"
#include "wizard/core/tests/wizard_window_support.h"
#include "wizard/core/vx_main_wizard_win32.h"
#include "wizard/core/vx_multi_screen_handler.h"
#include "wizard/core/vx_tarvik_device.h"
#include "wizard/monitor/tests/monitor_page_support.h"
#include "wizard/print/tests/print_page_fixture.h"
#include "wizard/print/vx_camera_light.h"
#include "wizard/print/vx_camera_pages_win32.h"
#include "wizard/print/vx_dc_wizard_data.h"
#include "wizard/print/vx_printer_charts.h"

namespace {

namespace fs = std::filesystem;

// The simulated hand-held instrument, set up for light as the wizard's
// device step leaves it.
void Simulate(const std::string& settings) {
  monitor_test::Simulate(settings, "Orvix0");
  TTarvikDevice* device = VxGetCurrentDevice(true);
  ASSERT_NE(device, nullptr);
  ASSERT_EQ(device->SelectKindQuiet(kDeviceEmissiveAmbient), kQsaOk);
}

using wizard_test::KeepHandle;

class CameraLightPages : public wizard_test::PrintPageTest {
 protected:
  void SetUp() override {
    PrintPageTest::SetUp();
    main_.LoadPreferences();
  }
  void TearDown() override {
    PrintPageTest::TearDown();
    VxReleaseCurrentDevices();
  }
  static void Key(TVxWizardPage* page) { monitor_test::SendToPage(page, kVxCmdInstrumentKey, 0); }
  TMainObj main_;
  TVxDCWizardData data_{1, 1, KeepHandle};
};

TEST_F(CameraLightPages, LightingCheckMeasuresLampOneThenLampTwo) {
  Simulate("devices = handheld\nambient_kelvin = 5000\nambient_lux = 400");
  auto* page = Show(new TVxDCCheckLightingEquipmentPage(&data_, &host_));
  EXPECT_TRUE(page->IsLamp1());
  EXPECT_STREQ(page->BackgroundName().c_str(), "DCCheckLightingPage1");
  Key(page);
  EXPECT_EQ(page->TemperatureBalance(), -1.0);  // only lamp 1 measured
  EXPECT_EQ(page->LuminanceBalance(), -1.0);
  EXPECT_NE(page->ValueText(0, 0).find("5000"), std::string::npos) << page->ValueText(0, 0);
  EXPECT_EQ(page->ValueText(1, 0), "-");
  EXPECT_FALSE(page->IsLamp1());
  EXPECT_STREQ(page->BackgroundName().c_str(), "DCCheckLightingPage2");

  Simulate("devices = handheld\nambient_kelvin = 5200\nambient_lux = 400");
  Key(page);
  EXPECT_NEAR(page->TemperatureBalance(), 1.5 * (1 - 5000.0 / 5200), 0.002);
  EXPECT_NEAR(page->TemperatureBalance(), 0.058, 0.002);
  EXPECT_NEAR(page->LuminanceBalance(), 0, 0.01);
  EXPECT_TRUE(page->IsLamp1());
  Picture("camera_lighting_check_page.jpg");
  // The page draws all it shows: none of its items' windows is left shown
  // over it, not even the template's spare placeholders in its corner (the
  // windows of no size that take the buttons' focus cover nothing).
  for (HWND item = GetWindow(page->GetHWND(), GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT)) {
    RECT covered{};
    GetWindowRect(item, &covered);
    EXPECT_FALSE((GetWindowLongPtrA(item, GWL_STYLE) & WS_VISIBLE) && !IsRectEmpty(&covered)) << GetDlgCtrlID(item);
  }

  // Mouse clicks choose the lamp and the kind of light.
  ClickItem(page, page->LampItem(1));
  EXPECT_FALSE(page->IsLamp1());
  ClickItem(page, page->FlashItem());
  EXPECT_TRUE(page->IsFlash());
  page->OnNext();
  EXPECT_EQ(QsaGetBoolProperty(VxGetPreferences(), "DCCheckLightingEquipmentPageModeFlash", 0), 1);
  QsaSetBoolProperty(VxGetPreferences(), "DCCheckLightingEquipmentPageModeFlash", false);
  Drop(page);
}

TEST_F(CameraLightPages, WithoutAnInstrumentTheKeyShowsTheMessage) {
  monitor_test::Simulate("devices = none", "Orvix0");
  auto* page = Show(new TVxDCCheckLightingEquipmentPage(&data_, &host_));
  wizard_test::BoxAnswerer answerer;
  Key(page);
  const auto texts = answerer.Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], QsaGetString(20307));
  EXPECT_EQ(page->TemperatureBalance(), 0);
  Drop(page);
}

class LightMeasurement : public CameraLightPages {
 protected:
  void SetUp() override {
    CameraLightPages::SetUp();
    char program[1024] = {};
    QsaGetProgramFolder(program);
    folder_ = VxProgramFile(program, kVxLightSourcesFolder);
    fs::create_directories(folder_);
    Simulate("devices = handheld\nambient_kelvin = 6500");
  }
  void TearDown() override {
    fs::remove(fs::path(folder_) / "Studio lamps");
    CameraLightPages::TearDown();
  }
  void TypeName(TVxDCMeasureLightPage* page, const char* name) {
    SetDlgItemTextA(page->GetHWND(), TVxDCMeasureLightPage::kNameItem, name);
    wizard_test::Pump();
  }
  std::string folder_;
};

TEST_F(LightMeasurement, MeasuredLightIsSavedAsOneEmissionPatch) {
  auto* page = Show(new TVxDCMeasureLightPage(&data_, &host_));
  EXPECT_EQ(page->CanGoNext(), 0);
  Key(page);
  ASSERT_EQ(page->IsMeasured(), 1);
  EXPECT_NE(page->TemperatureText().find("6500"), std::string::npos) << page->TemperatureText();
  EXPECT_EQ(page->CanGoNext(), 1);
  ClickItem(page, page->SaveItem());
  EXPECT_EQ(page->CanGoNext(), 0);  // save checked, no name yet
  TypeName(page, "Studio lamps");
  EXPECT_EQ(page->CanGoNext(), 1);
  Picture("camera_light_measurement_page.jpg");
  page->OnNext();
  EXPECT_EQ(page->LastNextStatus(), kQsaOk);
  EXPECT_EQ(data_.Options().DCUseIllumination, 1);

  QsaMeasData* read = nullptr;
  ASSERT_EQ(QsaMeasDataLoad((fs::path(folder_) / "Studio lamps").string().c_str(), kQsaSigSpectrum, true, false, &read),
            kQsaOk);
  QsaMeasDataPtr set(read);
  ASSERT_EQ(QsaMeasDataGetCount(set.get()), 1);
  EXPECT_STREQ(set->patches[0].name, "Studio lamps");
  EXPECT_STREQ(QsaMeasDataGetKeyword(set.get(), "ILLUMINATION_NAME", ""), "Emission");
  EXPECT_STREQ(QsaGetStringProperty(VxGetPreferences(), "DCSelectedIllumination", ""), "Studio lamps");
  Drop(page);
}

// A plain name whose file another program holds open: the error box names
// the file, its folder, the cause and what to do; the file keeps its bytes
// and the page stays.
TEST_F(LightMeasurement, ALightSourceFileHeldOpenIsToldAndKept) {
  const fs::path held = fs::path(folder_) / "Held lamps";
  std::ofstream(held, std::ios::binary) << "what another program keeps";
  auto* page = Show(new TVxDCMeasureLightPage(&data_, &host_));
  Key(page);
  ClickItem(page, page->SaveItem());
  TypeName(page, "Held lamps");
  std::vector<std::string> texts;
  {
    wizard_test::HeldFile file(held.string());
    ASSERT_TRUE(file.IsHeld());
    wizard_test::BoxAnswerer answerer;
    page->OnNext();
    texts = answerer.Texts();
  }
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], wizard_test::HeldFileSaveFailure("Held lamps", held.parent_path().string()));
  EXPECT_EQ(host_.Count(kVxCmdNext), 0);
  std::ifstream in(held, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "what another program keeps");
  in.close();
  fs::remove(held);
  Drop(page);
}

// A name no file can have is refused as the save dialogs refuse it: the
// box names the file, the folder and what is wrong with the name (a
// device's name, a character no name may have, a folder's part among them,
// a dot or blank at its end, which the system would drop); nothing is
// written, in the folder or beside it, and the page stays.
TEST_F(LightMeasurement, ANameNoFileCanHaveIsRefusedWithItsCauseAndThePageStays) {
  const std::string device =
      "the name is one Windows keeps for a device (CON, CONIN$, CONOUT$, CLOCK$, PRN, AUX, NUL, COM1 to COM9 and "
      "LPT1 to LPT9, with any extension), so no file can have it. Choose another name, then try again.";
  const std::string character =
      "the name holds a character that no file's name may have (\\ / : * ? \" < > | or a control character). Type "
      "the name alone, without them, then try again.";
  const std::string end =
      "the name ends in a dot or a blank, which Windows drops from a file's name, so the file would have another "
      "name. Remove the dot or blank at its end, then try again.";
  const struct {
    const char* name;
    const std::string& cause;
  } cases[] = {{"PRN", device},           {"CON.", device},        {"COM1.txt", device},   {"conin$", device},
               {"name.", end},            {"Studio lamps ", end},  {"..", end},            {"..\\escaped", character},
               {"sub/name", character},   {"flash*2", character}};
  auto* page = Show(new TVxDCMeasureLightPage(&data_, &host_));
  Key(page);
  ClickItem(page, page->SaveItem());
  // The entries of the folder and of the one above it (which this test
  // program holds the lock of, with the program folder's data folders).
  const auto entries = [this] {
    std::set<std::string> all;
    for (const fs::path& where : {fs::path(folder_), fs::path(folder_).parent_path()})
      for (const auto& entry : fs::directory_iterator(where)) all.insert(entry.path().string());
    return all;
  };
  const std::set<std::string> before = entries();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TypeName(page, c.name);
    wizard_test::BoxAnswerer answerer;
    page->OnNext();
    EXPECT_EQ(page->LastNextStatus(), 20209);
    const std::string box =
        "The file \"" + std::string(c.name) + "\" could not be saved in " + folder_ + ": " + c.cause;
    EXPECT_EQ(answerer.Texts(), std::vector<std::string>{box});
  }
  EXPECT_EQ(entries(), before);
  EXPECT_EQ(host_.Count(kVxCmdNext), 0);

  // Switching the kind of light discards the measurement.
  ClickItem(page, page->FlashItem());
  EXPECT_EQ(page->IsMeasured(), 0);
  EXPECT_EQ(page->CanGoNext(), 0);
  EXPECT_STREQ(page->BackgroundName().c_str(), "DCMeasureLightPageFlash");
  Drop(page);
}

}  // namespace
