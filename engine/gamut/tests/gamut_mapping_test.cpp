// The gamut-mapping interface and its common base.
#include <gtest/gtest.h>

#include "engine/gamut/ciecam_mapping.h"
#include "engine/gamut/gamut_mapping.h"
#include "engine/gamut/mapping_methods.h"

namespace {

// The base's protected state, seen from a test method.
class Probe : public TQsaGamutMapping {
 public:
  QsaStatus Prepare() override { return kQsaOk; }
  double GetMethodVersion() const override { return 1.0; }
  // Attaches the two sets through separate setters, so a test can also pass the same set twice or
  // leave both out. Ownership stays with the caller.
  void UseData(QsaMeasData* colors, QsaMeasData* device) {
    SetColorimetricData(colors);
    SetDeviceData(device);
  }
  const QsaColorRec* Computed() const { return computedPrimaries_; }
  const QsaColorRec* Reference() const { return referencePrimaries_; }
  bool DeviceHasPrimaries() const { return deviceHasPrimaries_ != 0; }
  bool ComputedValid() const { return computedPrimariesValid_ != 0; }
};

// Abstract base only: Release leaves it alone.
class Bare : public TGamutMapping {
 public:
  QsaStatus Prepare() override { return kQsaUnsupportedOperation; }
  double GetMethodVersion() const override { return 0; }
};

// The eight RGB corners (device) with Lab colours whose L tells them apart.
struct Corners {
  // Patch i of one set describes patch i of the other, so both need the same count and the same
  // order.
  QsaMeasData* device = QsaMeasDataNew(kQsaSigRGB, 8, 0);
  QsaMeasData* colors = QsaMeasDataNew(kQsaSigLab, 8, 0);
  Corners() {
    const double rgb[8][3] = {{0, 0, 0},   {255, 255, 255}, {255, 0, 0}, {0, 255, 0},
                              {0, 0, 255}, {0, 255, 255},   {255, 0, 255}, {255, 255, 0}};
    for (int i = 0; i < 8; ++i) {
      QsaMeasDataSetPatch(device, i, rgb[i]);
      // L is ten times the patch index, so a test can read the source patch back from a result:
      // patch 7 is Lab 70, 7, -7, and an L of 20 can only have come from patch 2.
      const double lab[3] = {10.0 * i, double(i), double(-i)};
      QsaMeasDataSetPatch(colors, i, lab);
    }
  }
  ~Corners() {
    QsaMeasDataFree(device);
    QsaMeasDataFree(colors);
  }
};

TEST(GamutMapping, ParametersReadAsNumbersWithDefaults) {
  Probe probe;
  // Before anything has been set, the caller's default comes back.
  EXPECT_EQ(probe.GetParameterDouble("MappingTolerance", 1.0), 1.0);
  struct Case {
    const char* text;
    double value;
  } cases[] = {{"0.5", 0.5}, {"0.5 and more words", 0.5}, {"words", 1.0}, {"", 1.0}, {"-3e2", -300}};
  // The number at the start of the text counts and what follows it is ignored. Text that does not
  // start with a number, the empty one included, gives the default 1.0 and not zero.
  for (const Case& c : cases) {
    ASSERT_EQ(probe.SetParameter("MappingTolerance", c.text), kQsaOk);
    EXPECT_EQ(probe.GetParameterDouble("MappingTolerance", 1.0), c.value) << c.text;
  }
  // Reading as text returns the last value stored, unparsed, which here is the final case of the
  // loop above. A name that was never set gives the default.
  EXPECT_STREQ(probe.GetParameter("MappingTolerance", "x"), "-3e2");
  EXPECT_STREQ(probe.GetParameter("Other", "x"), "x");
}

TEST(GamutMapping, TheBareInterfaceSupportsNothing) {
  Bare bare;
  QsaColorRec colour{};
  EXPECT_EQ(bare.SetColorimetricData(nullptr), kQsaUnsupportedOperation);
  EXPECT_EQ(bare.SetPrimaryData(nullptr, nullptr), kQsaUnsupportedOperation);
  EXPECT_EQ(bare.SetMediaBlackWhite(colour, colour), kQsaUnsupportedOperation);
  EXPECT_EQ(bare.SetParameter("a", "1"), kQsaUnsupportedOperation);
  EXPECT_EQ(bare.MapColor(colour, &colour, nullptr), kQsaUnsupportedOperation);
  EXPECT_EQ(bare.MapColorFull(colour, &colour, nullptr, nullptr, nullptr, nullptr), kQsaUnsupportedOperation);
  EXPECT_EQ(bare.UnmapColor(colour, &colour), kQsaUnsupportedOperation);
  EXPECT_EQ(bare.FindDeviceValues(colour, nullptr), kQsaUnsupportedOperation);
  // These two report success even on the bare interface, so their status cannot tell a caller
  // whether the mapping makes use of the value.
  EXPECT_EQ(bare.SetDeviceBlack(colour), kQsaOk);
  EXPECT_EQ(bare.ReservedB(), kQsaOk);
  // The base refused to store "a" above, so the lookup has nothing to find and hands back the
  // default.
  EXPECT_EQ(bare.GetParameterDouble("a", 2.5), 2.5);
  EXPECT_FALSE(bare.CanMapColors());
  EXPECT_EQ(bare.GetPrimaryColors(), nullptr);
  bare.Release();  // does nothing: the object lives on
  EXPECT_EQ(bare.GetMethodVersion(), 0);
}

TEST(GamutMapping, ComputesThePrimariesInTheirOrder) {
  Corners corners;
  Probe probe;
  probe.UseData(corners.colors, corners.device);
  ASSERT_EQ(probe.ComputePrimaries(kQsaSigLab, nullptr, nullptr, nullptr), kQsaOk);
  EXPECT_TRUE(probe.DeviceHasPrimaries());
  EXPECT_TRUE(probe.ComputedValid());
  // Red, yellow, green, cyan, blue, magenta are patches 2, 7, 3, 5, 4, 6.
  const int expected[6] = {2, 7, 3, 5, 4, 6};
  // The L values name the patches: entry 0 must read 20 (patch 2, red) and entry 1 must read 70
  // (patch 7, yellow).
  for (int i = 0; i < 6; ++i) EXPECT_EQ(probe.Computed()[i].value[0], 10.0 * expected[i]) << i;
}

TEST(GamutMapping, ComputePrimariesLeavesNonDeviceDataAlone) {
  Corners corners;
  Probe probe;
  // Lab colours stand in the place of device data. The call still returns kQsaOk, so the two flags
  // are what tells a caller that no primaries were found.
  probe.UseData(corners.colors, corners.colors);
  ASSERT_EQ(probe.ComputePrimaries(kQsaSigLab, nullptr, nullptr, nullptr), kQsaOk);
  EXPECT_FALSE(probe.DeviceHasPrimaries());
  EXPECT_FALSE(probe.ComputedValid());
  EXPECT_EQ(probe.Computed()[0].value[0], 0);
  // With no data attached at all the call is an error, unlike the case above, where the data is
  // present but has no device corners.
  Probe empty;
  EXPECT_EQ(empty.ComputePrimaries(kQsaSigLab, nullptr, nullptr, nullptr), kQsaBadArgument);
}

TEST(GamutMapping, PrimarySettersCheckTheirInput) {
  Corners corners;
  Probe probe;
  // The primaries come in the device's space: yellow is patch 7.
  ASSERT_EQ(probe.SetPrimaryData(corners.colors, corners.device), kQsaOk);
  QsaColorRec yellow{{70, 7, -7}, kQsaSigLab};
  // The expected value goes through the library's own conversion, so the test checks the choice of
  // patch and target space and not the RGB model itself.
  ASSERT_EQ(yellow.ConvertTo(kQsaSigRGB), kQsaOk);
  EXPECT_EQ(probe.Reference()[1].space, uint32_t(kQsaSigRGB));
  EXPECT_NEAR(probe.Reference()[1].value[0], yellow.value[0], 1e-9);
  QsaMeasData* five = QsaMeasDataNew(kQsaSigLab, 5, 0);
  QsaMeasData* seven = QsaMeasDataNew(kQsaSigLab, 7, 0);
  // A set must hold exactly six primaries; one too few and one too many are both refused.
  EXPECT_EQ(probe.SetPrimariesFromSet(five), kQsaBadArgument);
  EXPECT_EQ(probe.SetPrimariesFromSet(seven), kQsaBadArgument);
  // The refused calls must leave the primaries stored earlier untouched.
  EXPECT_NEAR(probe.Reference()[1].value[0], yellow.value[0], 1e-9);
  // Seven colours cannot be paired with eight device patches.
  EXPECT_EQ(probe.SetPrimaryData(seven, corners.device), kQsaBadArgument);
  EXPECT_EQ(probe.SetPrimaries(nullptr), kQsaBadArgument);
  const double x[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(probe.SetPrimariesXYZ(x, x, nullptr, kQsaSigXYZ), kQsaBadArgument);
  // The three arrays hold one coordinate each for six primaries, so entry 5 takes its third value
  // from x[5], which is 6.
  EXPECT_EQ(probe.SetPrimariesXYZ(x, x, x, kQsaSigXYZ), kQsaOk);
  EXPECT_EQ(probe.Reference()[5].value[2], 6);
  EXPECT_EQ(probe.Reference()[5].space, uint32_t(kQsaSigXYZ));
  QsaMeasDataFree(five);
  QsaMeasDataFree(seven);
}

TEST(GamutMapping, ConcreteMethodsNameTheirVersionAndReleaseThemselves) {
  // The object must come from new, because Release deletes it; it must not be touched after that
  // call.
  TGamutMapping* mapping = new TChromaPlusGamutMapping2();
  EXPECT_EQ(mapping->GetMethodVersion(), 6.0);
  EXPECT_EQ(mapping->Prepare(), kQsaBadArgument);  // no colorimetric data
  EXPECT_EQ(mapping->SetParameter("HueCorrection", "1.0"), kQsaOk);
  mapping->Release();  // frees it: a leak would show under the sanitizers
}

}  // namespace
