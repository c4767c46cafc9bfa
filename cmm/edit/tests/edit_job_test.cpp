// Profile edit jobs on v2 printer profiles made by the test: the two
// directions, tags sharing one block of data, tone reproduction curves,
// the caller's records, the white point and the Lab and grey helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "cmm/edit/curve_tables.h"
#include "cmm/edit/edit_job.h"
#include "cmm/edit/tests/edit_profiles.h"
#include "cmm/edit/tone_edit_procs.h"
#include "colorlib/icc/tag_values.h"
#include "colorlib/spaces/tristimulus.h"

namespace {

// Channel 0 of a tone-curve set lifted: 50 -> 70.
toneCurveSet Lift(icColorSpaceSignature space) {
  // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so do not
  // compile in a function that returns one. A failed step is reported and the set is still
  // returned.
  toneCurveSet set;
  EXPECT_EQ(set.Init(space, 3, -1), 0);
  const double xs[3] = {0, 50, 100}, ys[3] = {0, 70, 100};
  EXPECT_EQ(set.SetPoints(0, 3, xs, ys), 0);
  return set;
}

// The tags are copied without a bound check, so the list must fit job.tags. Entries after it stay
// as QsaEditJobClear leaves them. The job only borrows what a test hangs on it later, such as
// toneCurves, so those objects must outlive the edit.
QsaEditJob Job(int32_t proof, std::vector<uint32_t> tags) {
  QsaEditJob job;
  QsaEditJobClear(&job);
  job.proofDirection = proof;
  for (size_t i = 0; i < tags.size(); ++i) job.tags[i] = tags[i];
  return job;
}

// Reads entry i for all channels at once, hence the buffer of 16, and returns channel 0, the one
// that Lift bends.
uint16_t InputEntry(QsaProfileRec* p, uint32_t tag, uint32_t i) {
  uint16_t v[16] = {};
  EXPECT_EQ(QsaICCGetLutInputCurve(p, tag, i, v), 0);
  return v[0];
}
uint16_t OutputEntry(QsaProfileRec* p, uint32_t tag, uint32_t i) {
  uint16_t v[16] = {};
  EXPECT_EQ(QsaICCGetLutOutputCurve(p, tag, i, v), 0);
  return v[0];
}

// Printer direction: the curve forwards on the output tables of B2A0 and
// inverted on the input tables of A2B0; the proof direction the other way.
TEST(EditJob, ToneCurvesFollowTheDirection) {
  toneCurveSet lift = Lift(kQsaSigCMYK);
  for (int32_t proof : {0, 1}) {
    // A fresh profile for each direction, since the edit changes the profile in place.
    PrinterProfile p(64);
    QsaEditJob job = Job(proof, {kA2B0, kB2A0});
    job.toneCurvesOn = 1;
    job.toneCurves = &lift;
    ASSERT_EQ(QsaEditProfile(p.p, &job), 0);
    const std::vector<uint16_t> linear = Linear(64);
    for (uint32_t i = 8; i < 64; i += 8) {
      const double x = i / 63.0;
      const uint16_t out = OutputEntry(p.p, kB2A0, i);
      // The old output table is linear, so entry i equals its own position and the new entry must
      // match the 16-bit curve exactly.
      EXPECT_EQ(out, proof ? lift.Invert16(linear[i], 0) : lift.Apply16(linear[i], 0)) << proof << " " << i;
      // The input tables: old (x^2.2) after the curve or its inverse.
      const double through = (proof ? lift.Evaluate(100 * x, 0) : lift.Invert(100 * x, 0)) / 100;
      // When printing, an entry near 0.7 is taken back to 0.5 by the inverse and then through the
      // old table, giving 0.5^2.2, about 0.22. Reading between the old entries costs accuracy,
      // hence a tolerance here and not above.
      EXPECT_NEAR(InputEntry(p.p, kA2B0, i) / 65535.0, std::pow(through, 2.2), 3e-3) << proof << " " << i;
    }
    // Unedited, entry 32 of 64 is 32/63 of 65535, about 33288, so 40000 is passed only if the
    // curve was applied forwards.
    EXPECT_GT(OutputEntry(p.p, kB2A0, 32), proof ? 0 : 40000);  // 0.51 lifted to about 0.7 when printing
    EXPECT_EQ(job.greyBase, nullptr);
  }
}

// A profile read back from a file in which A2B1 shares A2B0's data and
// B2A1 shares B2A0's.
struct SharedProfile {
  QsaProfileRec* p = nullptr;
  // Holds the written profile for as long as p is in use: the destructor body frees p before the
  // members are destroyed.
  std::vector<uint8_t> file = std::vector<uint8_t>(1 << 18);
  SharedProfile() {
    PrinterProfile made(64);
    // Adding 1 to the signature changes its last character, 'A2B0' to 'A2B1'. The copies give the
    // file directory entries for both partners, which Share can then redirect.
    for (uint32_t from : {kA2B0, kB2A0})
      EXPECT_EQ(QsaICCSetTagData(made.p, from + 1, QsaICCGetTagSize(made.p, from), QsaICCGetTagData(made.p, from)), 0);
    QsaProfileLocation location{};
    QsaInitMemoryLocation(file.data(), uint32_t(file.size()), &location);
    EXPECT_EQ(QsaICCWriteProfile(made.p, &location), 0);
    // Works on the bytes of the file, so it has to come after the write and before the profile is
    // opened.
    Share(kA2B0, kA2B1);
    Share(kB2A0, kB2A1);
    QsaInitMemoryLocation(file.data(), uint32_t(file.size()), &location);
    EXPECT_EQ(QsaICCOpenProfile(&p, &location), 0);
    EXPECT_EQ(QsaICCLoadAllTags(p), 0);
  }
  ~SharedProfile() { QsaICCFreeProfile(p); }
  uint32_t Big(size_t at) const { return uint32_t(file[at]) << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3]; }
  // The tag count is at byte 128, after the header, and 12-byte entries follow: signature, offset,
  // size. If the tag is absent the failure is recorded and the first entry returned, so Share
  // still has a valid position.
  size_t Entry(uint32_t tag) const {
    for (size_t at = 132; at < 132 + 12 * Big(128); at += 12)
      if (Big(at) == tag) return at;
    ADD_FAILURE() << "no entry";
    return 132;
  }
  // The entry of to points at from's data.
  void Share(uint32_t from, uint32_t to) { std::memcpy(&file[Entry(to) + 4], &file[Entry(from) + 4], 8); }
};

TEST(EditJob, SharedDataIsEditedOnceAndAnUnlistedPartnerDoesNotHoldBack) {
  toneCurveSet lift = Lift(kQsaSigCMYK);
  SharedProfile shared;
  ASSERT_EQ(QsaICCGetTagData(shared.p, kA2B0), QsaICCGetTagData(shared.p, kA2B1));
  // A2B1 and A2B0 are both listed and share data, which must not get the curve twice. B2A1 is
  // listed without its partner B2A0 and must still be edited.
  QsaEditJob job = Job(1, {kA2B1, kA2B0, kB2A1});
  job.toneCurvesOn = 1;
  job.toneCurves = &lift;
  ASSERT_EQ(QsaEditProfile(shared.p, &job), 0);
  // One edit of a separate profile gives the same tables.
  PrinterProfile once(64);
  ASSERT_EQ(QsaEditTag(kA2B0, once.p, &job), 0);
  ASSERT_EQ(QsaEditTag(kB2A0, once.p, &job), 0);
  for (uint32_t i = 0; i < 64; i += 7) {
    EXPECT_EQ(InputEntry(shared.p, kA2B1, i), InputEntry(once.p, kA2B0, i)) << i;
    EXPECT_EQ(OutputEntry(shared.p, kB2A1, i), OutputEntry(once.p, kB2A0, i)) << i;
  }
  // Without this the comparison above would also pass if neither profile had been edited.
  EXPECT_NE(OutputEntry(shared.p, kB2A1, 32), Linear(64)[32]);
}

TEST(EditJob, GreyCurveUsesTheMirroredCurveAndOtherCurveTypesAreLeftAlone) {
  HandProfile h("prtr", "GRAY", "Lab ");
  h.Tag("kTRC", TagBytes().Curve(Linear(256)));
  TagBytes sf32;
  sf32.Sig("sf32").Fixed(1).Fixed(0);
  h.Tag("rTRC", sf32);
  const std::vector<uint8_t> rBefore = TagData(h.p, kRTRC);
  toneCurveSet lift = Lift(kQsaSigGray);
  // Compared after the edit, to show that the mirroring is not left behind in the caller's curves.
  const toneCurveSet saved = lift;
  QsaEditJob job = Job(0, {kKTRC, kRTRC});
  job.toneCurvesOn = 1;
  job.toneCurves = &lift;
  ASSERT_EQ(QsaEditProfile(h.p, &job), 0);
  EXPECT_EQ(std::memcmp(&lift, &saved, sizeof lift), 0);
  EXPECT_EQ(TagData(h.p, kRTRC), rBefore);
  // Mirrored about (50, 50) the curve takes 50 to 30; printing inverts it.
  std::vector<uint16_t> t;
  ASSERT_EQ(QsaReadCurveTable(h.p, kKTRC, &t), 0);
  ASSERT_EQ(t.size(), 256u);
  // The inverse of the mirrored curve takes 30 to 50. Index 76.5 rounds to 77, which lies at 0.302
  // rather than 0.3, and the tolerance allows for that.
  EXPECT_NEAR(t[size_t(std::lround(0.3 * 255))] / 65535.0, 0.5, 5e-3);
}

// A device-independent record with an alternate CMYK form.
QsaSelectiveEdit LabRecord() {
  QsaSelectiveEdit e{};
  e.space = kQsaSigLCh;
  EXPECT_EQ(QsaSelectiveEditSetCentre(&e, 50, 0, 0, false), 0);
  EXPECT_EQ(QsaSelectiveEditSetTarget(&e, 60, 20, 90, false), 0);
  // In the order dL-, dL+, dC-, dC+, dh-, dh+. Around the centre this spans lightness 0 to 100 and
  // a hue range of 359.9 degrees, just short of the full circle. The bounds are stored as absolute
  // values, so centre and target are set first.
  const double range[6] = {50, 50, 30, 30, 180, 179.9};
  EXPECT_EQ(QsaSelectiveEditSetCentreRange(&e, range), 0);
  EXPECT_EQ(QsaSelectiveEditSetTargetRange(&e, range), 0);
  e.deviceSpace = kQsaSigLab;
  e.altSpace = kQsaSigCMYK;
  e.altFromColour[1] = 0, e.altToColour[1] = 20;
  return e;
}

TEST(EditJob, PrinterDirectionLeavesTheCallersRecordsAsTheyAre) {
  PrinterProfile p(64);
  QsaSelectiveEdit records[2] = {LabRecord(), LabRecord()};
  // One record now acts on the PCS side and the other on device values, so both kinds pass through
  // the job.
  records[1].deviceSpace = kQsaSigCMYK;
  records[1].fromColour[0] = 0, records[1].toColour[0] = 10;
  QsaSelectiveEdit copy[2];
  std::memcpy(copy, records, sizeof copy);
  const std::vector<uint16_t> before = p.GridWords(kB2A0);
  QsaEditJob job = Job(0, {kB2A0});
  job.selectiveOn = 1;
  job.selectiveEdits = records;
  job.selectiveCount = 2;
  ASSERT_EQ(QsaEditProfile(p.p, &job), 0);
  EXPECT_EQ(std::memcmp(records, copy, sizeof copy), 0);
  // Shows that the edit took effect; otherwise the unchanged records would prove nothing.
  EXPECT_NE(p.GridWords(kB2A0), before);
}

TEST(EditJob, WhitePointMovesOnlyByANonZeroDelta) {
  const struct {
    double delta[3];
  } cases[] = {{{0, 0, 0}}, {{1, -2, 3}}};
  for (const auto& c : cases) {
    PrinterProfile p(64);
    QsaEditJob job = Job(0, {QsaFourCC("wtpt")});
    job.whitePointOn = 1;
    std::memcpy(job.whitePointDelta, c.delta, sizeof c.delta);
    const std::vector<uint8_t> before = TagData(p.p, QsaFourCC("wtpt"));
    ASSERT_EQ(QsaEditProfile(p.p, &job), 0);
    double xyz[3];
    ASSERT_EQ(QsaICCGetXYZTag(p.p, QsaFourCC("wtpt"), &xyz[0], &xyz[1], &xyz[2]), 0);
    const double white[3] = {96.42, 100, 82.49};
    // XYZ tags hold steps of 1/65536, about 0.0015 on this scale of 100, so the tolerance is
    // little more than one step.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(xyz[i], white[i] + c.delta[i], 2e-3);
    // Picks out the zero delta, the only case with no change in Y. There the tag must keep its
    // exact bytes, not just its value.
    if (c.delta[1] == 0) {
      EXPECT_EQ(TagData(p.p, QsaFourCC("wtpt")), before);
    }
  }
}

TEST(EditJobHelpers, NeutralWeightAndContrastCurve) {
  const struct {
    double chroma, weight, tolerance;
  } weights[] = {{0, 1, 1e-12}, {20, 0.146, 1e-3}, {22.6, 0.073, 1e-3}, {25.2035, 0, 0}, {60, 0, 0}};
  // With b at 0, a alone is the chroma. A tolerance of 0 demands a weight of exactly 0 from
  // 25.2035 on.
  for (const auto& w : weights) {
    const double lab[10] = {50, w.chroma, 0};
    EXPECT_NEAR(QsaNeutralWeight(kQsaSigLab, lab), w.weight, w.tolerance) << w.chroma;
  }
  QsaLabAdjust adjust;
  QsaLabAdjustInit(kQsaSigLab, &adjust);
  for (double x : {0.0, 0.1, 0.5, 0.9, 1.0}) EXPECT_DOUBLE_EQ(QsaLabContrastCurve(x, &adjust), x);
  adjust.contrast = 1;
  EXPECT_DOUBLE_EQ(QsaLabContrastCurve(0.25, &adjust), 0.125);
  adjust.contrast = -1;
  // Contrast -1 undoes contrast 1 here: 0.25 went to 0.125 above and comes back.
  EXPECT_NEAR(QsaLabContrastCurve(0.125, &adjust), 0.25, 1e-9);
  // A Lab adjustment meets only Lab tables.
  uint16_t v[10] = {}, r[10] = {};
  EXPECT_EQ(QsaLabAdjustTableProc(kQsaSigCMYK, 4, v, r, &adjust), kQsaNoConversion);
}

TEST(EditJob, OwnEditRecordAroundTheChosenColour) {
  QsaEditJob job = Job(0, {});
  const double centre[3] = {50, 30, 0}, target[3] = {55, 0, 30};
  std::memcpy(job.ownCentreLab, centre, sizeof centre);
  std::memcpy(job.ownTargetLab, target, sizeof target);
  job.ownDeviceSpace = kQsaSigCMYK;
  job.ownFrom[0] = 10, job.ownDelta[0] = 5;
  QsaSelectiveEdit other = LabRecord();
  job.selectiveEdits = &other;
  QsaSelectiveEdit* records = nullptr;
  // Builds a new array with the job's own record first and the caller's record copied behind it.
  // The caller of the function frees it with QsaFreeMemory.
  ASSERT_EQ(QsaSelectiveEditsFromJob(&records, &job, 1), 0);
  EXPECT_EQ(records[0].space, kQsaSigLCh);
  // Lab (50, 30, 0) is chroma 30 at hue 0, and the target (55, 0, 30) is hue 90.
  EXPECT_NEAR(records[0].centre[1], 30, 1e-9);
  EXPECT_NEAR(records[0].target[2], 90, 1e-9);
  EXPECT_NEAR(records[0].lowerA[2], 180, 1e-9);
  EXPECT_NEAR(records[0].upperA[0], 52.5, 1e-9);
  // The end colour is start plus delta: 10 + 5.
  EXPECT_NEAR(records[0].toColour[0], 15, 1e-12);
  EXPECT_EQ(std::memcmp(&records[1], &other, sizeof other), 0);
  QsaFreeMemory(records);
  EXPECT_EQ(QsaSelectiveEditsFromJob(&records, nullptr, 0), kQsaBadArgument);
}

}  // namespace
