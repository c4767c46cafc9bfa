// The CIECAM02 mapping: its parameters, its reference primaries and the
// preparation of hull, anchors and hue tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <random>
#include <stdexcept>
#include <string>

#include "cmm/world/color_world.h"
#include "engine/gamut/ciecam_mapping.h"
#include "engine/gamut/tests/gamut_test_sets.h"
#include "engine/models/tests/printing_chart.h"
#include "engine/printer/local_device_fit.h"
#include "engine/printer/printer_model.h"
#include "metrics/ochra/ochra_calculator.h"

namespace {

const char kSrgb[] = "/usr/share/color/icc/sRGB.icc";

using SetPtr = QsaMeasDataPtr;

TEST(CiecamParameters, LimitsAndDefaults) {
  struct Case {
    const char* key;
    const char* value;
    double TsmCiecamParameters::*field;
    double expected;
  };
  const Case cases[] = {
      {"MinGamutBorderSlope", "0", &TsmCiecamParameters::gamutBorderSlope, 100},
      {"MinGamutBorderSlope", "0.5", &TsmCiecamParameters::gamutBorderSlope, 2},
      {"MinClipping", "-3", &TsmCiecamParameters::minClipping, 0},
      {"MaxClipping", "7", &TsmCiecamParameters::maxClipping, 1},
      {"MaxChromaReduction", "-1", &TsmCiecamParameters::maxChromaReduction, 0},
      {"canChangeAnyColor", "0.5", &TsmCiecamParameters::changeWeight, 0.5},
  };
  for (const Case& c : cases) {
    TCIECAMGamutMapping mapping;
    mapping.SetParameter(c.key, c.value);
    TsmCiecamParameters p;
    TsmReadCiecamParameters(mapping, &p);
    EXPECT_DOUBLE_EQ(p.*c.field, c.expected) << c.key << "=" << c.value;
  }
  TCIECAMGamutMapping mapping;
  mapping.SetParameter("MinClipping", "0.95");
  mapping.SetParameter("MaxClipping", "0.9");
  mapping.SetParameter("MappingMethod", "0.7");
  mapping.SetParameter("ICCProfileVersion", "4.9");
  mapping.SetParameter("ApplyHueShift", "0.5");  // a switch counts only above its threshold
  TsmCiecamParameters p;
  TsmReadCiecamParameters(mapping, &p);
  EXPECT_DOUBLE_EQ(p.minClipping, 0.9);
  EXPECT_DOUBLE_EQ(p.maxClipping, 0.9);
  EXPECT_EQ(p.mappingMethod, 0);
  EXPECT_EQ(p.iccVersion, 4);
  EXPECT_EQ(p.applyHueShift, 0);
  EXPECT_EQ(p.clippingMethod, 1);  // 1.01 by default, truncated
  EXPECT_EQ(p.doesTheMapping, 1);
}

void ExpectDefaultPrimaries(const TCIECAMGamutMapping& mapping, const std::string& what) {
  for (int i = 0; i < kTsmPrimaryCount; ++i) {
    const QsaColorRec& p = mapping.ReferencePrimaries()[i];
    EXPECT_EQ(p.space, kQsaSigJMh) << what;
    EXPECT_DOUBLE_EQ(p.value[0], kTsmDefaultReferencePrimaries[i].J) << what;
    EXPECT_DOUBLE_EQ(p.value[1], kTsmDefaultReferencePrimaries[i].M) << what;
    EXPECT_DOUBLE_EQ(p.value[2], kTsmDefaultReferencePrimaries[i].h) << what;
    EXPECT_DOUBLE_EQ(mapping.ReferenceHalfWidths()[i], kTsmDefaultReferencePrimaries[i].halfWidth) << what;
  }
}

std::string WriteText(const char* name, const std::string& text) {
  std::string path = testing::TempDir() + name;
  FILE* f = std::fopen(path.c_str(), "w");
  std::fputs(text.c_str(), f);
  std::fclose(f);
  return path;
}

std::string LabFile(int patches) {
  std::string text = "CGATS.17\nNUMBER_OF_FIELDS 3\nBEGIN_DATA_FORMAT\nLAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n";
  text += "NUMBER_OF_SETS " + std::to_string(patches) + "\nBEGIN_DATA\n";
  const char* rows[] = {"50 70 50\n", "90 -5 80\n", "60 -60 50\n", "70 -35 -30\n", "30 40 -70\n", "55 70 -40\n"};
  for (int i = 0; i < patches; ++i) text += rows[i];
  return text + "END_DATA\n";
}

// Unusable reference gamuts fall back to the built-in primaries and say why.
TEST(CiecamReferenceGamut, UnusableFilesGiveTheDefaultPrimaries) {
  const std::string fivePatches = WriteText("ciecam_five.txt", LabFile(5));
  const std::string garbage = WriteText("ciecam_garbage.txt", "not a colour file\n");
  const struct {
    std::string path;
    QsaStatus status;
  } cases[] = {{"", kQsaOk},
               {"/nonexistent/reference.icc", kQsaOpenFailed},
               {testing::TempDir(), kQsaOpenFailed},  // a folder
               {fivePatches, kQsaMissingData},
               {garbage, kQsaMissingData},
               {std::string(5000, 'x'), kQsaBadArgument}};
  SetPtr gamut(TestGamut());
  for (const auto& c : cases) {
    TCIECAMGamutMapping mapping;
    mapping.SetColorimetricData(gamut.get());
    mapping.SetParameter("ReferenceGamut", c.path.c_str());
    ASSERT_EQ(mapping.Prepare(), kQsaOk) << c.path;
    EXPECT_EQ(mapping.ReferenceGamutStatus(), c.status) << c.path;
    ExpectDefaultPrimaries(mapping, c.path);
  }
}

// A profile's RGB primaries and a six-patch measurement file both load,
// with the narrow half width of loaded primaries.
TEST(CiecamReferenceGamut, ProfileAndMeasurementFilesLoad) {
  const std::string sixPatches = WriteText("ciecam_six.txt", LabFile(6));
  SetPtr gamut(TestGamut());
  const struct {
    std::string path;
    double redLab[3];
  } cases[] = {{kSrgb, {54.3, 80.8, 69.9}}, {sixPatches, {50, 70, 50}}};
  for (const auto& c : cases) {
    TCIECAMGamutMapping mapping;
    mapping.SetColorimetricData(gamut.get());
    mapping.SetParameter("ReferenceGamut", c.path.c_str());
    ASSERT_EQ(mapping.Prepare(), kQsaOk);
    ASSERT_EQ(mapping.ReferenceGamutStatus(), kQsaOk) << c.path << ": scripts/setup.sh installs icc-profiles-free";
    EXPECT_DOUBLE_EQ(mapping.ReferenceHalfWidths()[0], kTsmLoadedPrimaryHalfWidth);
    QsaMeasData* lab = mapping.GetPrimaryColors();
    ASSERT_EQ(QsaMeasDataGetCount(lab), kTsmPrimaryCount);
    double red[kQsaColorValues];
    QsaMeasDataGetPatch(lab, 0, red);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(red[k], c.redLab[k], 1.5) << c.path << " " << k;
  }
}

// Without the hue shift every sample maps onto itself.
TEST(CiecamPrepare, NoHueShiftGivesTheIdentity) {
  PrintingChart chart;
  ASSERT_NO_FATAL_FAILURE(LoadPrintingChart(0, &chart));
  const SetPtr& cie = chart.cie;
  const SetPtr& device = chart.device;
  TCIECAMGamutMapping mapping;
  mapping.SetColorimetricData(cie.get());
  mapping.SetDeviceData(device.get());
  mapping.SetParameter("ApplyHueShift", "0");
  ASSERT_EQ(mapping.Prepare(), kQsaOk);
  for (int k = 0; k <= 3600; ++k) ASSERT_DOUBLE_EQ(mapping.TargetTable().hue[k], 0.1 * k) << k;
  for (double y = 0; y <= 360; y += 0.29) ASSERT_NEAR(mapping.InverseHueCurve().EvaluateClamped(y), y, 0.01) << y;
}

// Treated as a multicolour device, the target cusp lightness follows the
// smoothed device cusp pulled through the corner colours.
TEST(CiecamPrepare, MulticolourTargetLightnessFollowsTheDevice) {
  PrintingChart chart;
  ASSERT_NO_FATAL_FAILURE(LoadPrintingChart(0, &chart));
  const SetPtr& cie = chart.cie;
  const SetPtr& device = chart.device;
  struct Probe : TCIECAMGamutMapping {
    const QsaMeasData* Corners() const { return deviceCornerSet_; }
  } mapping;
  mapping.SetColorimetricData(cie.get());
  mapping.SetDeviceData(device.get());
  mapping.SetParameter("AlwaysUseMulticolorGamutMapping", "1");
  ASSERT_EQ(mapping.Prepare(), kQsaOk);
  ASSERT_EQ(QsaMeasDataGetColorSpace(mapping.Corners()), kQsaSigJMh);
  // Corners at nearly one hue share a value; the others are met.
  const int count = QsaMeasDataGetCount(mapping.Corners());
  int met = 0;
  for (int i = 0; i < count; ++i) {
    double jmh[kQsaColorValues];
    QsaMeasDataGetPatch(mapping.Corners(), i, jmh);
    met += std::fabs(TsmHueTableJ(mapping.TargetTable(), jmh[2]) - TsmHueTableJ(mapping.CornerTable(), jmh[2])) < 1;
  }
  EXPECT_GE(met, count * 8 / 10);
}

// With "canChangeAnyColor" below 0.9 nothing is corrected and nothing undone.
TEST(CiecamCorrection, LowChangeWeightLeavesColoursAlone) {
  PrintingChart chart;
  ASSERT_NO_FATAL_FAILURE(LoadPrintingChart(0, &chart));
  const SetPtr& cie = chart.cie;
  const SetPtr& device = chart.device;
  TCIECAMGamutMapping mapping;
  mapping.SetColorimetricData(cie.get());
  mapping.SetDeviceData(device.get());
  mapping.SetParameter("canChangeAnyColor", "0.5");
  ASSERT_EQ(mapping.Prepare(), kQsaOk);
  QsaColorRec in{}, out{};
  in.space = kQsaSigJMh;
  in.value[0] = 40;
  in.value[1] = 90;
  in.value[2] = 250;
  EXPECT_FALSE(mapping.CorrectHueAndLightness(in, &out));
  for (int c = 0; c < 3; ++c) EXPECT_EQ(out.value[c], in.value[c]);
  double wL = 1, wH = 1;
  mapping.CorrectionWeights(60, 80, 50, 50, &wL, &wH, 5, 3);
  EXPECT_EQ(wL, 0);
  EXPECT_EQ(wH, 0);
  out = QsaColorRec{};
  ASSERT_EQ(mapping.UnmapColor(in, &out), kQsaOk);
  EXPECT_EQ(out.space, in.space);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(out.value[c], in.value[c]);
}

// UnmapColor undoes the correction of hue and lightness; MappingMethod 13
// acts as 3 after the first colour; both focal-point variants give a point
// between black and white.
TEST(CiecamCorrection, UnmapUndoesTheCorrection) {
  PrintingChart chart;
  ASSERT_NO_FATAL_FAILURE(LoadPrintingChart(0, &chart));
  const SetPtr& cie = chart.cie;
  const SetPtr& device = chart.device;
  for (const char* clipping : {"0", "1.01"}) {
    TCIECAMGamutMapping mapping;
    mapping.SetColorimetricData(cie.get());
    mapping.SetDeviceData(device.get());
    mapping.SetParameter("MappingMethod", "13");
    mapping.SetParameter("ClippingMethod", clipping);
    ASSERT_EQ(mapping.Prepare(), kQsaOk);
    EXPECT_EQ(mapping.Parameters().mappingMethod, 13);
    const double colours[][3] = {{50, 70, 30}, {80, 55, 100}, {35, 60, 255}, {55, 60, 332}, {75, 50, 198}};
    double moved = 0;
    for (const auto& c : colours) {
      QsaColorRec in{}, corrected{}, back{};
      in.space = kQsaSigJMh;
      std::copy(c, c + 3, in.value);
      ASSERT_TRUE(mapping.CorrectHueAndLightness(in, &corrected));
      EXPECT_EQ(mapping.Parameters().mappingMethod, 3);
      moved += std::fabs(corrected.value[0] - c[0]) + std::fabs(TsmWrap180(corrected.value[2] - c[2]));
      ASSERT_EQ(mapping.UnmapColor(corrected, &back), kQsaOk);
      EXPECT_NEAR(back.value[0], c[0], 1.0) << c[2];  // its lightness table is that of the start hue
      EXPECT_NEAR(TsmWrap180(back.value[2] - c[2]), 0, 0.3) << c[2];
      QsaColorRec mapped{};
      ASSERT_EQ(mapping.MapColorCore(in, &mapped), kQsaOk);
      EXPECT_EQ(mapping.FocalPoint().space, kQsaSigJab);
      EXPECT_GE(mapping.FocalPoint().value[0], 0) << clipping;
      EXPECT_LE(mapping.FocalPoint().value[0], 100) << clipping;
      EXPECT_LT(std::hypot(mapping.FocalPoint().value[1], mapping.FocalPoint().value[2]), 5) << clipping;
    }
    EXPECT_GT(moved, 2);  // the correction did move these colours
  }
}

TEST(CiecamPrepare, NeedsColorimetricData) {
  TCIECAMGamutMapping mapping;
  EXPECT_EQ(mapping.Prepare(), kQsaBadArgument);
}

// On a real printing chart: the working set, the hull, the grey anchors
// and the cusp tables.
TEST(CiecamPrepare, RealChartBuildsHullAnchorsAndTables) {
  PrintingChart chart;
  ASSERT_NO_FATAL_FAILURE(LoadPrintingChart(0, &chart));
  const SetPtr& cie = chart.cie;
  const SetPtr& device = chart.device;
  struct Probe : TCIECAMGamutMapping {
    double UpperJ() const { return upperAnchor_.value[0]; }
    double LowerJ() const { return lowerAnchor_.value[0]; }
    double WhiteJ() const { return white_.value[0]; }
    double BlackJ() const { return black_.value[0]; }
    double MidJ() const { return midGrey_.value[0]; }
    bool Primaries() const { return deviceHasPrimaries_ != 0; }
  } mapping;
  mapping.SetColorimetricData(cie.get());
  mapping.SetDeviceData(device.get());
  ASSERT_EQ(mapping.Prepare(), kQsaOk);
  EXPECT_EQ(QsaMeasDataGetColorSpace(mapping.WorkingSet()), kQsaSigJab);
  EXPECT_TRUE(mapping.Primaries());
  EXPECT_FALSE(mapping.Hull().VisiblePoints().empty());
  EXPECT_GT(mapping.WhiteJ(), 90);
  EXPECT_LT(mapping.BlackJ(), 20);
  EXPECT_NEAR(mapping.MidJ(), (mapping.WhiteJ() + mapping.BlackJ()) / 2, 1e-12);
  EXPECT_NEAR(mapping.UpperJ(), mapping.WhiteJ(), 2);  // the grey axis leaves the hull near white
  EXPECT_NEAR(mapping.LowerJ(), mapping.BlackJ(), 2);  // and near black
  EXPECT_GT(mapping.UpperJ(), mapping.LowerJ() + 50);
  // The reference cusp keeps each primary over its half width.
  for (const TsmReferencePrimary& p : kTsmDefaultReferencePrimaries) {
    EXPECT_NEAR(TsmHueTableJ(mapping.ReferenceTable(), p.h), p.J, 1e-9);
    EXPECT_NEAR(TsmHueTableM(mapping.ReferenceTable(), p.h + p.halfWidth * 0.9), p.M, 1e-9);
  }
  // A print gamut: cusps inside the reference one, reaching out at every hue.
  for (double h = 0; h < 360; h += 30) {
    const double m = TsmHueTableM(mapping.DeviceTable(), h);
    EXPECT_GT(m, 15) << h;
    EXPECT_LT(m, TsmHueTableM(mapping.ReferenceTable(), h) + 15) << h;
  }
  EXPECT_GT(mapping.CornerTable().meanM, 20);
  // The device's own hues move the mapped hue, keeping the hue order (a
  // flattened range round a primary maps onto the primary's hue).
  EXPECT_TRUE(mapping.Primaries());
  double moved = 0;
  for (int k = 1; k <= 3600; ++k) {
    ASSERT_GE(mapping.TargetTable().hue[k], mapping.TargetTable().hue[k - 1] - 1e-9) << k;
    moved = std::max(moved, std::fabs(mapping.TargetTable().hue[k] - 0.1 * k));
  }
  EXPECT_GT(moved, 0.5);
  for (int i = 0; i < kTsmPrimaryCount; ++i) {
    EXPECT_GE(mapping.HuePrimaries().peakLeft[i], 0);
    EXPECT_LE(mapping.HuePrimaries().peakRight[i], 2);
  }
  // The target cusp: lightness within the correction bounds of the
  // reference cusp, colourfulness at least the smoothed device cusp.
  for (double h = 0; h < 360; h += 15) {
    EXPECT_LE(std::fabs(TsmHueTableJ(mapping.TargetTable(), h) - TsmHueTableJ(mapping.ReferenceTable(), h)), 40) << h;
    EXPECT_GE(TsmHueTableM(mapping.TargetTable(), h), mapping.DeviceColourfulnessCurve().EvaluateClamped(h) - 1e-6)
        << h;
  }
  // Every later preparation rebuilds the same state.
  const double cusp = TsmHueTableM(mapping.DeviceTable(), 33);
  ASSERT_EQ(mapping.Prepare(), kQsaOk);
  EXPECT_DOUBLE_EQ(TsmHueTableM(mapping.DeviceTable(), 33), cusp);
}

}  // namespace

namespace {

struct ChartMapping : PrintingChart {
  TCIECAMGamutMapping mapping;
  explicit ChartMapping(std::initializer_list<std::pair<const char*, const char*>> parameters) {
    LoadPrintingChart(0, this);
    mapping.SetColorimetricData(cie.get());
    mapping.SetDeviceData(device.get());
    for (const auto& [key, value] : parameters) mapping.SetParameter(key, value);
    EXPECT_EQ(mapping.Prepare(), kQsaOk);
  }
};

double LabDistance(const double* a, const double* b) { return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]); }

QsaColorRec LabColour(double L, double a, double b) { return TsmColourRecord(kQsaSigLab, L, a, b); }

// The perceptual black of the profile version goes straight to the device black.
TEST(CiecamMapColor, ForcedDeviceBlack) {
  const struct {
    const char* version;
    double blackL, otherL;
  } cases[] = {{"2", 0, 3.1373}, {"4", 3.1373, 0}};
  for (const auto& c : cases) {
    ChartMapping chart({{"ForceDeviceBlackUse", "1"}, {"ICCProfileVersion", c.version}});
    QsaColorRec black{};
    black.space = kQsaSigCMYK;
    black.value[0] = black.value[1] = black.value[2] = 80;
    black.value[3] = 100;
    chart.mapping.SetDeviceBlack(black);
    QsaColorRec out = LabColour(50, 50, 50), copy{};
    double distance = 7, device[kQsaColorValues] = {};
    ASSERT_EQ(chart.mapping.MapColorFull(LabColour(c.blackL, 0, 0), &out, &distance, chart.device.get(), device, &copy),
              kQsaOk);
    EXPECT_EQ(out.space, kQsaSigLab);
    EXPECT_DOUBLE_EQ(out.value[0], c.blackL) << c.version;
    EXPECT_EQ(out.value[1], 0);
    EXPECT_EQ(distance, 0);
    EXPECT_EQ(copy.value[0], c.blackL);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(device[k], black.value[k]) << c.version;
    // The other version's black is mapped like any colour: no device values.
    double untouched[kQsaColorValues] = {};
    ASSERT_EQ(chart.mapping.MapColorFull(LabColour(c.otherL, 0, 0), &out, &distance, nullptr, untouched, nullptr),
              kQsaOk);
    EXPECT_EQ(untouched[3], 0) << c.version;
    EXPECT_GT(out.value[0], 5) << c.version;  // lifted to the print's black
  }
}

TEST(CiecamMapColor, DeviceInputAndMappingSwitchedOff) {
  ChartMapping chart({});
  QsaColorRec cmyk{};
  cmyk.space = kQsaSigCMYK;
  cmyk.value[1] = 100;
  QsaColorRec out = LabColour(11, 22, 33);
  ASSERT_EQ(chart.mapping.MapColor(cmyk, &out, nullptr), kQsaOk);
  EXPECT_EQ(out.value[0], 11);
  EXPECT_EQ(out.value[2], 33);
  ChartMapping unmapped({{"DoesTheMapping", "0"}});
  const QsaColorRec far = LabColour(50, 90, -90);
  QsaColorRec corrected{}, copy{};
  double device[kQsaColorValues] = {}, distance = 0;
  ASSERT_EQ(unmapped.mapping.MapColorFull(far, &corrected, &distance, unmapped.device.get(), device, &copy), kQsaOk);
  EXPECT_EQ(corrected.space, kQsaSigLab);
  for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(corrected.value[k], copy.value[k]);
  for (double v : device) EXPECT_EQ(v, 0);
  // With the mapping on, the same colour is pulled into the print gamut.
  QsaColorRec mapped{};
  ASSERT_EQ(chart.mapping.MapColorFull(far, &mapped, &distance, nullptr, nullptr, nullptr), kQsaOk);
  EXPECT_LT(std::hypot(mapped.value[1], mapped.value[2]), std::hypot(copy.value[1], copy.value[2]) - 20);
  EXPECT_GT(distance, 20);
}

}  // namespace

namespace {

// When neither the line to the focal point nor that to mid grey meets the
// hull, the colour goes to the nearest point of the hull's boundary.
TEST(CiecamMapColor, ClippingFallsBackToTheNearestHullPoint) {
  struct Probe : TCIECAMGamutMapping {
    QsaColorRec Clip(const double* P, const double* F, const double* grey) {
      std::copy(P, P + 3, correctedColour_.value);
      std::copy(F, F + 3, focalPoint_.value);
      std::copy(grey, grey + 3, midGrey_.value);
      bool darkened = false;
      return ClipToHull(200, &darkened);
    }
  } mapping;
  SetPtr gamut(TestGamut());
  mapping.SetColorimetricData(gamut.get());
  ASSERT_EQ(mapping.Prepare(), kQsaOk);
  double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
  for (int i = 0; i < QsaMeasDataGetCount(mapping.WorkingSet()); ++i) {
    double v[kQsaColorValues];
    QsaMeasDataGetPatch(mapping.WorkingSet(), i, v);
    for (int c = 0; c < 3; ++c) lo[c] = std::min(lo[c], v[c]), hi[c] = std::max(hi[c], v[c]);
  }
  const double P[3] = {50, 200, 200}, F[3] = {50, 200, 300}, grey[3] = {50, 200, 250};
  const QsaColorRec Q = mapping.Clip(P, F, grey);
  EXPECT_EQ(Q.space, kQsaSigJab);
  for (int c = 0; c < 3; ++c) {
    EXPECT_GE(Q.value[c], lo[c] - 1e-6) << c;
    EXPECT_LE(Q.value[c], hi[c] + 1e-6) << c;
  }
  // No vertex of the hull lies nearer to P than the chosen point.
  const double dQ = std::hypot(Q.value[0] - P[0], Q.value[1] - P[1], Q.value[2] - P[2]);
  for (int i = 0; i < QsaMeasDataGetCount(mapping.WorkingSet()); ++i) {
    double v[kQsaColorValues];
    QsaMeasDataGetPatch(mapping.WorkingSet(), i, v);
    EXPECT_LE(dQ, std::hypot(v[0] - P[0], v[1] - P[1], v[2] - P[2]) + 1e-6) << i;
  }
}

}  // namespace

namespace {

struct CombinedProbe : TChromaPlusGamutMapping2 {
  QsaStatus Body(const QsaColorRec& in, QsaColorRec* out) { return TChromaPlusGamutMapping::MapColor(in, out, nullptr); }
};

// The combined method builds the hull set it maps into: colours leave it
// written and pulled into the gamut; without the right to change colours
// it is the ChromaPlus body alone.
TEST(CombinedMapping, MapsIntoTheGamutAndSkipsTheCorrectionWhenBarred) {
  SetPtr gamut(TestGamut());
  for (const char* change : {"1", "0.5"}) {
    CombinedProbe mapping;
    mapping.SetColorimetricData(gamut.get());
    mapping.SetParameter("canChangeAnyColor", change);
    ASSERT_EQ(mapping.Prepare(), kQsaOk);
    EXPECT_FALSE(mapping.MapsToDeviceValues());
    for (const QsaColorRec& far : {LabColour(60, 90, 70), LabColour(40, -20, -90), LabColour(75, -80, 60)}) {
      QsaColorRec out = LabColour(-1, -1, -1), copy{}, body{};
      ASSERT_EQ(mapping.MapColor(far, &out, &copy), kQsaOk);
      EXPECT_EQ(out.space, kQsaSigLab);
      EXPECT_GE(out.value[0], 0) << change;
      EXPECT_LT(std::hypot(out.value[1], out.value[2]), std::hypot(far.value[1], far.value[2]) - 10) << change;
      // Its colours leave MapColorFull (which needs the hull) unwritten.
      QsaColorRec untouched = LabColour(-1, -1, -1);
      double device[kQsaColorValues] = {};
      ASSERT_EQ(mapping.MapColorFull(far, &untouched, nullptr, gamut.get(), device, nullptr), kQsaOk);
      EXPECT_EQ(untouched.value[0], -1);
      EXPECT_EQ(device[0], 0);
      if (std::string(change) == "0.5") {
        ASSERT_EQ(mapping.Body(far, &body), kQsaOk);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(out.value[k], body.value[k], 1e-9);
      }
    }
  }
}

}  // namespace

namespace {

// The sRGB profile's colours, through the profile.
struct SrgbColours {
  QsaColorWorld* world = QsaICCNewColorWorld();
  SrgbColours() {
    QsaProfileLocation location{};
    std::snprintf(location.path, sizeof location.path, "%s", kSrgb);
    EXPECT_EQ(QsaICCInitColorWorldFromLocations(world, kQsaSigRGB, kQsaSigLab, 1, &location, nullptr), kQsaOk);
  }
  ~SrgbColours() { QsaICCDisposeColorWorld(world); }
  QsaColorRec Lab(const double* rgb) const {
    QsaColorRec lab = LabColour(0, 0, 0);
    const double in[kQsaColorValues] = {rgb[0], rgb[1], rgb[2]};
    EXPECT_EQ(QsaICCWorldConvertColor(world, in, lab.value), kQsaOk);
    return lab;
  }
};

double DeltaE00(const QsaColorRec& x, const QsaColorRec& y) {
  using Norvane::Ochra::KvColorVector;
  const Norvane::Ochra::KvMeasureConditions conditions;
  const KvColorVector a(float(x.value[0]), float(x.value[1]), float(x.value[2]), conditions);
  const KvColorVector b(float(y.value[0]), float(y.value[1]), float(y.value[2]), conditions);
  return Norvane::Ochra::Internals::OchraCalculator().GetDeltaE_2000(a, b, 1, 1, 1);
}

// Random colours of the sRGB gamut (the reference gamut) end up inside the
// print gamut's hull (or within 0.5 of its boundary); printable colours
// near the grey axis stay within 1 delta E 2000; the hue order round the
// circle holds.
TEST(CiecamMapColor, RandomColoursLandInsideTheHull) {
  ChartMapping chart({{"ReferenceGamut", kSrgb}});
  ASSERT_EQ(chart.mapping.ReferenceGamutStatus(), kQsaOk);
  TsmTetraHull& hull = const_cast<TsmTetraHull&>(chart.mapping.Hull());
  const SrgbColours srgb;
  std::mt19937 engine(12345);
  std::uniform_real_distribution<double> channel(0, 255), offset(-12, 12);
  int neutral = 0;
  for (int i = 0; i < 300; ++i) {
    // Every third colour lies near the grey axis.
    const double grey = channel(engine);
    double rgb[3] = {grey + offset(engine), grey + offset(engine), grey + offset(engine)};
    if (i % 3) rgb[0] = channel(engine), rgb[1] = channel(engine), rgb[2] = channel(engine);
    for (double& v : rgb) v = std::clamp(v, 0.0, 255.0);
    const QsaColorRec in = srgb.Lab(rgb);
    QsaColorRec out{}, inJab{};
    ASSERT_EQ(chart.mapping.MapColor(in, &out, nullptr), kQsaOk);
    ASSERT_EQ(in.ConvertInto(kQsaSigJab, &inJab), kQsaOk);
    const bool printable = hull.Locate(inJab.value, -1) >= 0 && hull.LocationResult() == 0;
    if (printable && std::hypot(in.value[1], in.value[2]) < 8) {
      ++neutral;
      EXPECT_LT(DeltaE00(in, out), 1) << in.value[0] << " " << in.value[1] << " " << in.value[2];
    }
    QsaColorRec jab;
    ASSERT_EQ(out.ConvertInto(kQsaSigJab, &jab), kQsaOk);
    if (hull.Locate(jab.value, -1) >= 0 && hull.LocationResult() == 0) continue;
    const double centre[3] = {50, 0, 0};
    QsaColorRec hit = jab, hitLab;
    bool found = false;
    hull.Intersect(jab.value, centre, hit.value, &found);
    ASSERT_EQ(hit.ConvertInto(kQsaSigLab, &hitLab), kQsaOk);
    EXPECT_LT(LabDistance(out.value, hitLab.value), 0.5) << in.value[0] << " " << in.value[1] << " " << in.value[2];
  }
  EXPECT_GT(neutral, 20);
  // Hue order: the full colours round the sRGB hue ring keep their order.
  double previous = -1, turned = 0;
  for (int step = 0; step < 36; ++step) {
    const double x = step / 6.0, rise = 255 * (x - std::floor(x)), fall = 255 - rise;
    const double ring[6][3] = {{255, rise, 0}, {fall, 255, 0}, {0, 255, rise},
                               {0, fall, 255}, {rise, 0, 255}, {255, 0, fall}};
    QsaColorRec out{};
    ASSERT_EQ(chart.mapping.MapColor(srgb.Lab(ring[step / 6]), &out, nullptr), kQsaOk);
    double mapped = std::atan2(out.value[2], out.value[1]) * 180 / 3.14159265358979323846;
    if (mapped < 0) mapped += 360;
    if (previous >= 0 && mapped < previous) turned += 1;
    previous = mapped;
  }
  EXPECT_LE(turned, 1);  // only the one wrap past 360
}

}  // namespace

namespace {

// The device values of a mapped colour print, by the measured chart, the
// colour the mapping answers; interpolated or smooth, and with the marker
// of a dark colour pulled in by hue.
TEST(CiecamMapColor, DeviceValuesReproduceTheFinalColour) {
  for (const char* smooth : {"0", "1"}) {
    ChartMapping chart({{"InterpolateSmooth", smooth}});
    EXPECT_TRUE(chart.mapping.MapsToDeviceValues());
    for (const QsaColorRec& in : {LabColour(55, 10, -20), LabColour(70, -70, 70), LabColour(40, 60, -90),
                                  LabColour(85, 5, 5), LabColour(20, 10, 60)}) {
      QsaColorRec out{}, copy{};
      double device[kQsaColorValues] = {}, printed[kQsaColorValues] = {}, distance = -1;
      ASSERT_EQ(chart.mapping.MapColorFull(in, &out, &distance, chart.device.get(), device, &copy), kQsaOk);
      EXPECT_NEAR(distance, LabDistance(copy.value, out.value), 1e-9);
      for (int k = 0; k < 4; ++k) {
        EXPECT_GE(device[k], -1e-6) << smooth << " " << in.value[0];
        EXPECT_LE(device[k], 100 + 1e-6) << smooth << " " << in.value[0];
      }
      ASSERT_EQ(QsaFindDeviceColor(chart.device.get(), chart.cie.get(), device, printed), kQsaOk);
      // The smooth estimate fits the chart's trend, the interpolation its patches.
      EXPECT_LT(LabDistance(printed, out.value), smooth[0] == '1' ? 4 : 1.5)
          << smooth << " " << in.value[0] << " " << in.value[1];
      // Without a device set the final colour is the same, nothing else is written.
      QsaColorRec alone{};
      double untouched[kQsaColorValues] = {};
      ASSERT_EQ(chart.mapping.MapColorFull(in, &alone, nullptr, nullptr, untouched, nullptr), kQsaOk);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(alone.value[k], out.value[k], 1e-9);
      EXPECT_EQ(untouched[0], 0);
      const bool dark = in.value[0] == 20;  // dark yellow, pulled in by hue
      EXPECT_EQ(device[9], dark ? -2.0 : 0.0) << smooth;
      EXPECT_EQ(untouched[9], dark ? -2.0 : 0.0) << smooth;
    }
  }
}

// With the smooth estimate on, the device values are interpolated near an
// anchor (d up to 0.5), blended up to d = 2 and the smooth estimate beyond.
TEST(CiecamMapColor, SmoothDeviceValuesTakeOverAwayFromTheAnchors) {
  struct Probe : TCIECAMGamutMapping {
    using TCIECAMGamutMapping::DeviceValuesOf;
    QsaMeasData* Working() { return workingSet_; }
  } mapping;
  PrintingChart chart;
  ASSERT_NO_FATAL_FAILURE(LoadPrintingChart(0, &chart));
  const SetPtr& cie = chart.cie;
  const SetPtr& device = chart.device;
  mapping.SetColorimetricData(cie.get());
  mapping.SetDeviceData(device.get());
  mapping.SetParameter("InterpolateSmooth", "1");
  ASSERT_EQ(mapping.Prepare(), kQsaOk);
  QsaColorRec start = LabColour(50, 20, 10);
  ASSERT_EQ(start.ConvertTo(kQsaSigJab), kQsaOk);
  double near[kQsaColorValues] = {}, mid[kQsaColorValues] = {}, far[kQsaColorValues] = {};
  double smooth[kQsaColorValues] = {}, smoothAtStart[kQsaColorValues] = {};
  QsaColorRec Qnear = start, Qmid = start, Qfar = start;
  ASSERT_EQ(mapping.DeviceValuesOf(&Qnear, 0.3, device.get(), near), kQsaOk);
  ASSERT_EQ(mapping.DeviceValuesOf(&Qmid, 1.25, device.get(), mid), kQsaOk);
  ASSERT_EQ(mapping.DeviceValuesOf(&Qfar, 3, device.get(), far), kQsaOk);
  ASSERT_EQ(QsaFitLocalDeviceValues(mapping.Working(), device.get(), Qnear.value, smooth, 0, nullptr), kQsaOk);
  ASSERT_EQ(QsaFitLocalDeviceValues(mapping.Working(), device.get(), start.value, smoothAtStart, 0, nullptr), kQsaOk);
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(mid[k], 0.5 * near[k] + 0.5 * smooth[k], 1e-9) << k;
    EXPECT_DOUBLE_EQ(far[k], smoothAtStart[k]) << k;
  }
  EXPECT_GT(std::fabs(near[0] - smooth[0]) + std::fabs(near[3] - smooth[3]), 0.1);  // the cases differ
  EXPECT_LT(LabDistance(Qnear.value, start.value), 0.5);  // the colour the interpolation rebuilds
  for (int k = 0; k < 3; ++k) EXPECT_EQ(Qfar.value[k], start.value[k]);
}

// An exception inside the preparation or the mapping of a colour comes
// back as status 20004.
TEST(CiecamMapColor, ExceptionsAnswerTheirStatus) {
  struct Throwing : TCIECAMGamutMapping {
    bool inPrepare = false;
    QsaStatus BuildHueTable() override {
      if (inPrepare) throw std::bad_alloc();
      return TCIECAMGamutMapping::BuildHueTable();
    }
    QsaStatus MapColorCore(const QsaColorRec&, QsaColorRec*) override { throw std::runtime_error("broken"); }
  };
  SetPtr gamut(TestGamut());
  Throwing mapping;
  mapping.SetColorimetricData(gamut.get());
  ASSERT_EQ(mapping.Prepare(), kQsaOk);
  QsaColorRec out = LabColour(1, 2, 3);
  EXPECT_EQ(mapping.MapColor(LabColour(50, 20, 20), &out, nullptr), kQsaStringMissing);
  EXPECT_EQ(out.value[0], 1);
  mapping.inPrepare = true;
  EXPECT_EQ(mapping.Prepare(), kQsaStringMissing);
}

// The profile under construction and the inversion of the device data.
TEST(CiecamMapColor, ProfileTransformAndDeviceValuesOfAColour) {
  ChartMapping chart({});
  TCIECAMGamutMapping& m = chart.mapping;
  QsaColorRec jab{};
  double device[3] = {};
  EXPECT_TRUE(m.NeedsProfileTransform());
  EXPECT_EQ(m.TransformThroughProfile(LabColour(50, 0, 0), &jab), kQsaBadArgument);
  EXPECT_EQ(m.SetProfileTransform(nullptr), kQsaBadArgument);
  EXPECT_FALSE(m.HasProfileTransform());
  TCIECAMGamutMapping unprepared;
  EXPECT_EQ(unprepared.FindDeviceValues(LabColour(50, 0, 0), device), kQsaBadArgument);

  QsaColorWorld* world = QsaICCNewColorWorld();
  QsaProfileLocation location{};
  std::snprintf(location.path, sizeof location.path, "%s", kSrgb);
  ASSERT_EQ(QsaICCInitColorWorldFromLocations(world, kQsaSigRGB, kQsaSigLab, 1, &location, nullptr), kQsaOk);
  ASSERT_EQ(m.SetProfileTransform(world), kQsaOk);
  EXPECT_TRUE(m.HasProfileTransform());
  QsaColorRec red{}, expected = LabColour(54.3, 80.8, 69.9);  // the profile's red on the D50 connection space
  red.space = kQsaSigRGB;
  red.value[0] = 255;
  ASSERT_EQ(m.TransformThroughProfile(red, &jab), kQsaOk);
  ASSERT_EQ(expected.ConvertTo(kQsaSigJab), kQsaOk);
  EXPECT_EQ(jab.space, kQsaSigJab);
  EXPECT_LT(LabDistance(jab.value, expected.value), 1.5);
  QsaICCDisposeColorWorld(world);

  // A measured colour gives back the device values it was printed with.
  for (int i : {0, 700, 1500}) {
    QsaColorRec patch{};
    double expectedDevice[kQsaColorValues];
    ASSERT_EQ(QsaMeasDataGetPatchColor(m.WorkingSet(), i, &patch), kQsaOk);
    ASSERT_EQ(QsaMeasDataGetPatch(chart.device.get(), i, expectedDevice), kQsaOk);
    ASSERT_EQ(m.FindDeviceValues(patch, device), kQsaOk);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(device[k], expectedDevice[k], 1e-6) << i;
  }
}

}  // namespace
