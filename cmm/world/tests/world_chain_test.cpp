// Building colour worlds: steps, spaces, intents, statuses, and what the
// build leaves of the caller's profiles.
#include <gtest/gtest.h>

#include <algorithm>

#include "cmm/world/tests/hand_profiles.h"
#include "cmm/world/word_scale.h"
#include "colorlib/icc/profile_file.h"
#include "colorlib/spaces/tristimulus.h"

namespace {

// A curve tag with a single entry holds a gamma in 8.8 fixed point: 0x0233 is 563, and 563 / 256
// is about 2.2.
TagBytes Gamma22() { return TagBytes().Curve({0x0233}); }

struct Display : HandProfile {
  Display() : HandProfile("mntr", "RGB ", "XYZ ") { AddMatrixTags(*this, Gamma22()); }
};

// A Lab abstract profile whose 'mAB ' tag holds no elements (colours pass).
struct PassingAbstract : HandProfile {
  PassingAbstract() : HandProfile("abst", "Lab ", "Lab ") {
    // After the two channel counts and the padding come five offsets (B curves, matrix, M curves,
    // CLUT, A curves). Zero marks an element as absent, so no stage is left to change the words.
    Tag("A2B0", TagBytes().Sig("mAB ").U8(3).U8(3).U16(0).U32(0).U32(0).U32(0).U32(0).U32(0));
  }
};

TEST(ColorWorldBuild, LabIntoDisplayGivesConversionAndMatrixSteps) {
  Display display;
  // A space of 0 leaves that end to the profile, so the chain ends in the display's own RGB.
  World w(kQsaSigLab, 0, {display.p});
  ASSERT_EQ(w.status, 0);
  ASSERT_EQ(w.w->stepCount, 2);
  EXPECT_EQ(w.w->steps[0].kind, kQsaStepPcsConversion);
  // Lab to Lab does no work when evaluated. The matrix step takes XYZ, and EvalProfileStep
  // converts the words when the running space differs from the one it needs.
  EXPECT_EQ(w.w->steps[0].model.conversion.fromSpace, kQsaSigLab);
  EXPECT_EQ(w.w->steps[0].model.conversion.toSpace, kQsaSigLab);
  EXPECT_EQ(w.w->steps[1].kind, kQsaStepMatrixToDevice);
  EXPECT_EQ(w.w->outputSpace, kQsaSigRGB);
  EXPECT_EQ(w.w->inputSpace, kQsaSigLab);
}

TEST(ColorWorldBuild, DeviceToLabAppendsConversionAndRoundTripNeedsTwoEntries) {
  Display display;
  World toLab(0, kQsaSigLab, {display.p});
  ASSERT_EQ(toLab.status, 0);
  ASSERT_EQ(toLab.w->stepCount, 2);
  EXPECT_EQ(toLab.w->steps[0].kind, kQsaStepMatrixToPcs);
  EXPECT_EQ(toLab.w->steps[1].model.conversion.fromSpace, kQsaSigXYZ);
  // The first entry goes from device to PCS and the second back. With no space named at either
  // end, no conversion step is added.
  World roundTrip(0, 0, {display.p, display.p});
  ASSERT_EQ(roundTrip.status, 0);
  EXPECT_EQ(roundTrip.w->stepCount, 2);
  EXPECT_EQ(roundTrip.w->outputSpace, kQsaSigRGB);
  std::vector<double> out = roundTrip.Convert({200, 100, 30});
  std::vector<double> byValue(10);
  ASSERT_EQ(QsaICCWorldConvertColorValues(roundTrip.w, 200, 100, 30, 0, 0, 0, 0, 0, 0, 0, byValue.data()), 0);
  // Both calls run the same conversion on the same ten numbers, so the results must be equal
  // exactly, not just near.
  EXPECT_EQ(byValue, out);
  EXPECT_NEAR(out[0], 200, 0.05);
  EXPECT_NEAR(out[1], 100, 0.05);
  EXPECT_NEAR(out[2], 30, 0.05);
}

TEST(ColorWorldBuild, RefusalsCarryTheirStatus) {
  Display display;
  // With RGB named at both ends, a single profile would be entered and left on its device side,
  // which is refused instead of built as a pass-through.
  EXPECT_EQ(World(kQsaSigRGB, kQsaSigRGB, {display.p}).status, kQsaNoConversion);
  HandProfile unknown("xxxx", "RGB ", "XYZ ");
  EXPECT_EQ(World(0, 0, {unknown.p}).status, kQsaUnknownProfileClass);
  PassingAbstract a;
  std::vector<QsaProfileRec*> ten(10, a.p);
  EXPECT_EQ(World(kQsaSigLab, 0, ten).status, kQsaTooManySteps);  // the conversion step plus ten
  // Nine profiles and the conversion make ten steps, which still fit; one more profile gives the
  // refusal above.
  std::vector<QsaProfileRec*> nine(9, a.p);
  EXPECT_EQ(World(kQsaSigLab, 0, nine).status, 0);
  EXPECT_EQ(World(0, 0, {}).status, kQsaBadArgument);
  // FCLR is the ICC signature for fifteen colorants, more than the ten values a colour call
  // carries.
  HandProfile wide("prtr", "FCLR", "Lab ");
  EXPECT_EQ(World(0, 0, {wide.p}).status, kQsaTooManyChannels);
}

TEST(ColorWorldBuild, PrinterWithOnlyColorimetricTablesBuildsForIntentOneOnly) {
  HandProfile printer("prtr", "CMYK", "Lab ");
  printer.Tag("A2B1", TagBytes().Sig("mAB ").U8(4).U8(3).U16(0).U32(0).U32(0).U32(0).U32(0).U32(0));
  printer.Tag("B2A1", TagBytes().Sig("mBA ").U8(3).U8(4).U16(0).U32(0).U32(0).U32(0).U32(0).U32(0));
  const int16_t relative[2] = {1, 1}, perceptual[2] = {0, 0}, saturation[2] = {2, 2};
  // Intent 1 finds A2B1. Intents 0 and 2 would need A2B0 and B2A2, and the build reports them
  // missing instead of falling back to the colorimetric pair.
  EXPECT_EQ(World(0, kQsaSigLab, {printer.p}, relative).status, 0);
  EXPECT_EQ(World(0, kQsaSigLab, {printer.p}, perceptual).status, kQsaTagMissing);
  EXPECT_EQ(World(kQsaSigLab, 0, {printer.p}, saturation).status, kQsaTagMissing);
}

TEST(ColorWorldBuild, DeviceSpaceOverrideLeavesTheCallersProfileAlone) {
  Display display;
  World w(kQsaSig3Color, kQsaSigLab, {display.p});
  ASSERT_EQ(w.status, 0);
  EXPECT_EQ(w.w->inputSpace, kQsaSig3Color);
  // The override is kept in the step, where QsaICCStepSpaces reads it, so the profile's header
  // need not change.
  EXPECT_EQ(w.w->steps[0].deviceSpace, kQsaSig3Color);
  EXPECT_EQ(QsaICCGetColorSpace(display.p), kQsaSigRGB);
}

TEST(ColorWorldEvaluation, AbsoluteIntentScalesByTheMediaWhite) {
  Display display;
  display.XYZ("wtpt", 90, 95, 80);
  const int16_t absolute[2] = {3, 3}, relative[2] = {1, 1};
  std::vector<double> white = World(0, kQsaSigXYZ, {display.p}, absolute).Convert({255, 255, 255});
  std::vector<double> plain = World(0, kQsaSigXYZ, {display.p}, relative).Convert({255, 255, 255});
  // FinishOutgoing scales from D50 to the media white: X by 90 / 96.42 = 0.933, Y by 0.95 and Z by
  // 80 / 82.49 = 0.970. On the way back PrepareIncoming applies the inverse before the matrix.
  EXPECT_NEAR(white[0], plain[0] * 90 / 96.42, 0.02);
  EXPECT_NEAR(white[1], plain[1] * 95 / 100, 0.02);
  EXPECT_NEAR(white[2], plain[2] * 80 / 82.49, 0.02);
  // And back: the media white goes to the device white.
  std::vector<double> device = World(kQsaSigXYZ, 0, {display.p}, absolute).Convert(white);
  EXPECT_NEAR(device[0], 255, 0.1);
  EXPECT_NEAR(device[2], 255, 0.1);
}

// Lab words scaled in XYZ by the ratio of two whites, as colorlib gives it.
void ScaleLabWords(uint16_t* w, const double* from, const double* to) {
  // One unit of a or b is 257 words: 0x8080 is 32896, and 32896 / 257 - 128 = 0. Every colour
  // takes the full conversion here, without the shortcut of ScaleByWhites, which makes this the
  // reference.
  double lab[3] = {w[0] * 100.0 / 65535, w[1] * 255.0 / 65535 - 128, w[2] * 255.0 / 65535 - 128}, xyz[3];
  QsaColorConvertTristimulus(kQsaSigLab, lab, kQsaSigXYZ, xyz);
  QsaXYZScaleByWhites(from, xyz, to, xyz);
  QsaColorConvertTristimulus(kQsaSigXYZ, xyz, kQsaSigLab, lab);
  for (int i = 0; i < 3; ++i) w[i] = QsaWordOf(lab[i], i == 0 ? 0 : -128, i == 0 ? 100 : 127);
}

// A media white that is D50 up to the stored step scales by almost nothing:
// most words stay, but those at the ends of the range still move as the
// scaling moves them (a Lab profile both of whose sides are scaled).
TEST(ColorWorldEvaluation, AbsoluteIntentNearD50MovesTheWordsTheScalingMoves) {
  PassingAbstract a;
  // Against a Z of 82.49 this differs by about 1.2e-5, below kNearWhites, so the shortcut that
  // keeps words is in play.
  a.XYZ("wtpt", 96.42, 100, 82.489);
  const int16_t absolute[2] = {3, 3};
  World w(kQsaSigLab, kQsaSigLab, {a.p}, absolute);
  ASSERT_EQ(w.status, 0);
  // The table step is found by its kind, because conversion steps can stand before it.
  const QsaWorldStep* step = std::find_if(w.w->steps, w.w->steps + w.w->stepCount,
                                          [](const QsaWorldStep& s) { return s.kind == kQsaStepLut; });
  ASSERT_NE(step, w.w->steps + w.w->stepCount);
  const double* white = step->mediaWhite;
  // An exact comparison: were Z equal to D50, its scaling would change nothing to test.
  ASSERT_NE(white[2], QsaD50White[2]);
  // The first colour has L 0 and b about 116, where Z alone can move b by about half a word, over
  // kWordRoom, so it is converted. The mid grey 0x8000, 0x8080, 0x8080 moves by only about 0.12.
  const uint16_t cases[][3] = {{0, 0, 0xf55d},      {0, 0xffff, 0xf574},     {0x0017, 0, 0xf574}, {0, 0, 0xffff},
                               {0x8000, 0x8080, 0x8080}, {0xffff, 0, 0},    {0xffff, 0xffff, 0},  {0x1234, 0x4000, 0xc000},
                               {0x3b2c, 0x8080, 0x8080}, {0xffff, 0xffff, 0xffff}};
  for (const auto& c : cases) {
    uint16_t expected[3] = {c[0], c[1], c[2]};
    // Incoming scaling first, then outgoing, as the step does it. Words are rounded and clamped in
    // between, so the two calls need not cancel and must not be merged.
    ScaleLabWords(expected, white, QsaD50White);
    ScaleLabWords(expected, QsaD50White, white);
    // Colours lie kQsaMaxChannels words apart, so even a three-channel colour needs the full
    // array.
    uint16_t words[kQsaMaxChannels] = {c[0], c[1], c[2]};
    ASSERT_EQ(QsaICCMatchColors(w.w, words, 1, false), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(words[i], expected[i]) << std::hex << c[0] << " " << c[1] << " " << c[2];
  }
}

TEST(ColorWorldBuild, IntentListGivesTheIntentOfEachLink) {
  Display source, proof, destination;
  const int16_t intents[2] = {0, 1};
  World w(0, 0, {source.p, proof.p, destination.p}, intents);
  ASSERT_EQ(w.status, 0);
  ASSERT_EQ(w.w->stepCount, 4);
  // The proof profile gives two steps, into and out of its device space. Each link's intent covers
  // the step before and the step after its PCS.
  const int16_t expected[4] = {0, 0, 1, 1};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(w.w->steps[i].intent, expected[i]) << i;
}

TEST(ColorWorldBuild, DifferingAdaptationsCorrectTheFirstStepOfThePairOnly) {
  auto chad = [](double s) {
    TagBytes t;
    t.Sig("sf32");
    // Only the first element depends on s, which is enough to make two adaptations differ.
    const double m[9] = {1.0478 * s, 0.0229, -0.0501, 0.0295, 0.9904, -0.0171, -0.0092, 0.0150, 0.7521};
    for (double v : m) t.Fixed(v);
    return t;
  };
  Display a, b, c;
  a.Tag("chad", chad(1.0));
  b.Tag("chad", chad(1.0));
  c.Tag("chad", chad(0.9));
  World same(0, 0, {a.p, b.p});
  EXPECT_EQ(same.w->steps[0].adaptationCorrected, 0u);
  World differing(0, 0, {a.p, c.p});
  // The matrix is applied after a step's model and only where its output is a CIE space. The
  // second step ends in RGB, so correcting the first is what takes effect, and it happens once.
  EXPECT_EQ(differing.w->steps[0].adaptationCorrected, 1u);
  EXPECT_EQ(differing.w->steps[1].adaptationCorrected, 0u);
}

TEST(ColorWorldBuild, WorldFromLocationsClosesAProfileUsedTwiceOnce) {
  Display display;
  std::vector<uint8_t> block(1 << 16);
  QsaProfileLocation written{};
  QsaInitMemoryLocation(block.data(), uint32_t(block.size()), &written);
  ASSERT_EQ(QsaICCWriteProfile(display.p, &written), 0);
  QsaProfileLocation location{};
  // Reading is limited to the profile's own size, not the 65536 bytes of the block.
  QsaInitMemoryLocation(block.data(), display.p->profileSize, &location);
  QsaColorWorld* w = QsaICCNewColorWorld();
  ASSERT_EQ(QsaICCInitColorWorldFromLocations(w, kQsaSigLab, kQsaSigLab, 1, &location, nullptr), 0);
  EXPECT_EQ(w->profilesBorrowed, 0u);
  ASSERT_EQ(w->stepCount, 4);  // Lab -> PCS -> RGB -> PCS -> Lab
  // Both directions share one profile pointer, so disposal has to close it once, not once per
  // step.
  EXPECT_EQ(w->steps[1].profile, w->steps[2].profile);
  EXPECT_EQ(QsaICCDisposeColorWorld(w), 0);  // the sanitizers see a second close
}

TEST(ColorWorldBuild, WorldFromLocationsOwnsItsProfiles) {
  QsaColorWorld* w = QsaICCNewColorWorld();
  QsaProfileLocation locations[2] = {};
  std::snprintf(locations[0].path, sizeof locations[0].path, "%s/colorlib/icc/tests/data/missing.icc", SUITE_SOURCE_DIR);
  // A failed build still leaves the caller holding the world, which must remain fit for disposal.
  EXPECT_NE(QsaICCInitColorWorldFromLocations(w, 0, 0, 1, locations, nullptr), 0);
  EXPECT_EQ(QsaICCDisposeColorWorld(w), 0);
  EXPECT_EQ(QsaICCDisposeColorWorld(nullptr), kQsaNullRecord);
}

}  // namespace
