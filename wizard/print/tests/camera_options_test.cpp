// The camera options: their defaults and clamps, the colour sets they own
// (copies are deep, moves hand over: run under the address sanitizer), the
// light source, and the options in the order the engine receives them,
// recorded and through the real engine.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "colorlib/measure/meas_data.h"
#include "colorlib/measure/meas_text_reader.h"
#include "engine/api/tsmcore.h"
#include "wizard/print/vx_dc_options.h"

namespace {

// A Lab set of n patches, patch i with L* = i.
QsaMeasDataPtr LabSet(int n) {
  QsaMeasDataPtr set(QsaMeasDataNew(kQsaSigLab, n, 4));
  for (int i = 0; i < n; ++i) {
    const double lab[10] = {double(i), 1, 2};
    QsaMeasDataSetPatch(set.get(), i, lab);
  }
  return set;
}

// The wizard's first options: the defaults, then a record of no
// adjustments with chromatic adaptation.
DCOptions WizardOptions() {
  DCOptions options, start;
  start.SetContrast(0, 0);
  start.SetEnhanceDark(0, 0, 0);
  start.SetPush(0);
  options.CopyFrom(&start);
  return options;
}

std::vector<std::string> sent;  // "key=value" in order, "viewing:name" for the light
int refuseAt = -1;              // the call that fails, -1 none

QsaStatus RecordOption(TsmHandle*, const char* key, const char* value) {
  sent.push_back(std::string(key) + "=" + value);
  return int(sent.size()) - 1 == refuseAt ? kQsaBadArgument : kQsaOk;
}
QsaStatus RecordViewing(TsmHandle*, const char* name, const double*) {
  sent.push_back(std::string("viewing:") + name);
  return kQsaOk;
}
constexpr TVxEngineOptionCalls kRecorder{RecordOption, RecordViewing};

std::vector<std::string> Send(const DCOptions& options, int refuse = -1) {
  sent.clear();
  refuseAt = refuse;
  TsmHandle* handle = reinterpret_cast<TsmHandle*>(&sent);  // never dereferenced by the recorder
  options.SetEngineOptions(&handle, &kRecorder);
  return sent;
}

TEST(CameraOptions, DefaultsAndClamps) {
  DCOptions o;
  EXPECT_STREQ(o.DCOptName, "Init");
  EXPECT_EQ(o.DCContrastStrength, 50);
  EXPECT_EQ(o.DCPush, 30);
  EXPECT_EQ(o.DCEnhanceDarkStrength, 3);
  EXPECT_EQ(o.DCChromaAdaptation, 1);
  EXPECT_EQ(o.DCIndividualColors.get(), nullptr);
  o.SetContrast(1, 150);
  EXPECT_EQ(o.DCContrastStrength, 100);
  o.SetContrast(1, -150);
  EXPECT_EQ(o.DCContrastStrength, -100);
  o.SetPush(-5);
  EXPECT_EQ(o.DCPush, 0);
  o.SetPush(101);
  EXPECT_EQ(o.DCPush, 100);
  o.SetSaturation(1, 0, 120, -120);
  EXPECT_EQ(o.DCSatStrengthSaturation, 100);
  EXPECT_EQ(o.DCSatStrengthPastel, -100);
  o.SetEnhanceDark(1, -7, -3);  // the kind is kept as given
  EXPECT_EQ(o.DCContrastEnhanceDark, -7);
  EXPECT_EQ(o.DCEnhanceDarkStrength, 0);
  o.SetEnhanceLight(1, 1, 300);
  EXPECT_EQ(o.DCEnhanceLightStrength, 100);
}

TEST(CameraOptions, IndividualColorsKeepTheFirstEight) {
  DCOptions o;
  QsaMeasDataPtr twelve = LabSet(12);
  o.SetIndividualColors(twelve.get());
  ASSERT_NE(o.DCIndividualColors.get(), nullptr);
  EXPECT_NE(o.DCIndividualColors.get(), twelve.get());
  EXPECT_EQ(QsaMeasDataGetCount(o.DCIndividualColors.get()), 8);
  EXPECT_EQ(QsaMeasDataGetCount(twelve.get()), 12);  // the caller's set is untouched
  double lab[10];
  QsaMeasDataGetPatch(o.DCIndividualColors.get(), 7, lab);
  EXPECT_EQ(lab[0], 7);
  o.SetIndividualColors(nullptr);
  EXPECT_EQ(o.DCIndividualColors.get(), nullptr);
}

TEST(CameraOptions, IlluminationKeepsSixtyThreeCharacters) {
  DCOptions o;
  double spectrum[kVxIlluminationBands];
  for (int i = 0; i < kVxIlluminationBands; ++i) spectrum[i] = i;
  const std::string name(100, 'n');
  o.SetIllumination(spectrum, name.c_str());
  EXPECT_EQ(o.DCUseIllumination, 1);
  EXPECT_EQ(std::string(o.DCIlluminationName), name.substr(0, 63));
  EXPECT_EQ(o.DCIllumination[35], 35);
  o.SetIllumination(nullptr, "other");  // turns the light off, changes nothing else
  EXPECT_EQ(o.DCUseIllumination, 0);
  EXPECT_EQ(std::string(o.DCIlluminationName), name.substr(0, 63));
  EXPECT_EQ(o.DCIllumination[35], 35);
}

TEST(CameraOptions, CopyFromClampsAndKeepsTheOwnFields) {
  DCOptions source, target;
  source.DCNeutralizeTintsStrength = 150;
  source.DCContrastStrength = -300;
  source.DCPush = 900;
  source.DCChromaAdaptation = -4;
  source.DCNeutralGray = 1;
  source.DCKeepColorimetricIntent = 1;
  source.DCOptimizeColors.reset(LabSet(3).release());
  source.DCIndividualColors.reset(LabSet(10).release());
  std::strcpy(source.DCOptName, "Other");
  EXPECT_EQ(target.CopyFrom(&source), kQsaOk);
  EXPECT_EQ(target.DCNeutralizeTintsStrength, 100);
  EXPECT_EQ(target.DCContrastStrength, -100);
  EXPECT_EQ(target.DCPush, 100);
  EXPECT_EQ(target.DCChromaAdaptation, -1);
  EXPECT_STREQ(target.DCOptName, "Init");
  EXPECT_EQ(target.DCNeutralGray, 0);
  EXPECT_EQ(target.DCKeepColorimetricIntent, 0);
  EXPECT_EQ(QsaMeasDataGetCount(target.DCIndividualColors.get()), 8);
  ASSERT_NE(target.DCOptimizeColors.get(), nullptr);
  EXPECT_NE(target.DCOptimizeColors.get(), source.DCOptimizeColors.get());
  EXPECT_EQ(target.CopyFrom(nullptr), kQsaBadArgument);
  EXPECT_EQ(target.CopyFrom(&target), kQsaOk);  // itself: the sets stay
  EXPECT_EQ(QsaMeasDataGetCount(target.DCOptimizeColors.get()), 3);
}

// Copies own their sets, moves hand them over: every set is freed exactly
// once when the records go (the sanitizer reports a double free or leak).
TEST(CameraOptions, RecordsOwnTheirSets) {
  static_assert(std::is_copy_constructible_v<DCOptions> && std::is_nothrow_move_constructible_v<DCOptions>);
  DCOptions first;
  first.DCOptimizeColors.reset(LabSet(5).release());
  first.SetIndividualColors(LabSet(2).get());
  DCOptions copy(first);
  EXPECT_NE(copy.DCOptimizeColors.get(), first.DCOptimizeColors.get());
  EXPECT_NE(copy.DCIndividualColors.get(), first.DCIndividualColors.get());
  EXPECT_EQ(QsaMeasDataGetCount(copy.DCOptimizeColors.get()), 5);
  QsaMeasData* held = copy.DCOptimizeColors.get();
  DCOptions moved(std::move(copy));
  EXPECT_EQ(moved.DCOptimizeColors.get(), held);
  EXPECT_EQ(copy.DCOptimizeColors.get(), nullptr);
  DCOptions assigned;
  assigned = first;
  assigned = assigned;  // self-assignment keeps the set
  EXPECT_EQ(QsaMeasDataGetCount(assigned.DCOptimizeColors.get()), 5);
  assigned = std::move(moved);
  EXPECT_EQ(assigned.DCOptimizeColors.get(), held);
  first.Init();  // frees the sets
  EXPECT_EQ(first.DCOptimizeColors.get(), nullptr);
}

TEST(CameraOptions, TheWizardsFirstOptionsInTheEnginesOrder) {
  const std::vector<std::string> expected = {
      "CopyPerceptualToColRI=1", ".DCNeutralGray=No", ".DCNeutralizeTints=No", ".DCNeutralizeTintsStrength=0",
      ".DCPush=0", ".DCContrastEnhanceDark=No", ".DCContrastEnhanceDarkStrength=0", ".DCSaturationSaturated=No",
      ".DCSaturationPastel=No", ".DCContrast=No", ".DCContrastStrength=0", ".DCChromaticAdaptation=Yes",
      std::string(".DCOptimizeColorsTC=") + VxBuiltInOptimizeColorsText()};
  EXPECT_EQ(Send(WizardOptions()), expected);
  // The first refusal ends the run; a null handle sends nothing.
  EXPECT_EQ(Send(WizardOptions(), 4).size(), 5u);
  sent.clear();
  TsmHandle* none = nullptr;
  EXPECT_EQ(WizardOptions().SetEngineOptions(&none, &kRecorder), kQsaBadArgument);
  EXPECT_EQ(WizardOptions().SetEngineOptions(nullptr, &kRecorder), kQsaBadArgument);
  EXPECT_TRUE(sent.empty());
}

TEST(CameraOptions, AdjustmentsSetsAndLightReachTheEngine) {
  DCOptions o = WizardOptions();
  o.DCKeepColorimetricIntent = 1;
  o.SetNeutralGray(1);
  o.SetEnhanceDark(1, -1, 20);
  o.SetEnhanceLight(1, 1, 100);
  o.SetSaturation(1, 1, 7, 3);
  o.SetContrast(1, -40);
  o.DCChromaAdaptation = -1;
  o.SetIndividualColors(LabSet(2).get());
  const double light[kVxIlluminationBands] = {1};
  o.SetIllumination(light, "Studio");
  const std::vector<std::string> got = Send(o, 5);  // the highlight switch is refused: no matter
  ASSERT_EQ(got.size(), 18u);
  const std::vector<std::string> head = {
      "CopyPerceptualToColRI=0", ".DCNeutralGray=Yes", ".DCNeutralizeTints=No", ".DCNeutralizeTintsStrength=0",
      ".DCPush=0", ".DCHighKeyContrast=Yes", ".DCContrastEnhanceDark=Low", ".DCContrastEnhanceDarkStrength=20",
      ".DCSaturationSaturated=Yes", ".DCSaturationPastel=Yes", ".DCSaturationStrengthSaturated=-100",
      ".DCSaturationStrengthPastel=-100", ".DCContrast=Yes", ".DCContrastStrength=-40"};
  EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 14), head);
  EXPECT_EQ(got[14].rfind(".DCIndividualColorsTC=", 0), 0u);
  EXPECT_EQ(got[15], ".DCChromaticAdaptation=Partial");
  EXPECT_EQ(got.back(), "viewing:Studio");
  // A refusal before the light leaves the light unsent.
  EXPECT_EQ(Send(o, 15).back(), ".DCChromaticAdaptation=Partial");
}

// The built-in colours read back as 17 spectral samples with their values.
TEST(CameraOptions, BuiltInColoursAreAMeasurementText) {
  const char* text = VxBuiltInOptimizeColorsText();
  QsaMeasData* set = nullptr;
  ASSERT_EQ(QsaMeasDataFromText(text, std::strlen(text), kQsaSigSpectrum, true, false, &set), kQsaOk);
  QsaMeasDataPtr owned(set);
  ASSERT_EQ(QsaMeasDataGetCount(set), 17);
  EXPECT_EQ(QsaMeasDataGetRowLength(set), 4);
  std::vector<double> row(36);
  QsaMeasDataGetRow(set, 16, row.data());
  EXPECT_DOUBLE_EQ(row[0], 0.0145);
  EXPECT_DOUBLE_EQ(row[35], 0.0108);
  EXPECT_STREQ(QsaMeasDataGetKeyword(set, "ILLUMINATION_NAME", ""), "D50");
}

// The real engine takes every option, the long colour list included.
TEST(CameraOptions, TheEngineAcceptsTheWholeSet) {
  TsmHandle* handle = TSMInit(kTsmCamera);
  ASSERT_NE(handle, nullptr);
  DCOptions o = WizardOptions();
  const double light[kVxIlluminationBands] = {50, 60, 70};
  o.SetIllumination(light, "Studio");
  EXPECT_EQ(o.SetEngineOptions(&handle), kQsaOk);
  std::vector<char> value(kTsmOptionValueSize);
  EXPECT_EQ(TSMGetOption(handle, ".DCOptimizeColorsTC", value.data()), kQsaOk);
  EXPECT_STREQ(value.data(), VxBuiltInOptimizeColorsText());
  char name[kTsmViewingNameSize];
  double spectrum[36];
  EXPECT_EQ(TSMGetViewingCondition(handle, name, spectrum), kQsaOk);
  EXPECT_STREQ(name, "Studio");
  EXPECT_EQ(spectrum[2], 70);
  TSMExit(handle);
}

}  // namespace
