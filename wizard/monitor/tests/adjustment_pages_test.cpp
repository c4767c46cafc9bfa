// The colour field and the adjustment pages under Wine over the simulated
// display colorimeter, which reads what the field paints under its sensor
// through the virtual monitor.  Patches are not left to settle (the
// colorimeter reads the pixels at once); pictures of the screen are saved.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "framework/core/main_object.h"
#include "framework/core/qsa_event.h"
#include "framework/core/string_tables.h"
#include "framework/core/window_services.h"
#include "wizard/core/tests/message_box_answerer.h"
#include "wizard/core/tests/wizard_window_support.h"
#include "wizard/monitor/tests/monitor_page_support.h"
#include "wizard/monitor/vx_color_field_page_win32.h"
#include "wizard/monitor/vx_monitor_wizard_win32.h"

namespace {

using wizard_test::kPageArea;
using monitor_test::Simulate;

void NoWait(uint32_t) {}

class AdjustmentPages : public ::testing::Test {
 protected:
  void SetUp() override {
    wizard_test::SetUpPicturesAndStyles();
    QsaLoadStrings("English");
    VxSetPatchWait(NoWait);
    ASSERT_EQ(host_.Create(0, nullptr, 0, 0), kQsaOk);
    SetWindowPos(host_.GetHWND(), HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    QsaSetMainWindow(host_.GetHWND());
    Simulate("devices = display", "OrvixDisplay");
    data_.ApplyInstrument(VxCurrentInstrumentFacts());
    data_.isLCDDisplay = 1;
  }
  void TearDown() override {
    host_.Close();
    VxReleaseCurrentDevices();
    VxSetPatchWait(nullptr);
  }
  TVxMonitorColorFieldPage* OpenField() {
    auto* field = new TVxMonitorColorFieldPage(&data_, &host_);
    EXPECT_EQ(field->Create(0, nullptr, 0, 0), kQsaOk);
    return field;
  }
  static void Command(TDialog* page, int32_t command, uintptr_t parameter) {
    TQsaEvent event;
    event.SetParam(parameter);
    page->HandleCommand(&event, command);
  }
  static void Picture(HWND window, const char* name) {
    wizard_test::Pump();
    wizard_test::SaveScreenPicture(window, std::string(TEST_OUTPUT_DIR "/") + name);
  }
  static QsaRect ScreenRect() { return QsaRect{0, 0, int16_t(GetSystemMetrics(SM_CYSCREEN)), int16_t(GetSystemMetrics(SM_CXSCREEN))}; }

  wizard_test::PagesHost host_;
  TVxMonitorWizardData data_;
};

TEST_F(AdjustmentPages, ColourFieldFindsTheCentredSensorAndPaintsThere) {
  TVxMonitorColorFieldPage* field = OpenField();
  const QsaRect screen = ScreenRect();
  EXPECT_EQ(field->ShowAndLocate(), 1);
  ASSERT_EQ(data_.patchAreaKnown, 1);
  const int cx = screen.right / 2, cy = screen.bottom / 2;
  EXPECT_LT(data_.patchCorner1.h, cx - 16);
  EXPECT_LT(data_.patchCorner1.v, cy - 16);
  EXPECT_GT(data_.patchCorner2.h, cx + 16);
  EXPECT_GT(data_.patchCorner2.v, cy + 16);
  // An eighth of the screen each way, enlarged by two thirds on each side.
  EXPECT_NEAR(data_.patchCorner2.h - data_.patchCorner1.h, screen.right / 8 * 7 / 3, 3);
  EXPECT_NEAR(data_.patchCorner2.v - data_.patchCorner1.v, screen.bottom / 8 * 7 / 3, 3);

  const QsaRGB red{200, 30, 40};
  Command(field, kVxCmdShowColour, reinterpret_cast<uintptr_t>(&red));
  QsaRGB shown{};
  Command(field, kVxCmdGetShownColour, reinterpret_cast<uintptr_t>(&shown));
  EXPECT_EQ(shown.red, 200);
  EXPECT_EQ(field->PatchRect().left, data_.patchCorner1.h);
  Picture(field->GetHWND(), "monitor_color_field.jpg");
  Command(field, kVxCmdShowDefaultColour, 0);  // the default grey is not a shown colour
  Command(field, kVxCmdGetShownColour, reinterpret_cast<uintptr_t>(&shown));
  EXPECT_EQ(shown.red, 200);
  field->Close();

  // The next field reuses the area after a quick check.
  const QsaPoint corner = data_.patchCorner1;
  TVxMonitorColorFieldPage* again = OpenField();
  EXPECT_EQ(again->ShowAndLocate(), 1);
  EXPECT_EQ(data_.patchAreaKnown, 1);
  EXPECT_EQ(data_.patchCorner1.h, corner.h);
  again->Close();
}

TEST_F(AdjustmentPages, ColourFieldOfAProjectorOrWithoutTheSensorFillsTheScreen) {
  for (const char* setting : {"projector", "devices = display\nsensor = 5000,5000,32,32"}) {
    SCOPED_TRACE(setting);
    TVxMonitorWizardData data;
    if (std::string(setting) == "projector")
      data.kind = kVxProjectorKind;
    else
      Simulate(setting, "OrvixDisplay");
    auto* field = new TVxMonitorColorFieldPage(&data, &host_);
    ASSERT_EQ(field->Create(0, nullptr, 0, 0), kQsaOk);
    EXPECT_EQ(field->ShowAndLocate(), 1);
    EXPECT_EQ(data.patchAreaKnown, 0);
    const QsaRect patch = field->PatchRect();
    EXPECT_EQ(patch.right - patch.left, ScreenRect().right);
    field->Close();
  }
}

}  // namespace
