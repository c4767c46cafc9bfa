// The tag classes against hand-made tag bytes: layouts, the checks of every
// count and offset against the tag's length, and the packed lookup tag read
// by an independent ICC engine.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cmm/tags/icc_curve_tags.h"
#include "cmm/tags/icc_lut_tag.h"
#include "cmm/world/tests/hand_profiles.h"
#include "colorlib/icc/profile_file.h"

#ifdef CMM_TAGS_HAVE_LCMS2
#include <lcms2.h>
#endif

namespace {

uint32_t At(const ICCTag& t, size_t rawOffset) { return QsaLoadHost32(t.RawData() + rawOffset); }

// A 3 -> 3 'mAB ' tag holding every part, stored in the order A, table, M,
// matrix, B (other than the order packing uses).  All parts are identities.
TagBytes FullAtoB() {
  const uint32_t a = 32, clut = a + 32 + 16 + 12, m = clut + 20 + 48, matrix = m + 36, b = matrix + 48;
  TagBytes t;
  t.Sig("mAB ").U8(3).U8(3).U16(0).U32(b).U32(matrix).U32(m).U32(clut).U32(a);
  t.Para(3, {1, 1, 0, 0, 0}).Curve({0, 65535}).Curve({});
  for (int i = 0; i < 16; ++i) t.U8(i < 3 ? 2 : 0);
  t.U8(2).U8(0).U8(0).U8(0);
  for (int r = 0; r < 2; ++r)
    for (int g = 0; g < 2; ++g)
      for (int bl = 0; bl < 2; ++bl) t.U16(uint16_t(r * 65535)).U16(uint16_t(g * 65535)).U16(uint16_t(bl * 65535));
  t.Curve({}).Curve({}).Curve({});
  for (int i = 0; i < 9; ++i) t.Fixed(i % 4 == 0 ? 1 : 0);
  t.Fixed(0).Fixed(0).Fixed(0);
  t.Para(0, {1}).Para(0, {1}).Para(0, {1});
  EXPECT_EQ(t.Size(), b + 3 * 16);
  return t;
}

std::unique_ptr<ICCLutTag> Unpacked(const TagBytes& t) {
  auto tag = std::unique_ptr<ICCLutTag>(static_cast<ICCLutTag*>(ICCTagCreate(QsaLoadHost32(t.bytes.data())).release()));
  EXPECT_EQ(tag->SetRawData(t.bytes.data() + 8, int32_t(t.Size() - 8)), 0);
  EXPECT_EQ(tag->Unpack(), 0);
  return tag;
}

TEST(ICCLutTag, PacksBCurvesFirstThenAMMatrixAndTable) {
  auto tag = Unpacked(FullAtoB());
  ASSERT_EQ(tag->Pack(), 0);
  // Offsets count from the start of the tag: raw offset + 8.
  const uint32_t b = 32, a = b + 3 * 16, m = a + 32 + 16 + 12, matrix = m + 36, clut = matrix + 48;
  EXPECT_EQ(At(*tag, 4), b);
  EXPECT_EQ(At(*tag, 8), matrix);
  EXPECT_EQ(At(*tag, 12), m);
  EXPECT_EQ(At(*tag, 16), clut);
  EXPECT_EQ(At(*tag, 20), a);
  EXPECT_EQ(tag->RawLength(), int32_t(clut - 8 + 20 + 48));
  // The type-3 'para' element takes 8 + 24 bytes; the next element follows it.
  EXPECT_EQ(At(*tag, a - 8), QsaFourCC("para"));
  EXPECT_EQ(At(*tag, a - 8 + 32), QsaFourCC("curv"));
  EXPECT_EQ(tag->RawData()[clut - 8 + 16], 2);  // precision byte after 16 grid bytes
  // The packed bytes unpack to the same parts.
  TagBytes again;
  again.Sig("mAB ").Raw(tag->RawData(), size_t(tag->RawLength()));
  auto back = Unpacked(again);
  auto* para = dynamic_cast<ICCParametricCurveTag*>(back->GetACurve(0));
  ASSERT_NE(para, nullptr);
  EXPECT_EQ(para->GetFunctionType(), 3);
  EXPECT_EQ(para->GetParameter(0), QsaDoubleToFixed16(1));
  EXPECT_EQ(static_cast<ICCCurveTag*>(back->GetACurve(1))->GetEntry(1), 65535);
  EXPECT_EQ(back->GetMatrixElement(4), QsaDoubleToFixed16(1));
  ASSERT_EQ(back->CLUTBytes(), 48u);
  EXPECT_EQ(std::memcmp(back->CLUTData(), tag->CLUTData(), 48), 0);
  ASSERT_EQ(back->Pack(), 0);
  ASSERT_EQ(back->RawLength(), tag->RawLength());
  EXPECT_EQ(std::memcmp(back->RawData(), tag->RawData(), size_t(tag->RawLength())), 0);
}

TEST(ICCCurveTags, ParametricLayoutAndDefaults) {
  ICCParametricCurveTag fresh;
  EXPECT_EQ(fresh.GetFunctionType(), 0);
  EXPECT_EQ(fresh.GetParameter(0), QsaDoubleToFixed16(1));
  const int counts[7] = {1, 3, 4, 5, 7, 0, 0};
  for (int type = 0; type < 7; ++type) EXPECT_EQ(ICCParametricCurveTag::ParameterCount(type), counts[type]);
  // A function type above 4 has no parameters and packs to 4 bytes.
  const uint8_t raw[12] = {7, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
  ICCParametricCurveTag high;
  ASSERT_EQ(high.SetRawData(raw, 12), 0);
  ASSERT_EQ(high.Unpack(), 0);
  EXPECT_EQ(high.GetParameter(0), 0u);
  ASSERT_EQ(high.Pack(), 0);
  EXPECT_EQ(high.RawLength(), 4);
  // A curve of no entries is the identity and packs as count 0.
  ICCCurveTag identity;
  ASSERT_EQ(identity.Pack(), 0);
  EXPECT_EQ(identity.RawLength(), 4);
  EXPECT_EQ(identity.SetEntry(0, 1), kQsaBadArgument);
  EXPECT_EQ(identity.GetEntry(-1), 0);
}

// Raw data whose counts, offsets, grid or precision point past its end:
// every one gives a status (the copy is exactly as long as the data, so
// an over-read would show under the address sanitizer).
TEST(ICCTagChecks, CraftedDataGivesAStatusNeverAnOverRead) {
  auto u32 = [](std::vector<uint8_t>& v, uint32_t x) { v.insert(v.end(), (uint8_t*)&x, (uint8_t*)&x + 4); };
  auto lut = [&](uint8_t in, uint8_t out, uint32_t clut, uint32_t matrix) {
    std::vector<uint8_t> v = {in, out, 0, 0};
    u32(v, 0), u32(v, matrix), u32(v, 0), u32(v, clut), u32(v, 0);
    return v;
  };
  std::vector<uint8_t> curvTooLong, paraShort = {3, 0, 0, 0, 0, 0, 1, 0};
  u32(curvTooLong, 3);
  curvTooLong.insert(curvTooLong.end(), {1, 2, 3, 4});
  std::vector<uint8_t> gridPastEnd = lut(3, 3, 32, 0), precision3 = lut(1, 1, 32, 0),
                       clutHeaderOut = lut(1, 1, 40, 0), matrixOut = lut(3, 3, 0, 32),
                       offsetBelowHeader = lut(1, 1, 4, 0), tooManyChannels = lut(17, 3, 0, 0);
  for (int i = 0; i < 16; ++i) gridPastEnd.push_back(i < 3 ? 255 : 0);
  gridPastEnd.insert(gridPastEnd.end(), {2, 0, 0, 0, 1, 2});
  precision3.insert(precision3.end(), 20, 0);
  precision3[24] = 2, precision3[24 + 16] = 3;
  matrixOut.insert(matrixOut.end(), 44, 0);
  const struct {
    const char* what;
    uint32_t type;
    std::vector<uint8_t> raw;
  } cases[] = {
      {"curv count past the end", QsaFourCC("curv"), curvTooLong},
      {"curv without count", QsaFourCC("curv"), {1, 0}},
      {"para parameters past the end", QsaFourCC("para"), paraShort},
      {"lut header cut", QsaFourCC("mAB "), std::vector<uint8_t>(20, 0)},
      {"grid entries past the end", QsaFourCC("mAB "), gridPastEnd},
      {"table precision 3", QsaFourCC("mBA "), precision3},
      {"table header past the end", QsaFourCC("mAB "), clutHeaderOut},
      {"matrix past the end", QsaFourCC("mAB "), matrixOut},
      {"offset inside the type header", QsaFourCC("mAB "), offsetBelowHeader},
      {"17 input channels", QsaFourCC("mBA "), tooManyChannels},
  };
  for (const auto& c : cases) {
    std::unique_ptr<ICCTag> tag = ICCTagCreate(c.type);
    ASSERT_EQ(tag->SetRawData(c.raw.data(), int32_t(c.raw.size())), 0);
    EXPECT_EQ(tag->Unpack(), kQsaRangeOutsideTag) << c.what;
  }
}

TEST(ICCTagChecks, ElementPastTheTagEndsItsSet) {
  TagBytes t;
  t.Sig("mBA ").U8(2).U8(1).U16(0).U32(32).U32(0).U32(0).U32(0).U32(0);
  t.Para(0, {1}).Sig("curv").U32(1000).U16(5);  // second B curve claims 1000 entries
  auto tag = Unpacked(t);
  EXPECT_NE(tag->GetBCurve(0), nullptr);
  EXPECT_EQ(tag->GetBCurve(1), nullptr);
  EXPECT_EQ(tag->Pack(), kQsaMissingData);
}

TEST(ICCLutTag, SideCurveFollowsTheProcessingOrder) {
  // present: B M A matrix clut; then the set expected on the input and output side
  const struct {
    uint32_t type;
    uint32_t b, m, a, matrix, clut;
    const char *input, *output;
  } cases[] = {
      {QsaFourCC("mAB "), 0, 0, 0, 0, 1, "", ""},       // table only: no side curves
      {QsaFourCC("mAB "), 1, 1, 0, 0, 0, "M", "B"},     // M and B, no matrix
      {QsaFourCC("mAB "), 1, 0, 0, 1, 0, "", "B"},      // matrix between B and the input
      {QsaFourCC("mAB "), 1, 0, 1, 0, 1, "A", "B"},
      {QsaFourCC("mBA "), 1, 0, 1, 0, 1, "B", "A"},
      {QsaFourCC("mBA "), 0, 1, 1, 1, 0, "", "A"},
      {QsaFourCC("mBA "), 0, 1, 0, 0, 0, "M", "M"},
  };
  for (const auto& c : cases) {
    // 1 -> 1 tags whose parts are identity curves (and a 1-point table).
    TagBytes t;
    uint32_t position = 32;
    auto next = [&](uint32_t present, uint32_t bytes) {
      uint32_t at = present ? position : 0;
      position += present ? bytes : 0;
      return at;
    };
    uint32_t b = next(c.b, 12), matrix = next(c.matrix, 48), m = next(c.m, 12), clut = next(c.clut, 24),
             a = next(c.a, 12);
    t.U32(c.type).U32(0).U8(1).U8(1).U16(0).U32(b).U32(matrix).U32(m).U32(clut).U32(a);
    if (c.b) t.Curve({});
    for (int i = 0; c.matrix && i < 12; ++i) t.Fixed(0);
    if (c.m) t.Curve({});
    if (c.clut) t.U8(1).Raw(std::vector<uint8_t>(15, 0).data(), 15).U8(2).U8(0).U16(0).U16(0).U16(0);
    if (c.a) t.Curve({});
    auto tag = Unpacked(t);
    auto name = [&](ICCTag* e) -> std::string {
      if (!e) return "";
      return e == tag->GetBCurve(0) ? "B" : e == tag->GetMCurve(0) ? "M" : "A";
    };
    EXPECT_EQ(name(tag->GetInputSideCurve(0)), c.input) << c.type << c.b << c.m << c.a << c.matrix << c.clut;
    EXPECT_EQ(name(tag->GetOutputSideCurve(0)), c.output) << c.type << c.b << c.m << c.a << c.matrix << c.clut;
    EXPECT_EQ(tag->GetInputSideCurve(1), nullptr);
  }
}

TEST(ICCTagProfile, ReadsByTypeAndRefusesAnotherType) {
  HandProfile h("scnr", "RGB ", "XYZ ");
  h.Tag("rTRC", TagBytes().Para(3, {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045}));
  h.Tag("gTRC", TagBytes().Curve({0, 30000, 65535}));
  ICCCurveTag curve;
  EXPECT_EQ(curve.ReadFromProfile(h.p, QsaFourCC("rTRC")), kQsaTagTypeMismatch);
  EXPECT_EQ(curve.ReadFromProfile(h.p, QsaFourCC("bTRC")), kQsaTagMissing);
  ASSERT_EQ(curve.ReadFromProfile(h.p, QsaFourCC("gTRC")), 0);
  EXPECT_EQ(curve.GetEntry(1), 30000);
  std::unique_ptr<ICCTag> para = ICCTagRead(h.p, QsaFourCC("rTRC"));
  ASSERT_NE(dynamic_cast<ICCParametricCurveTag*>(para.get()), nullptr);
  EXPECT_EQ(ICCTagRead(h.p, QsaFourCC("wtpt")), nullptr);  // 'XYZ ' has no class
  // Written back under another signature: the same bytes as the source.
  ASSERT_EQ(para->WriteToProfile(h.p, QsaFourCC("bTRC")), 0);
  ASSERT_EQ(QsaICCGetTagSize(h.p, QsaFourCC("bTRC")), QsaICCGetTagSize(h.p, QsaFourCC("rTRC")));
  EXPECT_EQ(std::memcmp(QsaICCGetTagData(h.p, QsaFourCC("bTRC")), QsaICCGetTagData(h.p, QsaFourCC("rTRC")),
                        QsaICCGetTagSize(h.p, QsaFourCC("rTRC"))),
            0);
}

#ifdef CMM_TAGS_HAVE_LCMS2
// The packed lookup tag in a version 4 input profile, read and evaluated by
// an independent engine: every part is an identity, so the colour passes.
TEST(ICCLutTag, PackedTagEvaluatesInAnIndependentEngine) {
  HandProfile h("scnr", "RGB ", "XYZ ", 0x04200000);
  auto tag = Unpacked(FullAtoB());
  ASSERT_EQ(tag->WriteToProfile(h.p, QsaFourCC("A2B0")), 0);
  std::vector<uint8_t> block(1 << 16);
  QsaProfileLocation location{};
  QsaInitMemoryLocation(block.data(), uint32_t(block.size()), &location);
  ASSERT_EQ(QsaICCWriteProfile(h.p, &location), 0);
  cmsHPROFILE profile = cmsOpenProfileFromMem(block.data(), h.p->profileSize);
  ASSERT_NE(profile, nullptr);
  auto* pipeline = static_cast<cmsPipeline*>(cmsReadTag(profile, cmsSigAToB0Tag));
  ASSERT_NE(pipeline, nullptr);
  EXPECT_EQ(cmsPipelineStageCount(pipeline), 5u);
  const float in[3] = {0.2f, 0.5f, 0.8f};
  float out[3];
  cmsPipelineEvalFloat(in, out, pipeline);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], in[i], 1e-4) << i;
  cmsCloseProfile(profile);
}
#endif

}  // namespace
