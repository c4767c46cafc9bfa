// Grid edits of lookup tables on profiles made by the test: the channel
// mask, tables that do not rise, the matrix of 'XYZ ' tags, version 4 tags
// with and without a table, and the statuses of tags that cannot be edited.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cmm/edit/grid_edit.h"
#include "cmm/edit/profile_edit.h"
#include "cmm/edit/tests/edit_profiles.h"
#include "cmm/tags/icc_curve_tags.h"
#include "cmm/tags/icc_lut_tag.h"

namespace {

// Every channel of the result moved: half of it plus a tenth of the range.
QsaStatus Squeeze(uint32_t space, const double* values, uint32_t, QsaColorRec* result, void*, uint32_t,
                  const double*) {
  for (int c = 0; c < QsaColorSpaceChannels(space); ++c) {
    const double lo = QsaColorSpaceChannelMin(space, c), hi = QsaColorSpaceChannelMax(space, c);
    result->value[c] = lo + 0.5 * (values[c] - lo) + 0.1 * (hi - lo);
  }
  return kQsaOk;
}

QsaStatus Same(uint32_t, uint16_t, const uint16_t*, uint16_t*, void*) { return kQsaOk; }

TEST(GridEdit, ChannelMaskKeepsTheOtherChannelsExactly) {
  PrinterProfile p(64);
  const std::vector<uint16_t> before = p.GridWords(kB2A0);
  const int32_t mask[4] = {1, 0, 0, 0};
  ASSERT_EQ(QsaEditLutGrid(p.p, kB2A0, nullptr, nullptr, Squeeze, nullptr, mask), 0);
  const std::vector<uint16_t> after = p.GridWords(kB2A0);
  ASSERT_EQ(after.size(), before.size());
  int changed = 0;
  for (size_t i = 0; i < after.size(); ++i) {
    if (i % 4 == 0) changed += after[i] != before[i];
    else EXPECT_EQ(after[i], before[i]) << i;
  }
  EXPECT_GT(changed, 20);
  // The one-dimensional tables are kept as they were.
  const std::vector<uint16_t> words = p.Words(kB2A0);
  EXPECT_EQ(std::vector<uint16_t>(words.begin(), words.begin() + 3 * 64),
            [] { std::vector<uint16_t> t; for (int c = 0; c < 3; ++c) for (uint16_t v : Gamma(64)) t.push_back(v); return t; }());
}

TEST(GridEdit, TablesThatDoNotRiseBecomeLinear) {
  PrinterProfile p(64);
  std::vector<uint16_t> falling = Linear(64);
  std::reverse(falling.begin(), falling.end());
  p.AddLut(kB2A0, 64, Gamma(64), falling);
  ASSERT_EQ(QsaEditLutGrid(p.p, kB2A0, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  QsaICCLutInfo info;
  ASSERT_EQ(QsaICCGetLutInfo(p.p, kB2A0, &info), 0);
  EXPECT_EQ(info.grid, 3u);
  for (uint32_t i = 0; i < info.outputEntries; i += 37) {
    uint16_t v[16];
    ASSERT_EQ(QsaICCGetLutOutputCurve(p.p, kB2A0, i, v), 0);
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(v[c], i * 65535.0 / (info.outputEntries - 1), 1) << i;
  }
}

// An 'XYZ ' table rebuilt with linear tables keeps the matrix whose
// inverse its nodes were given, so it still describes the same colours.
TEST(GridEdit, XYZTableRebuiltKeepsItsMatrix) {
  PrinterProfile p("mntr", "RGB ", "XYZ ");
  HandProfile& h = p;
  const int32_t matrix[9] = {int32_t(QsaDoubleToFixed16(0.8)), 0, 0, 0, int32_t(QsaDoubleToFixed16(1.0)), 0, 0, 0,
                             int32_t(QsaDoubleToFixed16(0.6))};
  std::vector<uint16_t> falling = Linear(64);
  std::reverse(falling.begin(), falling.end());
  p.AddLut(QsaFourCC("A2B0"), 64, Linear(64), Linear(64));
  p.AddLut(kB2A0, 64, Linear(64), falling, matrix);
  World before(QsaFourCC("XYZ "), QsaFourCC("RGB "), {h.p});
  ASSERT_EQ(before.status, 0);
  // The colour the matrix takes onto the middle node of the grid.
  const double node = 32768 * 200 / 65535.0;
  const std::vector<double> xyz = {node / 0.8, node, node / 0.6};
  const std::vector<double> old = before.Convert(xyz);
  ASSERT_EQ(QsaEditLutGrid(h.p, kB2A0, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  QsaICCLutInfo info;
  ASSERT_EQ(QsaICCGetLutInfo(h.p, kB2A0, &info), 0);
  EXPECT_EQ(std::vector<int32_t>(info.matrix, info.matrix + 9), std::vector<int32_t>(matrix, matrix + 9));
  World after(QsaFourCC("XYZ "), QsaFourCC("RGB "), {h.p});
  ASSERT_EQ(after.status, 0);
  const std::vector<double> now = after.Convert(xyz);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(now[size_t(c)], old[size_t(c)], 0.5) << c;
}

// A v4 'mBA ' (Lab -> RGB) of B curves, matrix and M curves, no table.
TagBytes MatrixOnlyTag() {
  TagBytes t;
  const uint32_t b = 32, matrix = b + 3 * 12, m = matrix + 48;
  t.Sig("mBA ").U8(3).U8(3).U16(0).U32(b).U32(matrix).U32(m).U32(0).U32(0);
  t.Curve({}).Curve({}).Curve({});
  for (double v : {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0}) t.Fixed(v);
  t.Curve(Gamma(64, 0.45)).Curve(Gamma(64, 0.45)).Curve(Gamma(64, 0.45));
  return t;
}

TEST(GridEditAB, TagWithoutTableGainsOneAndItsMCurvesMoveToA) {
  HandProfile h("prtr", "RGB ", "Lab ", 0x04200000);
  TagBytes a2b = MatrixOnlyTag();
  QsaStoreHost32(a2b.bytes.data(), QsaFourCC("mAB "));
  h.Tag("B2A0", MatrixOnlyTag()).Tag("A2B0", a2b);
  ASSERT_EQ(QsaEditLutGridAB(h.p, kB2A0, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  std::unique_ptr<ICCTag> tag = ICCTagRead(h.p, kB2A0);
  auto* lut = dynamic_cast<ICCLutTag*>(tag.get());
  ASSERT_NE(lut, nullptr);
  ASSERT_TRUE(lut->HasCLUT());
  int32_t precision = 0, grid[16] = {};
  lut->GetCLUTInfo(&precision, grid);
  EXPECT_EQ(precision, 2);
  EXPECT_EQ(std::vector<int32_t>(grid, grid + 3), std::vector<int32_t>(3, 33));
  ASSERT_TRUE(lut->HasACurves());
  for (int k = 0; k < 3; ++k) {
    auto* a = dynamic_cast<ICCCurveTag*>(lut->GetACurve(k));
    auto* m = dynamic_cast<ICCCurveTag*>(lut->GetMCurve(k));
    ASSERT_TRUE(a && m);
    EXPECT_EQ(a->GetCount(), 64);
    EXPECT_EQ(a->GetEntry(32), Gamma(64, 0.45)[32]);
    EXPECT_EQ(m->GetCount(), 0);
  }
#ifdef CMM_EDIT_HAVE_LCMS2
  const uint16_t rgb[3] = {10000, 40000, 60000};
  ExpectTransforms(h.p, TYPE_RGB_16, rgb);
#endif
}

// 'mBA '/'mAB ' 3 -> 3 of identity curves around a 2-point table, no matrix.
TagBytes IdentityTableTag(const char (&type)[5]) {
  TagBytes t;
  const uint32_t b = 32, clut = b + 3 * 12, a = clut + 20 + 8 * 3 * 2;
  t.Sig(type).U8(3).U8(3).U16(0).U32(b).U32(0).U32(0).U32(clut).U32(a);
  t.Curve({}).Curve({}).Curve({});
  for (int i = 0; i < 16; ++i) t.U8(i < 3 ? 2 : 0);
  t.U8(2).U8(0).U8(0).U8(0);
  for (int n = 0; n < 8; ++n) t.U16(uint16_t(n & 4 ? 65535 : 0)).U16(uint16_t(n & 2 ? 65535 : 0)).U16(uint16_t(n & 1 ? 65535 : 0));
  return t.Curve({}).Curve({}).Curve({});
}

// A tag of 'XYZ ' input without a matrix is edited without one.
TEST(GridEditAB, XYZTagWithoutMatrix) {
  HandProfile h("prtr", "RGB ", "XYZ ", 0x04200000);
  h.Tag("A2B0", IdentityTableTag("mAB ")).Tag("B2A0", IdentityTableTag("mBA "));
  ASSERT_EQ(QsaEditLutGrid(h.p, kB2A0, nullptr, nullptr, Squeeze, nullptr, nullptr), 0);
  std::unique_ptr<ICCTag> tag = ICCTagRead(h.p, kB2A0);
  auto* lut = dynamic_cast<ICCLutTag*>(tag.get());
  ASSERT_TRUE(lut && lut->CLUTData());
  EXPECT_FALSE(lut->HasMatrix());
  uint16_t last[3];
  std::memcpy(last, lut->CLUTData() + 7 * 6, 6);
  EXPECT_LT(last[0], 65000);  // the corner moved by the edit
}

TEST(GridEdit, TagsThatCannotBeEditedGiveAStatus) {
  HandProfile v4("prtr", "RGB ", "Lab ", 0x04200000);
  v4.Tag("B2A0", Version4Tag()).Tag("B2A3", MatrixOnlyTag());
  // One input channel and B curves only: no table fits.
  HandProfile grey("prtr", "GRAY", "Lab ", 0x04200000);
  TagBytes single;
  single.Sig("mAB ").U8(1).U8(3).U16(0).U32(32).U32(0).U32(0).U32(0).U32(0).Curve({}).Curve({}).Curve({});
  grey.Tag("A2B1", single);
  // One channel in and out of an RGB profile.
  TagBytes narrow;
  narrow.Sig("mAB ").U8(1).U8(1).U16(0).U32(32).U32(0).U32(0).U32(0).U32(0).Curve({});
  v4.Tag("A2B1", narrow);
  PrinterProfile v2(64);
  QsaICCSetTagData(v2.p, QsaFourCC("A2B3"), QsaICCGetTagSize(v2.p, QsaFourCC("A2B0")),
                   QsaICCGetTagData(v2.p, QsaFourCC("A2B0")));
  // Twelve input channels: more than an edit callback takes.
  TagBytes wide;
  wide.Sig("mft2").U8(12).U8(3).U8(2).U8(0);
  for (int i = 0; i < 9; ++i) wide.Fixed(i % 4 == 0 ? 1 : 0);
  wide.U16(2).U16(2);
  for (int w = 0; w < 12 * 2 + 4096 * 3 + 3 * 2; ++w) wide.U16(uint16_t(w & 1 ? 65535 : 0));
  QsaICCSetTagData(v2.p, QsaFourCC("A2B1"), wide.Size(), wide.bytes.data());
  EXPECT_EQ(QsaEditLutTables(v2.p, QsaFourCC("A2B1"), nullptr, nullptr, Same, nullptr), kQsaBadSize);
  const struct {
    QsaProfileRec* p;
    const char* tag;
    QsaStatus status;
  } cases[] = {
      {v2.p, "A2B1", kQsaBadSize},
      {v4.p, "B2A0", kQsaBadArgument},  // a 'para' element on the output side
      {v4.p, "B2A3", kQsaNoTagIntent},
      {grey.p, "A2B1", kQsaBadSize},
      {v4.p, "A2B1", kQsaSpaceMismatch},
      {v2.p, "A2B3", kQsaNoTagIntent},
      {v2.p, "A2B2", kQsaTagMissing},
  };
  for (const auto& c : cases) {
    const uint32_t tag = QsaFourCC(*reinterpret_cast<const char(*)[5]>(c.tag));
    const std::vector<uint8_t> before = TagData(c.p, tag);
    EXPECT_EQ(QsaEditLutGrid(c.p, tag, nullptr, nullptr, Squeeze, nullptr, nullptr), c.status) << c.tag;
    EXPECT_EQ(TagData(c.p, tag), before) << c.tag;
  }
}

}  // namespace
