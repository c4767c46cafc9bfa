// Evaluation steps over a table being built and over a profile's LUT tags.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/builders/lut_step.h"
#include "engine/builders/lut_tag_writer.h"

namespace {

// A 3-in, 3-out grid whose nodes hold their own coordinates (an identity).
std::vector<uint16_t> IdentityTable(int g) {
  // Needs g of at least 2, since the spacing divides by g - 1. The first coordinate varies slowest
  // and the last fastest. Words are truncated: with g = 17 the second node holds 65535 / 16 =
  // 4095, while the last one is exactly 65535.
  std::vector<uint16_t> table;
  for (int i = 0; i < g * g * g; ++i)
    for (int index : {i / (g * g), i / g % g, i % g}) table.push_back(static_cast<uint16_t>(index * 65535 / (g - 1)));
  return table;
}

TEST(LutStep, NewStepHasTheStridesAndEvaluatesTheTable) {
  const std::vector<uint16_t> table = IdentityTable(17);
  QsaWorldStep* step = nullptr;
  ASSERT_EQ(QsaNewLutStep(&step, 3, 3, 17, table.data()), kQsaOk);
  ASSERT_NE(step, nullptr);
  // Strides count words, not nodes, and grow from the fastest-varying input: 3 output words per
  // node, then 3 * 17 = 51, then 51 * 17 = 867.
  EXPECT_EQ(step->model.lut.strides[0], 3u);
  EXPECT_EQ(step->model.lut.strides[1], 51u);
  EXPECT_EQ(step->model.lut.strides[2], 867u);
  // 1000 lies between the nodes 0 and 4095 and 65535 is the last node itself, so both
  // interpolation and the upper end are exercised. The tolerance of 2 covers the truncated node
  // words and the rounding of the result.
  uint16_t in[kQsaMaxChannels] = {1000, 30000, 65535}, out[kQsaMaxChannels] = {};
  ASSERT_EQ(QsaICCEvalLutModel(step, in, out, kQsaStageAll, 0), kQsaOk);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(out[c], in[c], 2) << c;
  QsaFreeLutStep(step);
  QsaFreeLutStep(nullptr);

  EXPECT_EQ(QsaNewLutStep(nullptr, 3, 3, 17, table.data()), kQsaBadArgument);
  for (int grid : {1, 66}) {
    EXPECT_EQ(QsaNewLutStep(&step, 3, 3, grid, table.data()), kQsaBadArgument) << grid;
    // step still holds the address freed above, so this shows that a refused call overwrites its
    // output with null.
    EXPECT_EQ(step, nullptr);
  }
}

struct RgbProfile {
  QsaProfileRec* rec = nullptr;
  explicit RgbProfile(uint32_t version) {
    // The header is filled in before a tag is written, because the writer and the step read the
    // version from it.
    QsaICCNewProfile(&rec, nullptr);
    rec->header.version = version;
    rec->header.colorSpace = kQsaSigRGB;
    rec->header.pcs = kQsaSigLab;
  }
  ~RgbProfile() { QsaICCFreeProfile(rec); }
};

TEST(LutStep, StepFromAProfileFollowsTheIntentAndTheVersion) {
  const std::vector<uint16_t> table = IdentityTable(5);
  // The high byte is the major version: these are profiles of version 2.4 and 4.2.
  for (uint32_t version : {0x02400000u, 0x04200000u}) {
    RgbProfile profile(version);
    EXPECT_EQ(TsmProfileIsVersion4(profile.rec), version >= 0x04000000u);
    // No curves and no matrix: the grid alone defines the tag, which keeps the step's grid size
    // easy to check.
    const TsmLutTable lut{kQsaSigRGB, nullptr, kQsaSigLab, nullptr, nullptr, 5, 511, table.data()};
    ASSERT_EQ(TsmWriteLutTag(profile.rec, QsaFourCC("A2B0"), lut), kQsaOk);
    QsaWorldStep step{};
    // Only A2B0 exists: every known intent falls back to it.
    for (int intent : {0, 1, 2, 3, 4, 1028}) {
      ASSERT_EQ(TsmLutStepFromProfile(profile.rec, 0, intent, &step), kQsaOk) << intent;
      EXPECT_EQ(step.kind, kQsaStepLut);
      EXPECT_EQ(step.model.lut.gridPoints[0], 5);
      EXPECT_EQ(step.model.lut.legacyVersion, version < 0x04000000u ? 1u : 0u);
      // The same step is filled again for the next intent, so what it holds has to be released
      // first.
      QsaICCReleaseStep(&step);
    }
    // An intent outside the known ones is an error and gets no fallback. A known intent in the
    // other direction (1) reports the tag as absent, since only A2B0 was written.
    EXPECT_EQ(TsmLutStepFromProfile(profile.rec, 0, 5, &step), kQsaUnknownIntent);
    EXPECT_EQ(TsmLutStepFromProfile(profile.rec, 1, 0, &step), kQsaTagMissing);
  }
  EXPECT_FALSE(TsmProfileIsVersion4(nullptr));
}

}  // namespace
