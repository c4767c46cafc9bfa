// The camera wizard's data and steps: the values its pages share, the step
// sequences of both modes and their conditions, the engine handles the data
// owns, the chart checks run on its sets, and the check of the camera
// chart's reference file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "colorlib/measure/meas_data.h"
#include "colorlib/measure/meas_text_writer.h"
#include "wizard/print/tests/camera_reference_chart.h"
#include "wizard/print/tests/wizard_steps.h"
#include "wizard/print/vx_dc_wizard.h"

namespace {

using wizard_steps::MakePage;
const TVxDCPageFactories kCameraPages{MakePage, MakePage, MakePage, MakePage, MakePage, MakePage, MakePage,
                                    MakePage, MakePage, MakePage, MakePage, MakePage, MakePage, MakePage};

using wizard_steps::StepsForward;

TEST(CameraWizard, EasyModeRunsSixSteps) {
  TVxDCWizard wizard(nullptr, kCameraPages, 0, 1);
  TVxDCWizardData& data = *wizard.CameraData();
  const std::vector<int32_t> easy = {2, 6, 7, 10, 22, 23};
  EXPECT_EQ(StepsForward(wizard), easy);
  // Whatever the other flags say.
  for (const char* flag : {"CheckEquipment", "MeasureIllumination", "CheckErrorsExist"}) data.Int(flag) = 1;
  data.Int("RecalculateProfile") = 0;
  EXPECT_EQ(StepsForward(wizard), easy);
}

TEST(CameraWizard, AdvancedModeFollowsItsFlags) {
  struct Case {
    int32_t equipment, measure, errors, recalculate, pictures;
    std::vector<int32_t> steps;
  };
  const Case cases[] = {
      {0, 0, 0, 1, 1, {2, 6, 7, 11, 14, 15, 16, 17, 18, 19, 20, 21, 24}},
      // The device is calibrated at step 3 only when the equipment is checked.
      {1, 1, 0, 1, 1, {2, 3, 4, 6, 7, 11, 13, 14, 15, 16, 17, 18, 19, 20, 21, 24}},
      {0, 1, 0, 1, 1, {2, 6, 7, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 24}},
      // Findings of the check show the comparison; pages left at their centre
      // skip the recalculations; without picture pages only the calculations stay.
      {0, 0, 1, 0, 1, {2, 6, 7, 9, 11, 14, 15, 16, 18, 20, 24}},
      {0, 0, 0, 1, 0, {2, 6, 7, 11, 14, 15, 17, 19, 21, 24}},
  };
  for (const Case& c : cases) {
    TVxDCWizard wizard(nullptr, kCameraPages, 1, 1);
    TVxDCWizardData& data = *wizard.CameraData();
    data.Int("CheckEquipment") = c.equipment;
    data.Int("MeasureIllumination") = c.measure;
    data.Int("CheckErrorsExist") = c.errors;
    data.Int("RecalculateProfile") = c.recalculate;
    data.Int("ShowOptionPages") = c.pictures;
    EXPECT_EQ(StepsForward(wizard), c.steps);
  }
}

// Back from the done page: through the picture pages as they are offered,
// or past them to the test image page once the done page turned them off.
TEST(CameraWizard, BackFromTheDonePagePassesThePicturePagesWhenTheyAreOff) {
  for (const auto& [pictures, back] : {std::pair{1, kVxDCShadowsHighlightsStep}, std::pair{0, kVxDCTestImageStep}}) {
    TVxDCWizard wizard(nullptr, kCameraPages, 1, 1);
    wizard.CameraData()->Int("ShowOptionPages") = pictures;
    int32_t step = kVxDCDoneStep;
    delete wizard.PreviousPage(&step);
    EXPECT_EQ(step, back) << "picture pages offered: " << pictures;
  }
}

TEST(CameraWizard, StepsCarryTheirTitlesAndNames) {
  TVxDCWizard wizard(nullptr, kCameraPages, 1, 1);
  ASSERT_EQ(wizard.GetStepCount(), 21);
  const TVxWizardStep& first = wizard.GetStep(0);
  EXPECT_EQ(first.stepNumber, 2);
  EXPECT_EQ(first.titleStringId, 91200);
  EXPECT_STREQ(first.name.CStr(), "DCStartPage");
  const TVxWizardStep& recalculation = wizard.GetStep(13);
  EXPECT_EQ(recalculation.stepNumber, 17);
  EXPECT_FALSE(recalculation.listed);
  EXPECT_TRUE(recalculation.skipOnBack);
  EXPECT_STREQ(wizard.GetStep(20).name.CStr(), "DCProfilingDonePage");
}

TEST(CameraWizardData, StartValues) {
  TVxDCWizardData data(1, 0);
  EXPECT_EQ(data.deviceKind, 4);
  EXPECT_EQ(data.profileSize, 3);
  for (const auto& [name, value] : std::vector<std::pair<const char*, int32_t>>{
           {"AdvancedMode", 1}, {"MeasureIllumination", 0}, {"RecalculateProfile", 1}, {"CheckErrorsExist", 0},
           {"CheckEquipment", 0}, {"ShowOptionPages", 1}, {"AdjHighlights", 0}, {"DeviceSupportsAmbientLight", 0}})
    EXPECT_EQ(data.Int(name), value) << name;
  for (const char* name :
       {"CheckErrorLevel", "AdjExposure", "AdjContrast", "AdjSaturationSaturated", "AdjSaturationPastel", "AdjShadows"})
    EXPECT_EQ(data.Short(name), 0) << name;
  EXPECT_EQ(data.TestImage(), nullptr);
  EXPECT_EQ(data.Report().count, 0);
  const DCOptions& o = data.Options();
  EXPECT_STREQ(o.DCOptName, "Init");
  EXPECT_EQ(o.DCContrast + o.DCContrastStrength + o.DCPush + o.DCUseEnhanceDark + o.DCEnhanceDarkStrength, 0);
  EXPECT_EQ(o.DCChromaAdaptation, 1);
  EXPECT_EQ(o.DCUseIllumination + o.DCNeutralGray, 0);
  EXPECT_EQ(data.ProfilerHandler().GetSaved(0), nullptr);
  EXPECT_EQ(TVxDCWizardData(0, 7).Int("DeviceSupportsAmbientLight"), 1);
}

std::vector<TsmHandle*> closed;
void RecordClose(TsmHandle* handle) { closed.push_back(handle); }
TsmHandle* H(uintptr_t n) { return reinterpret_cast<TsmHandle*>(n); }

// The handles saved by the picture pages and the current one are each
// closed exactly once when the data ends.
TEST(CameraWizardData, OwnsItsEngineHandles) {
  closed.clear();
  {
    TVxDCWizardData data(1, 1, RecordClose);
    data.engineHandle = H(0x100);
    data.ProfilerHandler().Swap(0);  // the first profile saved
    data.engineHandle = H(0x200);
    data.ProfilerHandler().Swap(1);
    data.engineHandle = H(0x300);  // a recalculation, not saved
  }
  std::sort(closed.begin(), closed.end());
  EXPECT_EQ(closed, (std::vector<TsmHandle*>{H(0x100), H(0x200), H(0x300)}));
  closed.clear();
  {
    TVxDCWizardData data(1, 1, RecordClose);
    data.engineHandle = H(0x400);
    data.ProfilerHandler().Swap(2);  // the current handle is also saved
  }
  EXPECT_EQ(closed, std::vector<TsmHandle*>{H(0x400)});
}

TEST(CameraWizardData, ChartChecksSetTheLevelAndTheFlag) {
  TVxDCWizardData data(1, 1);
  EXPECT_EQ(data.RunChartChecks(nullptr), kQsaBadArgument);  // no sets yet
  EXPECT_EQ(data.Short("CheckErrorLevel"), kQsaBadArgument);
  EXPECT_EQ(data.Int("CheckErrorsExist"), 1);
  data.referenceData = QsaMeasDataNew(kQsaSigLab, 4, 2);
  data.sampleData = QsaMeasDataNew(kQsaSigRGB, 4, 2);
  const double labs[4][10] = {{95}, {50}, {50}, {8}}, rgbs[4][10] = {{230, 230, 230}, {118, 118, 118},
                                                                      {117, 118, 119}, {20, 20, 20}};
  for (int i = 0; i < 4; ++i) {
    QsaMeasDataSetPatch(data.referenceData, i, labs[i]);
    QsaMeasDataSetPatch(data.sampleData, i, rgbs[i]);
  }
  data.Options().SetNeutralGray(0);
  EXPECT_EQ(data.RunChartChecks(nullptr), kQsaOk);
  EXPECT_EQ(data.Short("CheckErrorLevel"), 0);
  EXPECT_EQ(data.Int("CheckErrorsExist"), 0);
  EXPECT_EQ(data.Options().DCNeutralGray, 1);
}

TEST(CameraReference, OnlyTheCameraChartIsAccepted) {
  TVxDCWizardData data(1, 1);
  EXPECT_EQ(VxLoadCameraReference(&data, camera_test::ChartFile("camera_chart.txt", 140).c_str()), 0);
  ASSERT_NE(data.referenceData, nullptr);
  EXPECT_EQ(QsaMeasDataGetCount(data.referenceData), 140);
  EXPECT_EQ(VxLoadCameraReference(&data, camera_test::ChartFile("camera_24.txt", 24).c_str()), 91025);
  EXPECT_EQ(data.referenceData, nullptr);
  EXPECT_EQ(VxLoadCameraReference(&data, (::testing::TempDir() + "no_such_chart.txt").c_str()), 91023);
  // Black patch 4 made a dark blue (L* 11, a* -11, b* -29): a signed test
  // would take it as neutral; by the magnitudes it is refused.
  EXPECT_EQ(VxLoadCameraReference(&data, camera_test::ChartFile("camera_tinted.txt", 140, 4).c_str()), 91025);
  // An RGB file holds no spectral values.
  QsaMeasDataPtr rgb(QsaMeasDataNew(kQsaSigRGB, 140, 14));
  const std::string rgbPath = ::testing::TempDir() + "camera_rgb.txt";
  ASSERT_EQ(QsaMeasDataSaveFile(rgb.get(), nullptr, rgbPath.c_str()), kQsaOk);
  EXPECT_EQ(VxLoadCameraReference(&data, rgbPath.c_str()), 91024);
}

}  // namespace
