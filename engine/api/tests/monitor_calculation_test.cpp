// A monitor profile calculated from a synthetic display: the controller's
// errors, the assembled header and private tags, the monitor tags.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "colorlib/icc/tag_text.h"
#include "colorlib/icc/tag_values.h"
#include "colorlib/spaces/spectral.h"
#include "engine/api/calculation.h"
#include "engine/api/data_adaptation.h"
#include "engine/api/gamut_registry.h"
#include "engine/api/profile_assembly.h"
#include "engine/api/tests/owned_handle.h"
#include "engine/api/tests/synthetic_display.h"
#include "engine/api/tsm_session.h"
#include "engine/api/viewing_conditions.h"
#include "framework/core/property_tree.h"
#include "framework/platform/gamma_ramps.h"
#include "framework/platform/tests/temp_names.h"

namespace {

// A monitor handle with the synthetic display read in.
Handle MonitorWithData(double whiteScale = 1.0, int measurements = -1) {
  // The two files must pair up row by row. The default count of -1 gives data that calculates,
  // while a count such as 124 leaves the measurement file one reading short of the 125 device
  // patches, which the refusal test uses.
  const std::string device = temp_names::UniqueTempPath("monitor_rgb.txt");
  const std::string measured = temp_names::UniqueTempPath("monitor_xyz.txt");
  WriteSyntheticDisplayFiles(SyntheticDisplayPatches(whiteScale), device, measured, measurements);
  Handle handle(TSMInit(kTsmMonitor));
  // EXPECT is used because gtest's ASSERT macros return without a value, which does not compile in
  // a function returning a Handle. A failed read is therefore recorded and the handle still goes
  // back to the caller.
  EXPECT_EQ(TSMReadReferenceData(handle.get(), device.c_str()), kQsaOk);
  EXPECT_EQ(TSMReadMeasurementData(handle.get(), measured.c_str()), kQsaOk);
  return handle;
}

// Packs four characters with the first in the top byte, so "mntr" becomes 0x6D6E7472. The uint8_t
// casts keep a character above 0x7F from sign-extending into the other bytes. The string needs
// four characters, so a short signature carries its trailing space, as in "mAB ".
uint32_t Sig(const char* s) {
  return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 | uint8_t(s[3]);
}

// Presence is taken from the out flag; the returned index is dropped here.
bool HasTag(QsaProfileRec* profile, const char* signature) {
  int found = 0;
  QsaICCFindTag(profile, Sig(signature), &found);
  return found != 0;
}

// The status is dropped. Because type starts at 0, a lookup that fails without writing it gives 0,
// which equals no printable signature, and the caller's comparison then fails.
uint32_t TagType(QsaProfileRec* profile, const char* signature) {
  uint32_t type = 0;
  QsaICCGetTagType(profile, Sig(signature), &type);
  return type;
}

// A video card whose ramp is the identity.
class IdentityRamps : public QsaGammaRamps {
 public:
  QsaStatus Read(int, uint16_t* ramp) override {
    // The ramp is three runs of 256 entries, one channel after another. The factor 257 spreads
    // 0..255 exactly over 0..65535, since 255 * 257 = 65535.
    for (int c = 0; c < 3; ++c)
      for (int i = 0; i < 256; ++i) ramp[c * 256 + i] = static_cast<uint16_t>(i * 257);
    return kQsaOk;
  }
  // Reports success but drops the ramp, so a later Read still gives the identity.
  QsaStatus Write(int, const uint16_t*) override { return kQsaOk; }
};

// Puts a known video card ramp under each test, so that the vcgt tag and the calculation do not
// depend on the machine's real card. The earlier ramps object is put back afterwards, which keeps
// the process-wide setting from leaking into other tests.
class MonitorCalculation : public ::testing::Test {
 protected:
  // Runs once before the suite's first test. The mapped-table test depends on it, because the
  // calculation looks its gamut mapping up by name and fails with kQsaNoCxfComponent for an
  // unknown one.
  static void SetUpTestSuite() { TsmRegisterGamutMappings(); }
  void SetUp() override { previous_ = QsaInstallGammaRamps(&ramps_); }
  void TearDown() override { QsaInstallGammaRamps(previous_); }
  // The installed pointer refers to this member. TearDown runs before the fixture is destroyed, so
  // the pointer is withdrawn while the object still exists.
  IdentityRamps ramps_;
  QsaGammaRamps* previous_ = nullptr;
};

// A progress callback whose nonzero answer asks the calculation to stop; the caller then sees
// kQsaCancelled.
int16_t CancelAtOnce(void*, float) { return 1; }

TEST_F(MonitorCalculation, RefusesMissingMismatchedAndOffNeutralData) {
  EXPECT_EQ(TSMCalcProfile(nullptr, "x", nullptr, nullptr), kQsaBadArgument);
  Handle empty(TSMInit(kTsmMonitor));
  EXPECT_EQ(TSMCalcProfile(empty.get(), "x", nullptr, nullptr), kQsaNoCalculationData);
  // The temporary handle lives until the end of the full expression, so the raw pointer from get()
  // stays valid throughout the call.
  EXPECT_EQ(TSMCalcProfile(MonitorWithData(1.0, 124).get(), "x", nullptr, nullptr), kQsaPatchCountsDiffer);
  EXPECT_EQ(TSMCalcProfile(MonitorWithData(300.0).get(), "x", nullptr, nullptr), kQsaWhiteFarFromNeutral);
  Handle cancelled = MonitorWithData();
  EXPECT_EQ(TSMCalcProfile(cancelled.get(), "x", CancelAtOnce, nullptr), kQsaCancelled);
}

// Both setters accept their own count, 23 and 24, although the two disagree. The mismatch comes to
// light in TSMCalcProfile, so a caller has to check the result of the calculation as well as those
// of the setters.
TEST_F(MonitorCalculation, PatchCountsOfColourAndDeviceDataMustAgree) {
  Handle handle = MonitorWithData();
  std::vector<double> rgb(23 * 3, 128.0), xyz(24 * 3, 20.0);
  ASSERT_EQ(TSMSetReferenceData(handle.get(), kQsaSigRGB, 23, rgb.data()), kQsaOk);
  ASSERT_EQ(TSMSetMeasurementData(handle.get(), kQsaSigXYZ, 24, xyz.data()), kQsaOk);
  EXPECT_EQ(TSMCalcProfile(handle.get(), "x", nullptr, nullptr), kQsaPatchCountsDiffer);
}

TEST_F(MonitorCalculation, SizeZeroIsAMatrixProfileInXYZ) {
  // No profile size is set, so this also fixes the default: matrix and curves without tables.
  Handle handle = MonitorWithData();
  ASSERT_EQ(TSMCalcProfile(handle.get(), "Display", nullptr, nullptr), kQsaOk);
  QsaProfileRec* profile = handle->session->profile;
  EXPECT_EQ(profile->header.pcs, uint32_t(kQsaSigXYZ));
  EXPECT_EQ(profile->header.colorSpace, uint32_t(kQsaSigRGB));
  EXPECT_EQ(profile->header.deviceClass, QsaFourCC("mntr"));
  for (const char* tag : {"rXYZ", "gXYZ", "bXYZ", "rTRC", "gTRC", "bTRC", "wtpt", "lumi", "vcgt", "cprt", "desc",
                          "chad", "DevD", "CIED", "Pmtr"})
    EXPECT_TRUE(HasTag(profile, tag)) << tag;
  for (const char* tag : {"A2B0", "B2A0", "A2B1"}) EXPECT_FALSE(HasTag(profile, tag)) << tag;
  // A curve tag has 12 bytes before its entries (type, reserved, count), followed by 511 entries
  // of 16 bits, 1034 bytes in total. The odd count puts entry 255 exactly at half drive.
  EXPECT_EQ(QsaICCGetTagSize(profile, QsaFourCC("rTRC")), 12u + 2 * 511);
  // At full drive on the three channels a matrix profile adds its colorants, so their sum has to
  // be the D50 white of the connection space, here on the 0..100 scale.
  double sum[3] = {}, xyz[3];
  for (const char* tag : {"rXYZ", "gXYZ", "bXYZ"}) {
    ASSERT_EQ(QsaICCGetXYZTag(profile, Sig(tag), &xyz[0], &xyz[1], &xyz[2]), kQsaOk);
    for (int c = 0; c < 3; ++c) sum[c] += xyz[c];
  }
  EXPECT_NEAR(sum[0], 96.42, 0.01);
  EXPECT_NEAR(sum[1], 100, 0.01);
  EXPECT_NEAR(sum[2], 82.49, 0.01);
  ASSERT_EQ(QsaICCGetXYZTag(profile, QsaFourCC("lumi"), &xyz[0], &xyz[1], &xyz[2]), kQsaOk);
  EXPECT_NEAR(xyz[1], 200 * 100, 1);  // 200 cd/m2 stored, read back on the 0..100 scale
}

TEST_F(MonitorCalculation, SizeTwoAddsLinkedTablesOfTheVersionsForm) {
  // Version 2 profiles hold tables as 'mft2' in both directions, while version 4 uses separate
  // types for device to PCS and PCS to device. The fourth character of "mAB " and "mBA " is a
  // space and belongs to the signature.
  struct Case {
    const char* version;
    const char* forward;
    const char* inverse;
  } cases[] = {{"2.4", "mft2", "mft2"}, {"4.2", "mAB ", "mBA "}};
  for (const Case& c : cases) {
    Handle handle = MonitorWithData();
    ASSERT_EQ(TSMSetProfileSize(handle.get(), 2), kQsaOk);
    ASSERT_EQ(TSMSetOption(handle.get(), "ICCProfileVersion", c.version), kQsaOk);
    ASSERT_EQ(TSMCalcProfile(handle.get(), "Display", nullptr, nullptr), kQsaOk);
    QsaProfileRec* profile = handle->session->profile;
    EXPECT_EQ(profile->header.pcs, uint32_t(kQsaSigXYZ));
    for (const char* tag : {"A2B0", "A2B1", "A2B2"}) EXPECT_EQ(TagType(profile, tag), Sig(c.forward)) << tag;
    for (const char* tag : {"B2A0", "B2A1", "B2A2"}) EXPECT_EQ(TagType(profile, tag), Sig(c.inverse)) << tag;
    for (const char* tag : {"rXYZ", "rTRC", "wtpt", "lumi"}) EXPECT_TRUE(HasTag(profile, tag)) << tag;
    // These are positions in the profile's tag table, needed to compare where the tags' data lie.
    int a2b0 = 0, a2b2 = 0, b2a0 = 0, b2a1 = 0, b2a2 = 0, found = 0;
    a2b0 = QsaICCFindTag(profile, Sig("A2B0"), &found);
    a2b2 = QsaICCFindTag(profile, Sig("A2B2"), &found);
    b2a0 = QsaICCFindTag(profile, Sig("B2A0"), &found);
    b2a1 = QsaICCFindTag(profile, Sig("B2A1"), &found);
    b2a2 = QsaICCFindTag(profile, Sig("B2A2"), &found);
    // Equal offsets mean that two tag entries point at one block of data. Here A2B2 shares the
    // block of A2B0, and the three inverse tags share a single table.
    EXPECT_EQ(profile->tags[a2b2].offset, profile->tags[a2b0].offset);
    EXPECT_EQ(profile->tags[b2a1].offset, profile->tags[b2a0].offset);
    EXPECT_EQ(profile->tags[b2a2].offset, profile->tags[b2a0].offset);
    EXPECT_NE(QsaICCFindTag(profile, Sig("A2B1"), &found), a2b0);
    uint8_t grid[3] = {};
    // 'mft2' keeps the grid at byte 10, 'mAB '/'mBA ' in the CLUT's first byte.
    for (const char* tag : {"A2B0", "A2B1", "B2A0"}) {
      const auto* data = static_cast<const uint8_t*>(QsaICCGetTagData(profile, Sig(tag)));
      ASSERT_NE(data, nullptr);
      // In 'mft2' the grid byte follows type, reserved and the two channel counts: 4 + 4 + 1 + 1 =
      // 10.
      uint32_t clut = 10;
      // Both 'mAB ' and 'mBA ' keep the offset of their CLUT at byte 24, so testing the forward
      // type serves the inverse tag too. The four bytes are copied without swapping, so the test
      // relies on tag data in memory holding numbers in the host's byte order.
      if (c.forward[1] == 'A') std::memcpy(&clut, data + 24, 4);
      grid[0] = data[clut];
      EXPECT_EQ(grid[0], 25) << tag << " " << c.version;
    }
  }
}

// With ".MonitorLUTModel" at "0" the connection space changes from XYZ to Lab, and one forward and
// one inverse table serve the three intents. This differs from the unmapped tables above, where
// the sharing is checked for A2B2 but not for A2B1.
TEST_F(MonitorCalculation, MappedTablesAreLabTablesSharedByAllIntents) {
  Handle handle = MonitorWithData();
  ASSERT_EQ(TSMSetProfileSize(handle.get(), 1), kQsaOk);
  ASSERT_EQ(TSMSetOption(handle.get(), ".MonitorLUTModel", "0"), kQsaOk);
  ASSERT_EQ(TSMCalcProfile(handle.get(), "Display", nullptr, nullptr), kQsaOk);
  QsaProfileRec* profile = handle->session->profile;
  EXPECT_EQ(profile->header.pcs, uint32_t(kQsaSigLab));
  int found = 0;
  const int a2b0 = QsaICCFindTag(profile, Sig("A2B0"), &found), b2a0 = QsaICCFindTag(profile, Sig("B2A0"), &found);
  for (const char* tag : {"A2B1", "A2B2"})
    EXPECT_EQ(profile->tags[QsaICCFindTag(profile, Sig(tag), &found)].offset, profile->tags[a2b0].offset) << tag;
  for (const char* tag : {"B2A1", "B2A2"})
    EXPECT_EQ(profile->tags[QsaICCFindTag(profile, Sig(tag), &found)].offset, profile->tags[b2a0].offset) << tag;
  // Byte 10 is the grid size of an 'mft2' table. No version is set here, so the check also relies
  // on the default version writing that type. Size 1 gives 17 points per axis, against 25 for size
  // 2 in the test above.
  EXPECT_EQ(static_cast<const uint8_t*>(QsaICCGetTagData(profile, Sig("B2A0")))[10], 17);

  Handle unknown = MonitorWithData();
  ASSERT_EQ(TSMSetProfileSize(unknown.get(), 1), kQsaOk);
  ASSERT_EQ(TSMSetOption(unknown.get(), ".MonitorLUTModel", "0"), kQsaOk);
  // The option is stored without looking the name up; the unknown mapping is reported by the
  // calculation.
  ASSERT_EQ(TSMSetOption(unknown.get(), "GamutMappingMethod", "No such mapping"), kQsaOk);
  EXPECT_EQ(TSMCalcProfile(unknown.get(), "Display", nullptr, nullptr), kQsaNoCxfComponent);
}

// Switching off the inverse grid takes the forward tables away too, though size 2 was asked for.
// The profile falls back to its matrix and curves, so it remains usable in both directions.
TEST_F(MonitorCalculation, GridSizeZeroForTheInverseSuppressesAllTables) {
  Handle handle = MonitorWithData();
  ASSERT_EQ(TSMSetProfileSize(handle.get(), 2), kQsaOk);
  ASSERT_EQ(TSMSetOption(handle.get(), "GridSizeB2A0", "0"), kQsaOk);
  ASSERT_EQ(TSMCalcProfile(handle.get(), "Display", nullptr, nullptr), kQsaOk);
  for (const char* tag : {"A2B0", "A2B1", "A2B2", "B2A0", "B2A1", "B2A2"})
    EXPECT_FALSE(HasTag(handle->session->profile, tag)) << tag;
  EXPECT_TRUE(HasTag(handle->session->profile, "rTRC"));
}

TEST_F(MonitorCalculation, OptionsShapeTheTags) {
  // The second row shows that the white point's name is case-sensitive: "d65" is not taken as D65,
  // and the tag keeps the D50 X of 96.42. "Media" stores the measured white unscaled, so X is
  // 0.9505 * 200 = 190.1 and not a value relative to Y = 100.
  struct Case {
    const char* key;
    const char* value;
    const char* absent;   // a tag the option leaves out
    double whiteX;        // expected wtpt X
  } cases[] = {{"MonitorWhitePoint", "D65", "", 95.04},
               {"MonitorWhitePoint", "d65", "", 96.42},
               {"MonitorWhitePoint", "Media", "", 0.9505 * 200},  // the measured white as it stands
               {".AddvcgtTag", "0", "vcgt", 96.42},
               {"SaveData2Profile", "0", "DevD", 96.42}};
  for (const Case& c : cases) {
    Handle handle = MonitorWithData();
    ASSERT_EQ(TSMSetOption(handle.get(), c.key, c.value), kQsaOk);
    ASSERT_EQ(TSMCalcProfile(handle.get(), "Display", nullptr, nullptr), kQsaOk) << c.key;
    QsaProfileRec* profile = handle->session->profile;
    double x, y, z;
    ASSERT_EQ(QsaICCGetXYZTag(profile, QsaFourCC("wtpt"), &x, &y, &z), kQsaOk);
    EXPECT_NEAR(x, c.whiteX, 0.01) << c.key << " " << c.value;
    if (c.absent[0]) {
      EXPECT_FALSE(HasTag(profile, c.absent)) << c.key;
    }
    // This one option governs three private tags together: DevD is checked through the table's
    // absent column, CIED and Pmtr here. The descriptive tags must survive it.
    if (std::strcmp(c.key, "SaveData2Profile") == 0) {
      for (const char* tag : {"CIED", "Pmtr"}) EXPECT_FALSE(HasTag(profile, tag));
      for (const char* tag : {"cprt", "desc", "chad"}) EXPECT_TRUE(HasTag(profile, tag));
    }
  }
}

TEST_F(MonitorCalculation, SpectralMeasurementsMakeAProfileWithTheirObserver) {
  // An additive display of three box-shaped primaries measured as spectra.
  const auto patches = SyntheticDisplayPatches();
  std::vector<double> rgb, spectra;
  for (const SyntheticPatch& p : patches) {
    rgb.insert(rgb.end(), p.rgb, p.rgb + 3);
    for (int band = 0; band < kTsmSpectrumBands; ++band) {
      // The bands are split without overlap: 0 to 11 follow blue, 12 to 20 green, and the rest
      // red. Equal drive on the three channels therefore gives a flat spectrum.
      const int channel = band < 12 ? 2 : band < 21 ? 1 : 0;
      // Each band runs from 0.02 at zero drive to 0.97 at full drive, so black still emits a
      // little light.
      spectra.push_back(0.02 + 0.95 * std::pow(p.rgb[channel] / 255, 2.2));
    }
  }
  double red[2][10] = {};
  // The first run leaves the observer at its default and the second asks for ten degrees.
  // Everything else is the same, so a shift of the red primary between the runs comes from the
  // observer.
  for (int run = 0; run < 2; ++run) {
    Handle handle(TSMInit(kTsmMonitor));
    const int count = static_cast<int>(patches.size());
    ASSERT_EQ(TSMSetReferenceData(handle.get(), kQsaSigRGB, count, rgb.data()), kQsaOk);
    ASSERT_EQ(TSMSetMeasurementData(handle.get(), kQsaSigSpectrum, count, spectra.data()), kQsaOk);
    if (run == 1) {
      // The keyword goes on the spectral data after they are set and before the calculation, which
      // is when the spectra are turned into colours.
      ASSERT_EQ(QsaMeasDataSetKeyword(handle->spectralView, "OBSERVER_ANGLE", "10"), kQsaOk);
    }
    ASSERT_EQ(TSMCalcProfile(handle.get(), "Spectral display", nullptr, nullptr), kQsaOk);
    // The white is the flat spectrum: neutral once adapted to D50 and made relative.
    double white[10] = {};
    ASSERT_EQ(QsaMeasDataGetCornerPatch(handle->session->colorimetricSet, kQsaCornerWhite, white), kQsaOk);
    EXPECT_NEAR(white[1], 0, 0.05);
    EXPECT_NEAR(white[2], 0, 0.05);
    EXPECT_TRUE(HasTag(handle->session->profile, "CIED"));
    ASSERT_EQ(QsaMeasDataGetCornerPatch(handle->session->colorimetricSet, kQsaCornerRed, red[run]), kQsaOk);
  }
  // The observers see the red primary differently.
  EXPECT_GT(std::abs(red[0][1] - red[1][1]) + std::abs(red[0][2] - red[1][2]), 1.0);
}

// A monitor handle given the patches as its device values and readings.
Handle MonitorOfPatches(const std::vector<SyntheticPatch>& patches) {
  // The setters take one flat array with three numbers per patch, and both arrays are filled in
  // the same loop so that row n of one belongs to row n of the other.
  std::vector<double> rgb, xyz;
  for (const SyntheticPatch& p : patches) {
    rgb.insert(rgb.end(), p.rgb, p.rgb + 3);
    xyz.insert(xyz.end(), p.xyz, p.xyz + 3);
  }
  Handle handle(TSMInit(kTsmMonitor));
  const int count = static_cast<int>(patches.size());
  EXPECT_EQ(TSMSetReferenceData(handle.get(), kQsaSigRGB, count, rgb.data()), kQsaOk);
  EXPECT_EQ(TSMSetMeasurementData(handle.get(), kQsaSigXYZ, count, xyz.data()), kQsaOk);
  return handle;
}

// A monitor handle given the synthetic display with a black of flare
// (XYZ of a D65 grey of flareY cd/m2 added to every patch).
Handle MonitorWithFlare(double flareY) {
  // The flare is added as light, so it lifts black and white by the same amount: with flareY = 1
  // the white goes from 200 to 201 cd/m2 and the black from 0 to 1.
  auto patches = SyntheticDisplayPatches();
  const double d65[3] = {0.9505, 1, 1.089};
  for (SyntheticPatch& p : patches)
    for (int c = 0; c < 3; ++c) p.xyz[c] += flareY * d65[c];
  return MonitorOfPatches(patches);
}

// A chart that reads the white three times, each reading scattered
// differently (200, 206 and 212 cd/m2, the last one bluer): the profile
// rests on their mean, in luminance and in the white it adapts from.
TEST_F(MonitorCalculation, RepeatedWhiteReadingsGiveTheirMean) {
  auto patches = SyntheticDisplayPatches();
  const auto white = std::find_if(patches.begin(), patches.end(), [](const SyntheticPatch& p) {
    return p.rgb[0] == 255 && p.rgb[1] == 255 && p.rgb[2] == 255;
  });
  ASSERT_NE(white, patches.end());
  // The copies and the mean are taken before the push_back calls below, because growing the vector
  // may invalidate the iterator.
  SyntheticPatch brighter = *white, bluer = *white;
  for (int c = 0; c < 3; ++c) {
    brighter.xyz[c] *= 1.03;
    bluer.xyz[c] *= 1.06;
  }
  // On top of the factor 1.06, Z grows by another 1.05, to 1.113 times the first reading. This
  // changes the colour of the mean white as well as its luminance, so a profile resting on a
  // single reading fails one of the two checks.
  bluer.xyz[2] *= 1.05;
  double mean[3];
  for (int c = 0; c < 3; ++c) mean[c] = (white->xyz[c] + brighter.xyz[c] + bluer.xyz[c]) / 3;
  patches.push_back(brighter);
  patches.push_back(bluer);
  Handle handle = MonitorOfPatches(patches);
  ASSERT_EQ(TSMCalcProfile(handle.get(), "Display", nullptr, nullptr), kQsaOk);
  double xyz[3];
  ASSERT_EQ(QsaICCGetXYZTag(handle->session->profile, QsaFourCC("lumi"), &xyz[0], &xyz[1], &xyz[2]), kQsaOk);
  EXPECT_NEAR(xyz[1], mean[1] * 100, 1);  // 206 cd/m2, on the 0..100 scale
  // A copy is converted, which leaves the session's own record untouched.
  QsaColorRec adapted = handle->session->mediaWhiteXYZ;
  ASSERT_EQ(adapted.ConvertTo(kQsaSigXYZ), kQsaOk);
  // Dividing by Y takes the luminance out and compares the white's colour alone. The mean's Z/Y is
  // (1 + 1.03 + 1.113) / 3.09, about 1.017 times that of the first reading, far outside the
  // tolerance.
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(adapted.value[c] / adapted.value[1], mean[c] / mean[1], 1e-4) << c;
}

TEST_F(MonitorCalculation, BlackCompensationTakesTheBlackToZero) {
  for (const char* choice : {"0", "1"}) {
    Handle handle = MonitorWithFlare(1.0);
    ASSERT_EQ(TSMSetOption(handle.get(), "BlackCompensation", choice), kQsaOk);
    ASSERT_EQ(TSMCalcProfile(handle.get(), "Display", nullptr, nullptr), kQsaOk);
    double white[10] = {}, black[10] = {};
    ASSERT_EQ(QsaMeasDataGetCornerPatch(handle->session->colorimetricSet, kQsaCornerWhite, white), kQsaOk);
    ASSERT_EQ(QsaMeasDataGetCornerPatch(handle->session->colorimetricSet, kQsaCornerBlack, black), kQsaOk);
    // The white is the D50 white either way (not scaled twice).
    EXPECT_NEAR(white[0], 100, 0.01) << choice;
    EXPECT_NEAR(white[1], 0, 0.01) << choice;
    EXPECT_NEAR(white[2], 0, 0.01) << choice;
    // The flare of 1 on a white of 201 is a relative Y of 0.00498. That lies on the straight part
    // of the L* curve, so L* = 903.3 * 0.00498, about 4.5.
    const double blackL = choice[0] == '1' ? 0.0 : 4.5;  // L* of 0.5 % of the white without
    EXPECT_NEAR(black[0], blackL, 0.1) << choice;
  }
}

// The option is accepted on a monitor handle and must then have no effect: the calculation has to
// succeed without a separation.
TEST_F(MonitorCalculation, BlackBalanceLeavesRgbDataAlone) {
  Handle handle = MonitorWithData();
  ASSERT_EQ(TSMSetOption(handle.get(), "BalanceBlackPoint", "1"), kQsaOk);
  // A monitor has no separation: a balance would answer 20003 for it.
  ASSERT_EQ(handle->separation, nullptr);
  EXPECT_EQ(TSMCalcProfile(handle.get(), "Display", nullptr, nullptr), kQsaOk);
}

TEST_F(MonitorCalculation, NamedViewingLightOtherThanD50AdaptsTheColours) {
  double plain[9];
  {
    Handle handle = MonitorWithData();
    ASSERT_EQ(TSMCalcProfile(handle.get(), "Display", nullptr, nullptr), kQsaOk);
    // The matrix is copied out because the handle, and the session with it, is released at the end
    // of this block.
    std::copy(handle->session->adaptationMatrix, handle->session->adaptationMatrix + 9, plain);
  }
  // The matrix of an adaptation from the D65 light's white to D50.
  double ones[kTsmSpectrumBands], white[3], d65Matrix[9];
  // A flat spectrum of ones under a light gives the XYZ of the light itself, which is the white to
  // adapt from.
  std::fill(ones, ones + kTsmSpectrumBands, 1.0);
  ASSERT_EQ(QsaSpectrumToXYZ(ones, TsmStandardViewingCondition(1).spectrum.value, nullptr, white, nullptr), kQsaOk);
  // The adaptation needs a data set to work on, but the test wants just the matrix it writes out;
  // one patch is enough.
  QsaMeasData* one = QsaMeasDataNew(kQsaSigXYZ, 1, 0);
  ASSERT_EQ(TsmAdaptDataSet(one, white, nullptr, d65Matrix, 1.0), kQsaOk);
  QsaMeasDataFree(one);
  struct Case {
    int16_t standard;
    // Condition 0 must give the same matrix as setting no condition. Condition 1 must give the
    // matrix built from the light's white alone, with no part played by the display's measured
    // white.
    const double* matrix;
  } cases[] = {{0, plain}, {1, d65Matrix}};  // "D50" leaves the colours as they are
  for (const Case& c : cases) {
    Handle handle = MonitorWithData();
    ASSERT_EQ(TSMSetViewingConditionStandard(handle.get(), c.standard), kQsaOk);
    ASSERT_EQ(TSMCalcProfile(handle.get(), "Display", nullptr, nullptr), kQsaOk);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(handle->session->adaptationMatrix[i], c.matrix[i], 1e-9) << c.standard;
  }
}

TEST_F(MonitorCalculation, PerceptualModeOutsideTheKindsFails) {
  Handle handle = MonitorWithData();
  // The setter takes 3 without complaint, and the calculation refuses it. The session must
  // nevertheless hold a transformation afterwards.
  ASSERT_EQ(TSMSetPerceptualMode(handle.get(), 3), kQsaOk);
  EXPECT_EQ(TSMCalcProfile(handle.get(), "Display", nullptr, nullptr), kQsaBadArgument);
  ASSERT_NE(handle->session->perceptualTransformation, nullptr);  // the identity stands in
}

TEST(SpectralObserver, TenDegreesOnlyForAnAngleOfTen) {
  QsaMeasData* set = QsaMeasDataNew(kQsaSigLab, 1, 0);
  EXPECT_EQ(TsmSpectralObserver(set), &QsaObserver2Deg);
  // The keyword is compared as text: "10.0" means the same number as "10" but selects the
  // two-degree table. The cases reuse one set, so the second also shows that a later keyword
  // replaces an earlier one. A set without the keyword, or no set, gives two degrees.
  struct Case {
    const char* angle;
    const QsaObserverTable* observer;
  } cases[] = {{"10", &QsaObserver10Deg}, {"2", &QsaObserver2Deg}, {"10.0", &QsaObserver2Deg}};
  for (const Case& c : cases) {
    ASSERT_EQ(QsaMeasDataSetKeyword(set, "OBSERVER_ANGLE", c.angle), kQsaOk);
    EXPECT_EQ(TsmSpectralObserver(set), c.observer) << c.angle;
  }
  EXPECT_EQ(TsmSpectralObserver(nullptr), &QsaObserver2Deg);
  QsaMeasDataFree(set);
}

TEST_F(MonitorCalculation, GammaModelOneWritesOneGammaPerChannel) {
  Handle handle = MonitorWithData();
  ASSERT_EQ(TSMSetOption(handle.get(), "MonitorGammaModel", "1"), kQsaOk);
  ASSERT_EQ(TSMCalcProfile(handle.get(), "Display", nullptr, nullptr), kQsaOk);
  for (const char* tag : {"rTRC", "gTRC", "bTRC"}) {
    QsaProfileRec* profile = handle->session->profile;
    // Fourteen bytes are the 12 before the entries plus a single 16-bit entry, which ICC reads as
    // a gamma in 256ths: 2.2 * 256 is about 563.
    ASSERT_EQ(QsaICCGetTagSize(profile, Sig(tag)), 14u) << tag;
    const auto* data = static_cast<const uint8_t*>(QsaICCGetTagData(profile, Sig(tag)));
    uint16_t gamma = 0;
    std::memcpy(&gamma, data + 12, 2);
    EXPECT_NEAR(gamma / 256.0, 2.2, 0.02) << tag;  // the synthetic display's gamma as u8Fixed8
  }
}

// A black that shows is where the gamma curves start: the colorants
// weighted by the curves' first entries give the measured black, and above
// it each curve keeps the display's gamma.
TEST_F(MonitorCalculation, GammaCurvesStartAtTheShareOfAVisibleBlack) {
  Handle handle = MonitorWithFlare(1.0);
  ASSERT_EQ(TSMSetOption(handle.get(), "MonitorGammaModel", "1"), kQsaOk);
  ASSERT_EQ(TSMCalcProfile(handle.get(), "Display", nullptr, nullptr), kQsaOk);
  QsaProfileRec* profile = handle->session->profile;
  double blackY = 0;
  const char* curves[3] = {"rTRC", "gTRC", "bTRC"};
  const char* colorants[3] = {"rXYZ", "gXYZ", "bXYZ"};
  for (int c = 0; c < 3; ++c) {
    // The same option that writes a single number for a display with a zero black must write a
    // full curve here, since one exponent cannot start above zero.
    const int n = int(QsaICCGetTagSize(profile, Sig(curves[c])) - 12) / 2;
    ASSERT_EQ(n, 511) << curves[c];
    const auto* data = static_cast<const uint8_t*>(QsaICCGetTagData(profile, Sig(curves[c])));
    uint16_t first = 0, middle = 0;
    std::memcpy(&first, data + 12, 2);
    // Entry n / 2 = 255 of 0..510 stands at exactly half drive, so no interpolation is needed to
    // compare it with 0.5 raised to the gamma.
    std::memcpy(&middle, data + 12 + 2 * (n / 2), 2);
    const double start = first / 65535.0;
    EXPECT_GT(start, 0.001) << curves[c];
    // Taking the start off and rescaling what remains to 0..1 recovers the plain power, 0.5 ^ 2.2
    // = 0.218.
    EXPECT_NEAR((middle / 65535.0 - start) / (1 - start), std::pow(0.5, 2.2), 0.003) << curves[c];
    double x = 0, y = 0, z = 0;
    ASSERT_EQ(QsaICCGetXYZTag(profile, Sig(colorants[c]), &x, &y, &z), kQsaOk);
    // The colorants' Y add up to 100, so weighting them by the curves' first entries gives the Y
    // the profile assigns to black, here 100 * 1 / 201, about 0.5.
    blackY += y * start;
  }
  EXPECT_NEAR(blackY, 0.5, 0.03);  // 1 cd/m2 of a white of 200, on the 0..100 scale
}

TEST_F(MonitorCalculation, VersionChoosesTheCopyrightType) {
  struct Case {
    const char* version;
    // The major version fills the top byte and the minor the high half of the next, so "4.2"
    // becomes 0x04200000.
    uint32_t word;
    const char* type;
  } cases[] = {{"4.2", 0x04200000u, "mluc"}, {"2.4", 0x02400000u, "text"}};
  for (const Case& c : cases) {
    Handle handle = MonitorWithData();
    ASSERT_EQ(TSMSetOption(handle.get(), "ICCProfileVersion", c.version), kQsaOk);
    ASSERT_EQ(TSMCalcProfile(handle.get(), "Display", nullptr, nullptr), kQsaOk);
    EXPECT_EQ(handle->session->profile->header.version, c.word);
    EXPECT_EQ(TagType(handle->session->profile, "cprt"), Sig(c.type)) << c.version;
  }
}

// A text tag carries the settings the profile was made with, so both the option set here and the
// viewing condition must show up in it by name.
TEST_F(MonitorCalculation, ParametersKeepTheOptionsAndTheViewingCondition) {
  Handle handle = MonitorWithData();
  ASSERT_EQ(TSMSetOption(handle.get(), "MonitorID", "0"), kQsaOk);
  ASSERT_EQ(TSMSetViewingConditionStandard(handle.get(), 1), kQsaOk);
  ASSERT_EQ(TSMCalcProfile(handle.get(), "Display", nullptr, nullptr), kQsaOk);
  char text[8192] = {};
  ASSERT_EQ(QsaICCGetTextTag(handle->session->profile, QsaFourCC("Pmtr"), text, sizeof text), kQsaOk);
  EXPECT_NE(std::strstr(text, "ProfilerType"), nullptr);
  EXPECT_NE(std::strstr(text, "MonitorID"), nullptr);
  EXPECT_NE(std::strstr(text, "ViewingCondition"), nullptr);
  char devd[64] = {};
  ASSERT_EQ(QsaICCGetTextTag(handle->session->profile, QsaFourCC("DevD"), devd, sizeof devd), kQsaOk);
  // One of three signs of a text data file is enough: a CGATS heading at the start, the letters
  // RGB, or a CR LF line end.
  EXPECT_EQ(std::strncmp(devd, "CGATS", 5) == 0 || std::strstr(devd, "RGB") || std::strstr(devd, "\r\n"), true);
}

// The last argument picks the form: false writes the shortest numbers with a space after the
// comma, true writes four decimals and no space. Both close with "];". An empty array is refused.
TEST(NumberArrayText, LongAndShortForms) {
  QsaPropertyTree* tree = QsaNewPropertyTree();
  const double values[2] = {1, 0.5};
  ASSERT_EQ(QsaWriteDoubleArrayProperty(tree, "a", values, 2, false), kQsaOk);
  ASSERT_EQ(QsaWriteDoubleArrayProperty(tree, "b", values, 2, true), kQsaOk);
  EXPECT_STREQ(QsaGetStringProperty(tree, "a", ""), "[1, 0.5];");
  EXPECT_STREQ(QsaGetStringProperty(tree, "b", ""), "[1.0000,0.5000];");
  EXPECT_EQ(QsaWriteDoubleArrayProperty(tree, "c", values, 0, false), kQsaBadArgument);
  QsaDisposePropertyTree(tree, true);
}

TEST(TagLink, SharesTheDataAndReplacesAnEarlierLink) {
  QsaProfileRec* profile = nullptr;
  ASSERT_EQ(QsaICCNewProfile(&profile, nullptr), kQsaOk);
  // Linking goes by signature and leaves the contents alone, so an XYZ value under A2B0 serves as
  // well as a real table and is easy to read back.
  ASSERT_EQ(QsaICCSetXYZTag(profile, QsaFourCC("A2B0"), 1, 2, 3), kQsaOk);
  EXPECT_EQ(TsmLinkTag(profile, QsaFourCC("A2B0"), QsaFourCC("A2B1")), kQsaOk);
  EXPECT_EQ(TsmLinkTag(profile, QsaFourCC("A2B0"), QsaFourCC("A2B1")), kQsaOk);
  // Two entries, not three: the second call replaced the first link instead of adding another tag
  // with the same signature.
  EXPECT_EQ(profile->tagCount, 2u);
  double x, y, z;
  ASSERT_EQ(QsaICCGetXYZTag(profile, QsaFourCC("A2B1"), &x, &y, &z), kQsaOk);
  EXPECT_NEAR(y, 2, 1e-3);
  // The source tag has to exist before it can be linked, so tables must be written first and
  // linked afterwards.
  EXPECT_EQ(TsmLinkTag(profile, QsaFourCC("B2A0"), QsaFourCC("B2A1")), kQsaTagMissing);
  EXPECT_EQ(TsmLinkTag(nullptr, QsaFourCC("A2B0"), QsaFourCC("A2B1")), kQsaNullRecord);
  QsaICCFreeProfile(profile);
}

}  // namespace
