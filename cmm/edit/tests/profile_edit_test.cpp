// The profile edit engine on profiles made by the test: curve edits, the
// enlargement of 'mft2' tables and table edits of version 2 and version 4
// lookup tags.  Edited profiles are opened by an independent ICC engine.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cmm/edit/curve_tables.h"
#include "cmm/edit/edit_job.h"
#include "cmm/edit/grid_edit.h"
#include "cmm/edit/profile_edit.h"
#include "cmm/edit/tests/edit_profiles.h"
#include "cmm/tags/icc_lut_tag.h"

namespace {

// Returns its input, so any change a test finds after this edit comes from the engine's own
// resampling or rounding.
QsaStatus Identity(uint16_t value, uint16_t* result, void*) {
  *result = value;
  return kQsaOk;
}
// The cast truncates rather than rounds: full scale, 65535, becomes 52428, and the test that uses
// it allows two units either way.
QsaStatus Darken(uint16_t value, uint16_t* result, void*) {
  *result = uint16_t(value * 0.8);
  return kQsaOk;
}
// Writes nothing to result, so it is an identity edit only if result already holds the values when
// the callback is called. The identity tests below depend on that.
QsaStatus SameTable(uint32_t, uint16_t, const uint16_t*, uint16_t*, void*) { return kQsaOk; }
QsaStatus LiftTable(uint32_t, uint16_t channels, const uint16_t* values, uint16_t* result, void*) {
  // The square root is taken on a 0..1 scale, so 0 and 65535 stay put while the middle rises:
  // 16384 becomes 32767.
  for (int c = 0; c < channels; ++c) result[c] = uint16_t(std::sqrt(values[c] / 65535.0) * 65535);
  return kQsaOk;
}

std::vector<uint16_t> CurveEntries(QsaProfileRec* p, uint32_t tag) {
  std::vector<uint16_t> t;
  // EXPECT is used because ASSERT needs a function that returns void. After a failed read the
  // caller still gets t as it stands, so the size checks in the tests matter.
  EXPECT_EQ(QsaReadCurveTable(p, tag, &t), 0);
  return t;
}

TEST(CurveEdit, ShortCurvesAreRefusedIdentityAndGammaCurvesGrowTo512) {
  HandProfile h("prtr", "GRAY", "Lab ");
  // Forty entries are a real table, but too short a one. It is refused and not resampled, unlike
  // the curves with no entry or one entry below.
  h.Tag("kTRC", TagBytes().Curve(std::vector<uint16_t>(40, 100)));
  EXPECT_EQ(QsaEditCurveTag(h.p, kKTRC, Identity, nullptr), kQsaTableTooShort);
  // A 'curv' tag with no entries means identity in the ICC format, so the edit has to build the
  // table itself before it can darken it.
  h.Tag("kTRC", TagBytes().Curve({}));
  ASSERT_EQ(QsaEditCurveTag(h.p, kKTRC, Darken, nullptr), 0);
  std::vector<uint16_t> t = CurveEntries(h.p, kKTRC);
  ASSERT_EQ(t.size(), 512u);
  // The count lies after the four-byte signature and four reserved bytes. Reading it raw checks
  // the stored tag and not just what the curve reader makes of it.
  EXPECT_EQ(QsaLoadHost32(static_cast<uint8_t*>(QsaICCGetTagData(h.p, kKTRC)) + 8), 512u);  // stored count
  EXPECT_NEAR(t[511], 0.8 * 65535, 2);
  // The cast stores 563, which is a gamma of 563 / 256 = 2.1992. The tolerance of 1e-3 below
  // covers the difference from 2.2.
  h.Tag("kTRC", TagBytes().Curve({uint16_t(2.2 * 256)}));
  ASSERT_EQ(QsaEditCurveTag(h.p, kKTRC, Identity, nullptr), 0);
  t = CurveEntries(h.p, kKTRC);
  ASSERT_EQ(t.size(), 512u);
  EXPECT_NEAR(t[255] / 65535.0, std::pow(255 / 511.0, 2.2), 1e-3);  // gamma of the u8Fixed8 entry
}

TEST(TableEnlargement, Mft2TablesGrowTo64AndKeepTheirGrid) {
  // Sixteen entries per table is below the 64 that the enlargement must reach, so both the input
  // and the output tables have to grow.
  PrinterProfile small(16);
  const std::vector<uint16_t> before = small.Words(kA2B0);
  ASSERT_EQ(QsaProfileLutsEnsureEntries(small.p, 0), 0);
  QsaICCLutInfo info;
  ASSERT_EQ(QsaICCGetLutInfo(small.p, kA2B0, &info), 0);
  EXPECT_EQ(info.inputEntries, 64u);
  EXPECT_EQ(info.outputEntries, 64u);
  EXPECT_EQ(info.grid, 3u);
  const std::vector<uint16_t> after = small.Words(kA2B0);
  // Four inputs on a 3-point grid give 3^4 = 81 nodes of three words. The grid follows the four
  // input tables, so it starts at word 64 before the enlargement and at word 256 after it.
  const size_t grid = 81 * 3;
  // The grid is unchanged; resampled tables keep the ends and their entry 21 (= old entry 5).
  EXPECT_EQ(std::vector<uint16_t>(after.begin() + 4 * 64, after.begin() + 4 * 64 + grid),
            std::vector<uint16_t>(before.begin() + 4 * 16, before.begin() + 4 * 16 + grid));
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[63], before[15]);
  // Entry 21 lies at 21 * 15 / 63 = 5 in the old table, exactly on an old entry, so the comparison
  // can be exact with no interpolation error.
  EXPECT_EQ(after[21], before[5]);
  // A grid too large to count in 64 bits, with two-entry tables, in a
  // small tag: refused.
  TagBytes huge;
  // 62 inputs on a 62-point grid make 62^62 nodes, far above 2^64. A plain 64-bit product would
  // wrap and might then seem to fit the tag.
  huge.Sig("mft2").U8(62).U8(62).U8(62).U8(0);
  // Indices 0, 4 and 8 are the diagonal, which makes the nine numbers an identity matrix.
  for (int i = 0; i < 9; ++i) huge.Fixed(i % 4 == 0 ? 1 : 0);
  huge.U16(2).U16(2).U32(0);
  QsaICCSetTagData(small.p, kA2B0, huge.Size(), huge.bytes.data());
  EXPECT_EQ(QsaLut16EnsureEntries(small.p, kA2B0, 64), kQsaRangeOutsideTag);
  // Tags that hold no table are refused: one-entry tables, a one-point
  // grid, and the bytes with which the fuzzer found an enlargement that
  // copied from no words at all (no entries, no grid points).
  const uint8_t noWords[] = {
      0x32, 0x74, 0x66, 0x6d, 0x00, 0x59, 0x7c, 0x7c, 0x7c, 0x7c, 0x00, 0x00, 0xf4, 0xf4, 0xf4, 0xf4, 0x7c, 0x00,
      0x00, 0xc6, 0xc6, 0xc6, 0xc6, 0xc6, 0xc6, 0xc6, 0xc6, 0xc6, 0xc6, 0xc6, 0xc6, 0xc6, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xf4, 0xf4, 0xf4, 0xf4, 0xf4, 0xf4, 0xf4, 0xf4, 0xf4, 0x7c, 0x7c, 0x00,
      0x7c, 0x7c, 0x7c, 0x7c, 0x7c, 0x7c, 0x7c, 0x7c};
  // One row for each way a table can be empty or degenerate. The text is printed on failure, since
  // all rows share one EXPECT.
  struct Empty {
    const char* what;
    uint8_t inputs, outputs, grid;
    uint16_t inputEntries, outputEntries;
  };
  for (const Empty& c : {Empty{"one-entry input tables", 1, 1, 2, 1, 2}, Empty{"one-entry output tables", 1, 1, 2, 2, 1},
                         Empty{"a one-point grid", 1, 1, 1, 2, 2}, Empty{"no inputs", 0, 1, 67, 2, 2},
                         Empty{"no outputs", 1, 0, 67, 2, 2}}) {
    TagBytes tag;
    tag.Sig("mft2").U8(c.inputs).U8(c.outputs).U8(c.grid).U8(0);
    for (int i = 0; i < 9; ++i) tag.Fixed(i % 4 == 0 ? 1 : 0);
    tag.U16(c.inputEntries).U16(c.outputEntries);
    // Writes at least as many words as the header of each row asks for. The refusal must therefore
    // come from the counts themselves and not from data that runs past the end of the tag.
    for (int i = 0; i < c.inputEntries + c.grid + c.outputEntries; ++i) tag.U16(uint16_t(i * 1000));
    QsaICCSetTagData(small.p, kA2B0, tag.Size(), tag.bytes.data());
    EXPECT_EQ(QsaLut16EnsureEntries(small.p, kA2B0, 64), kQsaBadSize) << c.what;
  }
  // This goes through the call for the whole profile, so it also checks that the failure of a
  // single tag reaches the caller.
  QsaICCSetTagData(small.p, kA2B0, sizeof noWords, noWords);
  EXPECT_EQ(QsaProfileLutsEnsureEntries(small.p, 0), kQsaBadSize);
  // Tables that are long enough are left as they are.
  PrinterProfile big(256);
  // Compares every word, so a needless rewrite that changed even one entry of the 256-entry tables
  // would show.
  const std::vector<uint16_t> kept = big.Words(kB2A0);
  ASSERT_EQ(QsaLut16EnsureEntries(big.p, kB2A0, 64), 0);
  EXPECT_EQ(big.Words(kB2A0), kept);
}

TEST(TableEdit, Version2TablesShortRefusedEditsFollowTheSides) {
  PrinterProfile p(16);
  // Each side is edited alone, with null for the other, so that the input and the output tables
  // must each be refused for their own length.
  EXPECT_EQ(QsaEditLutTables(p.p, kA2B0, SameTable, nullptr, nullptr, nullptr), kQsaTableTooShort);
  EXPECT_EQ(QsaEditLutTables(p.p, kA2B0, nullptr, nullptr, SameTable, nullptr), kQsaTableTooShort);
  // The enlargement has to come first: with 16 entries the edit below would be refused just as the
  // two above were.
  ASSERT_EQ(QsaProfileLutsEnsureEntries(p.p, 0), 0);
  ASSERT_EQ(QsaEditLutTables(p.p, kB2A0, LiftTable, nullptr, LiftTable, nullptr), 0);
  const std::vector<uint16_t> w = p.Words(kB2A0);
  // Input side: old(edit(x)) with old = x^2.2 -> about x^1.1 at entry 32 of 64.
  EXPECT_NEAR(w[32] / 65535.0, std::pow(32 / 63.0, 1.1), 2e-3);
  // Output side: edit(old(x)) with old = x -> sqrt(x).
  const size_t outputs = 3 * 64 + 27 * 4;
  EXPECT_NEAR(w[outputs + 16] / 65535.0, std::sqrt(16 / 63.0), 2e-4);
}

// Repeated identity edits: every entry stays exactly as it was.
TEST(IdentityEdits, HundredIdentityEditsLeaveEveryEntry) {
  HandProfile h("prtr", "GRAY", "Lab ");
  h.Tag("kTRC", TagBytes().Curve(Gamma(256)));
  // With 64 entries the tables are already long enough, so no resampling takes place and any drift
  // could come only from the edit itself.
  PrinterProfile v2(64);
  const std::vector<uint16_t> curve = CurveEntries(h.p, kKTRC), table = v2.Words(kA2B0);
  // Repetition makes small errors visible: a loss of one unit per pass would add up to a hundred,
  // and the exact comparison afterwards has no tolerance.
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(QsaEditCurveTag(h.p, kKTRC, Identity, nullptr), 0);
    ASSERT_EQ(QsaEditLutTables(v2.p, kA2B0, SameTable, nullptr, SameTable, nullptr), 0);
  }
  EXPECT_EQ(CurveEntries(h.p, kKTRC), curve);
  EXPECT_EQ(v2.Words(kA2B0), table);
}

TEST(TableEdit, Version4CurvesGrowByDoublingAndParaBecomesCurv) {
  // 0x04200000 is the header's version field for ICC 4.2.
  HandProfile h("prtr", "RGB ", "Lab ", 0x04200000);
  h.Tag("B2A0", Version4Tag());
  ASSERT_EQ(QsaEditLutTables(h.p, kB2A0, SameTable, nullptr, SameTable, nullptr), 0);
  std::unique_ptr<ICCTag> tag = ICCTagRead(h.p, kB2A0);
  // The casts check which tag class was read, and the assertions stop the test before a null
  // pointer is used. The raw pointers belong to tag and are valid only while it lives.
  auto* lut = dynamic_cast<ICCLutTag*>(tag.get());
  ASSERT_NE(lut, nullptr);
  // In a B2A tag the data runs from the B curves to the A curves, so the B curves are the Lab
  // input side and the A curves the device output side.
  auto* input = dynamic_cast<ICCCurveTag*>(lut->GetBCurve(0));
  auto* output = dynamic_cast<ICCCurveTag*>(lut->GetACurve(2));
  ASSERT_NE(input, nullptr);
  ASSERT_NE(output, nullptr);
  // Doubling keeps the old spacing simple but overshoots: 400 is still too short, so it goes on to
  // 800. The parametric curve has no entries to double and is sampled at 512 directly.
  EXPECT_EQ(input->GetCount(), 800);  // 200 -> 400 -> 800
  EXPECT_EQ(output->GetCount(), 512);
  EXPECT_NEAR(output->GetEntry(256) / 65535.0, std::pow(256 / 511.0, 1.8), 1e-4);
  // Enlarged once, identity edits then leave the curves exactly as they are.
  const std::vector<uint8_t> once(static_cast<uint8_t*>(QsaICCGetTagData(h.p, kB2A0)),
                                  static_cast<uint8_t*>(QsaICCGetTagData(h.p, kB2A0)) + QsaICCGetTagSize(h.p, kB2A0));
  for (int i = 0; i < 100; ++i) ASSERT_EQ(QsaEditLutTables(h.p, kB2A0, SameTable, nullptr, SameTable, nullptr), 0);
  // The pointer is fetched again after the edits because they may replace the tag's data. The
  // vector once is a copy, so it still holds the earlier bytes.
  const auto* now = static_cast<uint8_t*>(QsaICCGetTagData(h.p, kB2A0));
  EXPECT_EQ(std::vector<uint8_t>(now, now + QsaICCGetTagSize(h.p, kB2A0)), once);
}

#ifdef CMM_EDIT_HAVE_LCMS2
// Built only when CMM_EDIT_HAVE_LCMS2 is defined, as the TYPE_ pixel formats come from Little CMS.
// It can catch a tag that this module's own readers accept but another engine rejects.
TEST(EditedProfiles, EveryEditKindOpensInAnIndependentEngine) {
  const uint16_t cmyk[4] = {20000, 30000, 40000, 5000}, grey[1] = {30000}, rgb[3] = {10000, 40000, 60000};
  PrinterProfile v2(16);
  ASSERT_EQ(QsaProfileLutsEnsureEntries(v2.p, 0), 0);
  ExpectTransforms(v2.p, TYPE_CMYK_16, cmyk);
  ASSERT_EQ(QsaEditLutTables(v2.p, kA2B0, LiftTable, nullptr, LiftTable, nullptr), 0);
  ExpectTransforms(v2.p, TYPE_CMYK_16, cmyk);
  HandProfile gray("prtr", "GRAY", "Lab ");
  gray.Tag("kTRC", TagBytes().Curve({}));
  ASSERT_EQ(QsaEditCurveTag(gray.p, kKTRC, Darken, nullptr), 0);
  ExpectTransforms(gray.p, TYPE_GRAY_16, grey);
  HandProfile v4("prtr", "RGB ", "Lab ", 0x04200000);
  v4.Tag("B2A0", Version4Tag());
  TagBytes a2b = Version4Tag();
  // 'mAB ' and 'mBA ' share one layout, and both directions here have three channels on each side.
  // Changing the signature is therefore enough to turn the B2A body into an A2B tag.
  QsaStoreHost32(a2b.bytes.data(), QsaFourCC("mAB "));
  v4.Tag("A2B0", a2b);
  ASSERT_EQ(QsaEditLutTables(v4.p, kA2B0, LiftTable, nullptr, LiftTable, nullptr), 0);
  ASSERT_EQ(QsaEditLutTables(v4.p, kB2A0, LiftTable, nullptr, LiftTable, nullptr), 0);
  ExpectTransforms(v4.p, TYPE_RGB_16, rgb);
  // Grid edits of both tag versions.
  ASSERT_EQ(QsaEditLutGrid(v4.p, kA2B0, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  ExpectTransforms(v4.p, TYPE_RGB_16, rgb);
  ASSERT_EQ(QsaEditLutGrid(v2.p, kA2B0, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  ExpectTransforms(v2.p, TYPE_CMYK_16, cmyk);
  // A job with every edit switched on, in both directions.
  toneCurveSet curves, balance;
  ASSERT_EQ(curves.Init(kQsaSigCMYK, 3, -1), 0);
  ASSERT_EQ(balance.Init(kQsaSigCMYK, 3, -1), 0);
  // Both curve sets lift the middle from 50 to 60 and keep the ends at 0 and 100.
  const double xs[3] = {0, 50, 100}, ys[3] = {0, 60, 100};
  ASSERT_EQ(curves.SetPoints(1, 3, xs, ys), 0);
  ASSERT_EQ(balance.SetPoints(2, 3, xs, ys), 0);
  QsaLabAdjust adjust;
  QsaLabAdjustInit(kQsaSigLab, &adjust);
  adjust.lightness = 0.1, adjust.contrast = 0.2, adjust.saturation = -0.1;
  QsaSelectiveEdit record{};
  record.space = kQsaSigLCh;
  ASSERT_EQ(QsaSelectiveEditSetCentre(&record, 50, 20, 40, false), 0);
  ASSERT_EQ(QsaSelectiveEditSetTarget(&record, 55, 30, 60, false), 0);
  // Pairs of distances below and above for L, C and h. Around the centre (50, 20, 40) the hue runs
  // from -20 to 100 degrees, so this range also crosses zero.
  const double range[6] = {30, 30, 20, 20, 60, 60};
  ASSERT_EQ(QsaSelectiveEditSetCentreRange(&record, range), 0);
  ASSERT_EQ(QsaSelectiveEditSetTargetRange(&record, range), 0);
  // The record holds a Lab side and a CMYK alternate, as the job edits tables in both directions.
  // The alternate moves its first channel by 5, from 0 to 5.
  record.deviceSpace = kQsaSigLab, record.altSpace = kQsaSigCMYK, record.altToColour[0] = 5;
  for (int32_t proof : {1, 0}) {
    QsaEditJob job;
    // Clearing comes before the fields are set, because the job starts out uninitialised. The job
    // then only points to the curves, the adjustment and the record, which must outlive the call.
    QsaEditJobClear(&job);
    job.proofDirection = proof;
    const uint32_t tags[] = {kA2B0, kB2A0, kKTRC, QsaFourCC("wtpt")};
    std::copy(std::begin(tags), std::end(tags), job.tags);
    job.toneCurvesOn = 1, job.toneCurves = &curves;
    job.greyCurvesOn = 1, job.greyCurves = &balance;
    job.labAdjustOn = 1, job.labAdjust = &adjust;
    job.selectiveOn = 1, job.selectiveEdits = &record, job.selectiveCount = 1;
    job.ownEditOn = 1, job.ownDeviceSpace = kQsaSigCMYK, job.ownDelta[0] = 10;
    job.ownCentreLab[0] = 50, job.ownTargetLab[0] = 55, job.ownTargetLab[1] = 10;
    job.channelShiftOn = 1, job.channelShiftAmount[3] = 5, job.channelShiftCentre[3] = 50;
    job.whitePointOn = 1, job.whitePointDelta[2] = 1;
    // The second round edits what the first one left, so the tables must also survive edits in
    // both proof directions one after the other.
    ASSERT_EQ(QsaEditProfile(v2.p, &job), 0) << proof;
    ExpectTransforms(v2.p, TYPE_CMYK_16, cmyk);
  }
}
#endif

}  // namespace
