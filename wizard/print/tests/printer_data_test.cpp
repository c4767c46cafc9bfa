// The printer wizard's data, its preferences, its step sequence and the
// rules its pages apply: technologies, chart parts, the scanning table's
// reference patches, measurement file names and loaded measurement files.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "colorlib/measure/meas_data.h"
#include "framework/core/main_object.h"
#include "framework/core/monitor_record.h"
#include "framework/core/property_tree.h"
#include "framework/core/string_tables.h"
#include "wizard/core/vx_profile_namer.h"
#include "wizard/print/tests/wizard_steps.h"
#include "wizard/print/vx_printer_wizard.h"

namespace {

using wizard_steps::MakePage;
// One factory fills all seven page slots, so a wizard can be built here to look at its data and
// step order without depending on a particular page.
const TVxPrinterPageFactories kPrinterPages{MakePage, MakePage, MakePage, MakePage, MakePage, MakePage, MakePage};

using Tree = VxPropertyTreePtr;

using wizard_steps::StepsForward;

// Starts from an empty preference tree. The wizard lives in an inner block and the tree is read
// only after it has gone, so the check covers what a finished run leaves for the next one.
TEST(PrinterWizardData, FirstRunStartsInCmykAndWritesEveryKey) {
  Tree preferences(QsaNewPropertyTree());
  {
    TVxPrinterWizard wizard(nullptr, kPrinterPages, preferences.get());
    const TVxPrinterWizardData& data = wizard.PrinterData();
    EXPECT_EQ(data.isCmyk, 1);
    EXPECT_EQ(data.chartSelection, 1);
    EXPECT_EQ(data.doMeasureChart, 1);
    // With no stored preferences at all the type is 0, whereas a stored subtree that merely lacks
    // this key gives 3, as the next test expects.
    EXPECT_EQ(data.printerType, 0);
    EXPECT_EQ(data.predefinedSeparation, 3);
    EXPECT_EQ(data.smallChartChosen, 0);
    EXPECT_EQ(data.printerName, "");
    EXPECT_EQ(data.deviceClass, QsaFourCC("prtr"));
    EXPECT_EQ(data.profileSize, 2);
    EXPECT_EQ(data.deviceKind, kVxDevicePrinter);
  }
  const QsaPropertyTree* tree = QsaGetSubTree(preferences.get(), "PrinterWizardPrefs");
  ASSERT_NE(tree, nullptr);
  for (const char* key : {"PrinterDoMeasureChart", "PrinterSeparationType", "PrinterDeviceType",
                          "PrinterPrinterType", "PrinterChartSelection", "PrinterName"})
    EXPECT_TRUE(QsaHasProperty(tree, key)) << key;
  // The fallback of -1 tells a missing key from a stored 0. CMYK is stored as 1 and RGB as 0.
  EXPECT_EQ(QsaGetIntegerProperty(tree, "PrinterDeviceType", -1), 1);
}

TEST(PrinterWizardData, StoredChoicesComeBackAndAnyOtherDeviceTypeIsRgb) {
  Tree preferences(QsaNewPropertyTree());
  QsaPropertyTree* tree = QsaGetOrAddSubTree(preferences.get(), "PrinterWizardPrefs");
  // Neither of the two values the wizard writes: it is read as RGB and stored back as 0.
  QsaSetIntegerProperty(tree, "PrinterDeviceType", 7);
  // Chart 3 is the small chart, so smallChartChosen has to follow from this key alone, before any
  // reference file is loaded.
  QsaSetIntegerProperty(tree, "PrinterChartSelection", 3);
  QsaSetIntegerProperty(tree, "PrinterSeparationType", 5);
  QsaSetBoolProperty(tree, "PrinterDoMeasureChart", false);
  QsaSetStringProperty(tree, "PrinterName", "Office Jet");
  {
    TVxPrinterWizard wizard(nullptr, kPrinterPages, preferences.get());
    const TVxPrinterWizardData& data = wizard.PrinterData();
    EXPECT_EQ(data.isCmyk, 0);
    EXPECT_EQ(data.smallChartChosen, 1);
    EXPECT_EQ(data.predefinedSeparation, 5);
    EXPECT_EQ(data.printerType, 3);  // missing key: its default
    EXPECT_EQ(data.doMeasureChart, 0);
    EXPECT_EQ(data.printerName, "Office Jet");
  }
  tree = QsaGetSubTree(preferences.get(), "PrinterWizardPrefs");
  EXPECT_EQ(QsaGetIntegerProperty(tree, "PrinterDeviceType", -1), 0);
  // The default used for the missing key is written back, so the next run finds it stored.
  EXPECT_EQ(QsaGetIntegerProperty(tree, "PrinterPrinterType", -1), 3);
}

// In the table, step 4 appears only for CMYK with a chart other than 3, and steps 7, 8 and 10
// appear only when the chart is measured. The two conditions are independent: CMYK with chart 1
// and no measuring still gives 2, 4, 11, 12.
TEST(PrinterWizard, SeparationOnlyForCmykWithLargeChartsMeasuringOnlyWhenMeasured) {
  const struct {
    int32_t cmyk, chart, measure;
    std::vector<int32_t> steps;
  } cases[] = {
      {1, 1, 1, {2, 4, 7, 8, 10, 11, 12}},
      {1, 2, 1, {2, 4, 7, 8, 10, 11, 12}},
      {1, 3, 1, {2, 7, 8, 10, 11, 12}},
      {0, 1, 1, {2, 7, 8, 10, 11, 12}},
      {0, 3, 0, {2, 11, 12}},
      {1, 1, 0, {2, 4, 11, 12}},
  };
  for (const auto& c : cases) {
    TVxPrinterWizard wizard(nullptr, kPrinterPages, nullptr);
    TVxPrinterWizardData& data = wizard.PrinterData();
    // The small chart flag is set by hand to agree with the selection, because no chart is loaded
    // here to set it.
    data.isCmyk = c.cmyk, data.chartSelection = c.chart, data.smallChartChosen = c.chart == 3;
    data.doMeasureChart = c.measure;
    EXPECT_EQ(StepsForward(wizard), c.steps) << c.cmyk << c.chart << c.measure;
  }
  TVxPrinterWizard wizard(nullptr, kPrinterPages, nullptr);
  int32_t step = kVxPrinterProfilingStep;
  delete wizard.PreviousPage(&step);  // the save and device steps are passed on Back
  EXPECT_EQ(step, kVxPrinterMeasuringStep);
  EXPECT_EQ(wizard.GetStep(0).titleStringId, 90573);
  EXPECT_EQ(wizard.GetStep(1).titleStringId, 90570);
}

TEST(PrinterWizardData, TechnologiesSetSeparationAndDescription) {
  const struct {
    int32_t type, separation;
    const char* description;
  } cases[] = {{0, 3, "LiquidInk260"}, {1, 4, "LiquidInk400"}, {2, 4, "SolidInk"}, {3, 5, "Thermo"},
               {4, 0, "Offset"},       {5, 1, "Gravure"},      {6, 2, "Newspaper"}, {7, 6, "Laser"},
               {8, 9, "RGB"}};
  for (const auto& c : cases) {
    TVxPrinterWizardData data;
    // Types 0 to 7 all give a separation other than 9, so a match there proves that the call wrote
    // it. Type 8 ends with the same 9 it started from.
    data.predefinedSeparation = 9;
    data.printerType = c.type;
    data.ApplyPrinterType();
    EXPECT_EQ(data.predefinedSeparation, c.separation) << c.type;
    EXPECT_STREQ(data.chartName, c.description) << c.type;
  }
  TVxPrinterWizardData data;
  // A type beyond the table gives an empty description, and the separation is the 3 of a first
  // run.
  data.printerType = 9;
  data.ApplyPrinterType();
  EXPECT_STREQ(data.chartName, "");
  EXPECT_EQ(data.predefinedSeparation, 3);
}

TEST(PrinterWizardData, ChartsAreMeasuredInPartsOfSeventeenStrips) {
  const struct {
    int32_t patches, perRow, parts, strips, rows;
  } cases[] = {{51 * 20, 51, 3, 17, 20}, {16 * 12, 16, 1, 16, 12}, {17 * 10, 17, 1, 17, 10},
               {38 * 26 - 4, 38, 2, 17, 29}, {100 * 2, 100, 4, 17, 3}, {5, 1, 1, 1, 5}, {0, 0, 1, 1, 0}};
  // The expected rows are the patches divided by parts times strips, rounded up, not by the
  // chart's own row length: 38 * 26 - 4 = 984 patches in 2 parts of 17 give 984 / 34, so 29 rows.
  // A row of 100 gives 4 parts although five groups of 17 would fit. An empty chart still has one
  // part of one strip, with 0 rows.
  for (const auto& c : cases) {
    const VxChartParts p = VxChartPartsOf(c.patches, c.perRow);
    EXPECT_EQ(p.parts, c.parts) << c.perRow;
    EXPECT_EQ(p.stripsPerPart, c.strips) << c.perRow;
    EXPECT_EQ(p.rows, c.rows) << c.perRow;
  }
}

// Each pair is row, then strip, counted from 0. The patches are the first corner, the end of the
// first row and the end of the last row; corners that coincide are given once, so 20 rows of one
// strip need two patches and a single patch needs one.
TEST(PrinterWizardData, TableReferencePatchesOfAPart) {
  using Patches = std::vector<std::pair<int, int>>;
  const struct {
    int32_t rows, strips;
    Patches patches;
  } cases[] = {{20, 17, {{0, 0}, {0, 16}, {19, 16}}},
               {49, 33, {{0, 0}, {0, 32}, {48, 32}}},  // the widest part: its own corners
               {20, 1, {{0, 0}, {19, 0}}},
               {1, 17, {{0, 0}, {0, 16}}},
               {1, 1, {{0, 0}}}};
  for (const auto& c : cases) {
    int16_t patches[4][2] = {};
    const int32_t n = VxTableReferencePatches(c.rows, c.strips, patches);
    Patches got;
    for (int i = 0; i < n; ++i) got.emplace_back(patches[i][0], patches[i][1]);
    EXPECT_EQ(got, c.patches) << c.rows << "x" << c.strips;
  }
}

TEST(PrinterWizardData, MeasurementFilesAreNamedAfterThePrinterByDay) {
  TMainObj main;
  main.LoadPreferences();
  TVxPrinterWizardData data;
  data.printerName = "Office\\Printer:2";
  // Characters that separate paths or drives become blanks, and the next name shows that leading
  // ones are dropped, so the result can serve as a file name.
  const std::string base = VxMeasurementBaseName(data);
  EXPECT_EQ(base, "Office Printer 2");
  data.printerName = " /Lab/Jet";
  EXPECT_EQ(VxMeasurementBaseName(data), "Lab Jet");
  data.printerName = QsaGetString(kVxGenericPrinterString);
  // The generic printer has no name of its own to use, so the base name comes from the string
  // table, here the one for RGB.
  data.isCmyk = 0;
  EXPECT_EQ(VxMeasurementBaseName(data), std::string(QsaGetString(90563)));

  // The key is the base name with its extension. Removing it keeps a count left by an earlier run
  // from shifting the first number away from 1.
  QsaRemoveProperty(main.GetPreferences(), "Office Printer 2.txt");
  char today[101];
  TVxProfileNamer::TodayText(today, sizeof today);
  TVxProfileNamer namer;
  namer.Clear();
  EXPECT_EQ(std::string(namer.MakeName(base.c_str(), "txt")), base + "_" + today + "_1.txt");
  // Making a name does not use up its number; only the commit does, which is why the same request
  // then ends in _2.
  namer.Commit();
  EXPECT_EQ(std::string(namer.MakeName(base.c_str(), "txt")), base + "_" + today + "_2.txt");
}

TEST(PrinterWizardData, LoadedMeasurementsMustFitTheChart) {
  TVxPrinterWizardData data;
  data.referenceData = QsaMeasDataNew(QsaFourCC("CMYK"), 24, 6);
  // One patch too many for the chart of 24 is refused by its count, and the data is left without
  // samples.
  EXPECT_EQ(VxAcceptMeasurementFile(&data, QsaMeasDataNew(kQsaSigLab, 25, 6)), kQsaPatchCountsDiffer);
  EXPECT_EQ(data.sampleData, nullptr);
  ASSERT_EQ(VxAcceptMeasurementFile(&data, QsaMeasDataNew(kQsaSigLab, 24, 6)), kQsaOk);
  ASSERT_NE(data.sampleData, nullptr);
  // Accepted samples count as measured at once, with no patch flags set by the test.
  EXPECT_TRUE(data.AllPatchesMeasured());
}

}  // namespace
