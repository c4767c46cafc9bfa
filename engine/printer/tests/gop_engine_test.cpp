// The multicolour engine on a synthetic three-ink chart: the device
// conversion, the measured correction, the replacement prediction, the
// white points, the gradation and the colorant tags.
#include "engine/printer/gop_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "colorlib/icc/tag_text.h"
#include "colorlib/separation/ink_table.h"
#include "colorlib/spaces/color_difference.h"
#include "colorlib/spaces/spectral.h"

namespace {

// The tests drive a GopEngine with a chart computed from three built-in ink spectra, so the right
// answers are known in advance. PrintSpectrum turns device values into a reflectance spectrum, and
// MakeChart collects such spectra with their Lab colours into three parallel sets. The fixture's
// SetUp gives the characterised and the replacement ink set the same solids; a test then changes
// an engine flag or an ink and calls Prepare() before it predicts. Predictions are relative to a
// paper white, so reference colours pass through the engine's white transforms before they are
// compared.
const char* const kInks[] = {"Cyan", "Magenta", "Yellow"};

using MeasData = QsaMeasDataPtr;

const double* Paper() { return QsaFindBuiltinInk("ShinyWhite").spectrum; }

// Each ink filters the light by its solid over the paper, with some dot
// gain: the print of the chart.
void PrintSpectrum(const double* device, const double* const* solids, double* out) {
  for (int b = 0; b < kQsaSpectrumBands; ++b) {
    double r = Paper()[b];
    for (int i = 0; i < 3; ++i) {
      // The exponent 0.8 makes the dot gain: a nominal 50 % tint covers 0.5^0.8 = 0.574 of the
      // paper, while 0 and 100 % stay exact.
      const double a = std::pow(device[i] / 100, 0.8);
      // Dividing the solid by the paper gives the ink's own transmission, so the paper counts once
      // however many inks overlap. One ink at 100 % has a = 1 and returns exactly its solid.
      r *= 1 - a + a * solids[i][b] / Paper()[b];
    }
    out[b] = r;
  }
}

struct InkChart {
  MeasData device, spectra, lab;
};

// Every combination of 0, 25, 50, 75 and 100 % of the three inks.
InkChart MakeChart(const double* const* solids) {
  const int n = 125;
  // The three sets are parallel: row i of each describes the same patch. They are owned by the
  // smart pointers in InkChart and move out with the returned chart.
  InkChart chart{MeasData(QsaMeasDataNew(kQsaSig3Color, n, 0)), MeasData(QsaMeasDataNew(kQsaSigSpectrum, n, kQsaSpectrumBands)),
              MeasData(QsaMeasDataNew(kQsaSigLab, n, 0))};
  for (int i = 0; i < n; ++i) {
    // Cyan runs fastest and yellow slowest. Patch 7 is cyan 50, magenta 25, yellow 0; patch 20 is
    // magenta 100 alone.
    double device[10] = {25.0 * (i % 5), 25.0 * (i / 5 % 5), 25.0 * (i / 25)}, spectrum[kQsaSpectrumBands], lab[10] = {};
    PrintSpectrum(device, solids, spectrum);
    QsaSpectrumToColor(spectrum, nullptr, nullptr, kQsaSigLab, lab);
    QsaMeasDataSetPatch(chart.device.get(), i, device);
    QsaMeasDataSetRow(chart.spectra.get(), i, spectrum);
    QsaMeasDataSetPatch(chart.lab.get(), i, lab);
  }
  return chart;
}

void MakeInkSet(TColorantList* list, const double* const* solids) {
  list->SetColorSpace(kQsaSig3Color);
  for (int16_t i = 0; i < 3; ++i) {
    list->SetChannelName(i, kInks[i]);
    list->SetInkSpectrum(i, solids[i]);
  }
}

// The record starts zeroed, so channels beyond the third hold 0.
QsaColorRec Device(double c, double m, double y) {
  QsaColorRec colour{};
  colour.space = kQsaSig3Color;
  colour.value[0] = c;
  colour.value[1] = m;
  colour.value[2] = y;
  return colour;
}

// Both values are taken as Lab; the space field of the records is not looked at.
double DeltaE(const QsaColorRec& a, const QsaColorRec& b) { return QsaColorDeltaE94(kQsaSigLab, a.value, b.value); }

class GopEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The solids must be filled first, since the chart and both ink sets read them.
    for (int i = 0; i < 3; ++i) solids[i] = QsaFindBuiltinInk(kInks[i]).spectrum;
    chart = MakeChart(solids);
    MakeInkSet(&engine.characterisedInks, solids);
    MakeInkSet(&engine.replacementInks, solids);
  }
  // The steps stop at the first failure and return its status. The characterisation and both
  // measured sets are in place before engine.Prepare() runs. Tests that need an engine without a
  // model leave this call out.
  QsaStatus Prepare() {
    QsaStatus status = engine.InstallCharacterisation(chart.device.get(), chart.spectra.get(), nullptr, nullptr);
    if (status == kQsaOk) status = engine.SetMeasuredDeviceSet(chart.device.get());
    if (status == kQsaOk) status = engine.SetMeasuredCIESet(chart.lab.get());
    return status == kQsaOk ? engine.Prepare() : status;
  }
  // The measured colour of patch i relative to the characterised paper.
  QsaColorRec Measured(int i) {
    // The white transform belongs to the prepared engine, so this is meant to be called after
    // Prepare(). The transform works in place on the same record.
    QsaColorRec lab{};
    QsaMeasDataGetPatchColor(chart.lab.get(), i, &lab);
    engine.characterisedWhite.Transform(lab, &lab);
    return lab;
  }

  // Pointers into the built-in ink data; the fixture does not free them.
  const double* solids[3];
  InkChart chart;
  // Declared after the chart, so it is destroyed first, while the measurement sets it was given
  // still exist.
  GopEngine engine;
};

TEST(GopEngineSetup, DeviceSetsAreReducedToTheEnabledInks) {
  GopEngine engine;
  engine.replacementInks.SetColorSpace(QsaStringToSignature("4CLR"));
  MeasData four(QsaMeasDataNew(QsaStringToSignature("4CLR"), 2, 0));
  const double row[10] = {10, 20, 30, 40};
  QsaMeasDataSetPatch(four.get(), 1, row);
  QsaMeasData* out = nullptr;
  ASSERT_EQ(engine.ConvertDeviceSet(four.get(), &out), kQsaOk);  // all enabled: a duplicate
  EXPECT_EQ(QsaMeasDataGetColorSpace(out), QsaStringToSignature("4CLR"));
  // Each successful conversion hands back a set that the caller has to free, the plain duplicate
  // included.
  QsaMeasDataFree(out);

  // Ink indices start at 0, so this switches off the second channel: 10, 20, 30, 40 shrinks to 10,
  // 30, 40 and the signature to three colours.
  engine.replacementInks.SetInkActive(1, false);
  out = nullptr;
  ASSERT_EQ(engine.ConvertDeviceSet(four.get(), &out), kQsaOk);
  ASSERT_EQ(QsaMeasDataGetColorSpace(out), kQsaSig3Color);
  double reduced[10] = {};
  QsaMeasDataGetPatch(out, 1, reduced);
  EXPECT_EQ(reduced[0], 10);
  EXPECT_EQ(reduced[1], 30);
  EXPECT_EQ(reduced[2], 40);
  QsaMeasDataFree(out);

  MeasData two(QsaMeasDataNew(kQsaSig2Color, 2, 0));  // fewer channels than the ink set
  out = nullptr;
  EXPECT_EQ(engine.ConvertDeviceSet(two.get(), &out), kQsaNoConversion);
  EXPECT_EQ(out, nullptr);
}

TEST(GopEngineSetup, ModesIlluminantAndFluorescenceTarget) {
  GopEngine engine;
  const struct {
    int32_t asked, stored;
    // The rows share one engine, so their order matters: the refused modes 2 and 0 must leave the
    // 1 stored by the row before them.
    QsaStatus status;
  } modes[] = {{3, 3, kQsaOk}, {1, 1, kQsaOk}, {2, 1, kQsaBadArgument}, {0, 1, kQsaBadArgument}};
  for (const auto& m : modes) {
    EXPECT_EQ(engine.SetOutputMode(m.asked), m.status) << m.asked;
    EXPECT_EQ(engine.outputMode, m.stored) << m.asked;
  }
  EXPECT_EQ(engine.SetIlluminant(nullptr), kQsaMissingData);
  const struct {
    double l, b, target;
  } papers[] = {{95, -6, 96}, {99.5, 0, 99}, {93, 3, 92.5}};
  for (const auto& p : papers) {
    QsaColorRec paper{};
    paper.space = kQsaSigLab;
    paper.value[0] = p.l;
    // A nonzero a* lets the check below show that the target drops it.
    paper.value[1] = 1.5;
    paper.value[2] = p.b;
    const QsaColorRec target = QsaFluorescenceTarget(paper);
    EXPECT_EQ(target.space, kQsaSigLab);
    EXPECT_DOUBLE_EQ(target.value[0], p.target);
    EXPECT_EQ(target.value[1], 0);
    EXPECT_EQ(target.value[2], 0);
  }
}

TEST_F(GopEngineTest, SameInkSetsReproduceTheMeasurements) {
  ASSERT_EQ(Prepare(), kQsaOk);
  double worst = 0;
  // A step of 7 shares no factor with the five levels, so the 18 patches tried mix the levels of
  // all three inks.
  for (int i = 0; i < 125; i += 7) {
    double d[10] = {};
    QsaMeasDataGetPatch(chart.device.get(), i, d);
    QsaColorRec lab{};
    ASSERT_EQ(engine.PredictLab(Device(d[0], d[1], d[2]), &lab), kQsaOk) << i;
    worst = std::max(worst, DeltaE(lab, Measured(i)));
  }
  EXPECT_LT(worst, 1.0);
}

TEST_F(GopEngineTest, ModelOnlyPredictionsIgnoreTheMeasurements) {
  engine.relativeModelling = 0;
  ASSERT_EQ(Prepare(), kQsaOk);
  QsaColorRec before{}, after{};
  ASSERT_EQ(engine.PredictLab(Device(30, 60, 10), &before), kQsaOk);
  // A copy is shifted, so the fixture's chart keeps its values.
  MeasData shifted(QsaMeasDataDuplicate(chart.lab.get()));
  for (int i = 0; i < 125; ++i) {
    double lab[10] = {};
    QsaMeasDataGetPatch(shifted.get(), i, lab);
    lab[0] -= 7;
    QsaMeasDataSetPatch(shifted.get(), i, lab);
  }
  // The set is exchanged on the prepared engine without a second Prepare(), and the next
  // prediction has to cope with that.
  ASSERT_EQ(engine.SetMeasuredCIESet(shifted.get()), kQsaOk);
  ASSERT_EQ(engine.PredictLab(Device(30, 60, 10), &after), kQsaOk);
  // Exact equality, with no tolerance: the measurements must not enter the result at all.
  for (int c = 0; c < 3; ++c) EXPECT_EQ(after.value[c], before.value[c]);
  engine.relativeModelling = 1;  // the measured correction follows the measurements
  ASSERT_EQ(engine.PredictLab(Device(30, 60, 10), &after), kQsaOk);
  EXPECT_GT(DeltaE(after, before), 3);
}

TEST_F(GopEngineTest, FluorescenceCompensationMapsThePaperToANeutralWhite) {
  // With the measured correction off, the result comes from the spectral model and the
  // compensation alone.
  engine.relativeModelling = 0;
  engine.compensateFluorescence = 1;
  ASSERT_EQ(Prepare(), kQsaOk);
  QsaColorRec paper{}, compensated{};
  paper.space = kQsaSigLab;
  QsaSpectrumToColor(Paper(), nullptr, nullptr, kQsaSigLab, paper.value);
  ASSERT_EQ(engine.PredictLab(Device(0, 0, 0), &compensated), kQsaOk);  // output mode 3
  const QsaColorRec target = QsaFluorescenceTarget(paper);
  EXPECT_LT(DeltaE(compensated, target), 1);
  // Checked on its own because a colour difference below 1 would still let a visible b* through.
  EXPECT_LT(std::abs(compensated.value[2]), 0.5);
}

TEST_F(GopEngineTest, ReplacementInkMovesItsSolidTowardsItsSpectrum) {
  const double* red = QsaFindBuiltinInk("Red").spectrum;
  // The characterised set keeps magenta, so the two ink sets now differ in this one channel.
  engine.replacementInks.SetInkSpectrum(1, red);
  ASSERT_EQ(Prepare(), kQsaOk);
  QsaColorRec predicted{}, wanted{};
  ASSERT_EQ(engine.PredictLab(Device(0, 100, 0), &predicted), kQsaOk);
  wanted.space = kQsaSigLab;
  QsaSpectrumToColor(red, nullptr, nullptr, kQsaSigLab, wanted.value);
  // The prediction is relative to the replacement paper, so the absolute colour of the red solid
  // is brought to the same white first.
  engine.replacementWhite.Transform(wanted, &wanted);
  EXPECT_LT(DeltaE(predicted, wanted), 3);
  // Patch 5 * 4 = 20 is magenta 100 with no cyan or yellow.
  EXPECT_GT(DeltaE(predicted, Measured(5 * 4)), 10);  // far from the measured magenta
  // Colours of a channel count that fits neither the active nor all inks.
  QsaColorRec four = Device(0, 0, 0);
  four.space = QsaStringToSignature("4CLR");
  EXPECT_EQ(engine.PredictLab(four, &predicted), kQsaNoConversion);
}

TEST_F(GopEngineTest, GradationThatWantsThePredictedToneValuesChangesNothing) {
  ASSERT_EQ(Prepare(), kQsaOk);
  ASSERT_TRUE(engine.gradation.IsActive());
  for (int c = 0; c < 3; ++c) EXPECT_FALSE(engine.gradation.hasGradation[c]);
  // Channel 0 asks for the tone values its tints now print: the table is
  // the identity within its 0.001 steps.  Channel 1 has only two points
  // and channel 2 is disabled: neither is corrected.
  double points[11], coverages[11];
  for (int k = 0; k < 11; ++k) {
    points[k] = 10.0 * k;
    coverages[k] = engine.gradation.toneValueCurves.Evaluate(points[k], 0);
  }
  engine.replacementInks.GetColorant(0)->GetGradation().Set(11, points, coverages);
  engine.replacementInks.GetColorant(1)->GetGradation().Set(2, points, coverages);
  engine.replacementInks.GetColorant(2)->GetGradation().Set(11, points, coverages);
  engine.replacementInks.SetInkActive(2, false);
  // The gradation alone is prepared again to pick up the new curves; the engine's model stays as
  // it is.
  ASSERT_EQ(engine.gradation.Prepare(&engine), kQsaOk);
  EXPECT_TRUE(engine.gradation.hasGradation[0]);
  EXPECT_FALSE(engine.gradation.hasGradation[1]);
  EXPECT_FALSE(engine.gradation.hasGradation[2]);
  for (int k = 0; k <= 100; ++k) {
    EXPECT_NEAR(engine.gradation.tableY[0][k], k, 0.6) << k;
    // A table entry times 1000 must be a whole number, which proves the rounding to 0.001.
    EXPECT_DOUBLE_EQ(engine.gradation.tableY[0][k] * 1000, std::round(engine.gradation.tableY[0][k] * 1000));
  }
  // Apply works in place. Channels 1 and 2 have no gradation and keep 40 and 70.
  double values[10] = {-5, 40, 70};
  engine.gradation.Apply(values);
  EXPECT_EQ(values[0], engine.gradation.tableY[0][0]);  // clamped to the first entry
  EXPECT_EQ(values[1], 40);
  EXPECT_EQ(values[2], 70);
  // More points than a tone curve takes are refused.
  double many[40];
  for (int k = 0; k < 40; ++k) many[k] = 2.5 * k;
  engine.replacementInks.GetColorant(0)->GetGradation().Set(40, many, many);
  EXPECT_EQ(engine.gradation.Prepare(&engine), kQsaBadArgument);
  // The failed call also switches off the correction that the earlier call had set up.
  EXPECT_FALSE(engine.gradation.IsActive());
  EXPECT_EQ(engine.gradation.Prepare(nullptr), kQsaBadArgument);
}

TEST_F(GopEngineTest, AFailedToneAnalysisLeavesTheCorrectionOff) {
  // No characterisation chart: the analysis has no device set to work on.
  double points[3] = {0, 50, 100}, coverages[3] = {0, 40, 100};
  engine.replacementInks.GetColorant(0)->GetGradation().Set(3, points, coverages);
  EXPECT_EQ(engine.gradation.Prepare(&engine), kQsaBadArgument);
  EXPECT_FALSE(engine.gradation.IsActive());
  QsaColorRec lab{};
  EXPECT_EQ(engine.PredictLabChecked(Device(30, 0, 0), &lab), kQsaNoConversion);  // no model either
}

TEST_F(GopEngineTest, ParametersAndColorantTags) {
  ASSERT_EQ(Prepare(), kQsaOk);
  QsaProfileRec* profile = nullptr;
  ASSERT_EQ(QsaICCNewProfile(&profile, nullptr), kQsaOk);
  // Frees the profile even when an ASSERT leaves the test early.
  const std::unique_ptr<QsaProfileRec, QsaStatus (*)(QsaProfileRec*)> owner(profile, QsaICCFreeProfile);
  profile->header.colorSpace = kQsaSig3Color;
  profile->header.pcs = kQsaSigLab;
  int found = 0;
  // Without 'Pmtr' nothing is written, 'clro' neither.
  EXPECT_NE(engine.WriteParameters(profile), kQsaOk);
  QsaICCFindTag(profile, QsaFourCC("clro"), &found);
  EXPECT_FALSE(found);

  QsaPropertyTree* tree = QsaNewPropertyTree();
  // A foreign entry, used to show that WriteParameters keeps the settings already in the tag.
  QsaSetStringProperty(tree, "Version", "test");
  ASSERT_EQ(QsaICCSetTextTagFromSettings(tree, profile, QsaFourCC("Pmtr")), kQsaOk);
  QsaDisposePropertyTree(tree, true);
  const int16_t order[3] = {2, 0, 1};
  engine.characterisedInks.SetInkSequence(order);
  ASSERT_EQ(engine.WriteParameters(profile), kQsaOk);
  tree = QsaNewPropertyTree();
  ASSERT_EQ(QsaICCGetSettingsFromTextTag(tree, profile, QsaFourCC("Pmtr")), kQsaOk);
  EXPECT_STREQ(QsaGetStringProperty(tree, "Version", ""), "test");
  EXPECT_NE(QsaGetSubTree(tree, "OriginalColorants"), nullptr);
  EXPECT_EQ(QsaGetSubTree(tree, "ReplacementColorants"), nullptr);  // colorant 0 without paper spectrum
  QsaDisposePropertyTree(tree, true);
  // Eight bytes of tag header, four of count and one per ink make 15 bytes, which fit in 16.
  uint8_t clro[16] = {};
  uint32_t length = sizeof clro;
  ASSERT_EQ(QsaICCReadTag(profile, QsaFourCC("clro"), &length, clro), kQsaOk);
  uint32_t count = 0;  // tag words are held in host order until the profile is saved
  std::memcpy(&count, clro + 8, 4);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(clro[12], 2);  // ink 0 is printed third
  EXPECT_EQ(clro[13], 0);
  EXPECT_EQ(clro[14], 1);

  // This spectrum on replacement colorant 0 is what makes the "ReplacementColorants" sub-tree
  // appear in the next write.
  engine.replacementInks.SetInkOnBlackSpectrum(0, solids[0]);
  ASSERT_EQ(engine.WriteParameters(profile), kQsaOk);
  tree = QsaNewPropertyTree();
  ASSERT_EQ(QsaICCGetSettingsFromTextTag(tree, profile, QsaFourCC("Pmtr")), kQsaOk);
  EXPECT_NE(QsaGetSubTree(tree, "ReplacementColorants"), nullptr);
  QsaDisposePropertyTree(tree, true);

  ASSERT_EQ(engine.WriteColorantTable(profile), kQsaOk);
  // After the 12 leading bytes each colorant takes 38: a 32-byte name and three 16-bit Lab words.
  // The second name therefore starts at byte 50.
  uint8_t clrt[12 + 3 * 38] = {};
  length = sizeof clrt;
  ASSERT_EQ(QsaICCReadTag(profile, QsaFourCC("clrt"), &length, clrt), kQsaOk);
  std::memcpy(&count, clrt + 8, 4);
  EXPECT_EQ(count, 3u);
  EXPECT_STREQ(reinterpret_cast<const char*>(clrt + 12 + 38), "Magenta");
  QsaColorRec solid{}, paper{};
  ASSERT_EQ(engine.PredictLab(Device(100, 0, 0), &solid), kQsaOk);
  ASSERT_EQ(engine.PredictLab(Device(0, 0, 0), &paper), kQsaOk);
  uint16_t word = 0;
  std::memcpy(&word, clrt + 12 + 32, 2);
  // In this 16-bit Lab encoding 0xFF00 stands for L* 100.
  const double lightness = word * 100.0 / 0xFF00;
  // Adding the paper's distance from 100 only approximates the white scaling, hence the wide
  // tolerance. A solid at 55 on a paper at 95 would be expected near 60.
  EXPECT_NEAR(lightness, solid.value[0] + (100 - paper.value[0]), 1.5);  // white-scaled cyan
}

}  // namespace
