// The forward table fillers of three and four device channels, with their
// forced nodes, plausibility, camera adjustments and progress.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "colorlib/spaces/tristimulus.h"
#include "engine/api/tsm_handle.h"
#include "engine/builders/input_tables.h"

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180;

// A model answering one fixed Lab colour for every node.
QsaStatus FixedColour(void* context, const double*, icColorSpaceSignature output, double* out) {
  const auto* lab = static_cast<const double*>(context);
  double values[10] = {lab[0], lab[1], lab[2]};
  return QsaColorConvertTristimulus(kQsaSigLab, values, output, out);
}

// The stored Lab of a node (words over the channel ranges).
void Decode(const uint16_t* words, double* lab) {
  for (int c = 0; c < 3; ++c) {
    const double lo = QsaColorSpaceChannelMin(kQsaSigLab, c), hi = QsaColorSpaceChannelMax(kQsaSigLab, c);
    lab[c] = lo + (hi - lo) * words[c] / 65535.0;
  }
}

std::vector<uint16_t> Fill3(int g, int flags, const double* lab, const TsmToneAdjustments* tone = nullptr) {
  std::vector<uint16_t> table(size_t(g) * g * g * 3);
  EXPECT_EQ(QsaFillInputTable3(table.data(), g, kQsaSigLab, flags, FixedColour, const_cast<double*>(lab), nullptr,
                               nullptr, TsmTableProgress{}, tone),
            kQsaOk);
  return table;
}

TEST(InputTables, ForcedCornersWhateverTheModelSays) {
  const double grey[3] = {50, 20, -20};
  const std::vector<uint16_t> forced = Fill3(2, kTsmForceBlack | kTsmForceWhite, grey);
  const std::vector<uint16_t> plain = Fill3(2, 0, grey);
  double black[3], white[3], inner[3];
  Decode(&forced[0], black);
  Decode(&forced[7 * 3], white);
  Decode(&forced[3 * 3], inner);
  const double expected[3][3] = {{0, 0, 0}, {100, 0, 0}, {50, 20, -20}};
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(black[c], expected[0][c], 0.01) << c;
    EXPECT_NEAR(white[c], expected[1][c], 0.01) << c;
    EXPECT_NEAR(inner[c], expected[2][c], 0.01) << c;  // an inner node keeps the model's colour
    EXPECT_EQ(plain[7 * 3 + c], plain[3 * 3 + c]);     // without flags the corners are the model's too
  }
  EXPECT_EQ(QsaFillInputTable3(nullptr, 2, kQsaSigLab, 0, FixedColour, nullptr, nullptr, nullptr, TsmTableProgress{},
                               nullptr),
            kQsaMissingData);
}

// The strict test holds a node to the object colours of the PCS white; the
// lenient one (a camera's adjustments, or the flag of tables whose colours
// are relative to a medium's white) only to real colours.
TEST(InputTables, PlausibilityStrictOrLenient) {
  TsmToneAdjustments camera{};
  camera.camera = 1;  // the colorimetric table of a camera: no adjustments, lenient test
  camera.neutraliseTints = -1;
  // A light colour whose complement to the white is no object colour, and
  // a light cyan beyond the white in Z (a scanner reads it above a warm
  // paper): only the strict test pulls them in.
  const double light[3] = {92, 30, -30}, cyan[3] = {92.8, -90, -19};
  struct Case {
    const double* lab;
    int flags;
    const TsmToneAdjustments* tone;
    bool kept;
  };
  const Case cases[] = {{light, 0, nullptr, false},
                        {cyan, 0, nullptr, false},
                        {light, 0, &camera, true},
                        {light, kTsmLenientPlausibility, nullptr, true},
                        {cyan, kTsmLenientPlausibility, nullptr, true}};
  for (const Case& c : cases) {
    double node[3];
    Decode(&Fill3(3, c.flags, c.lab, c.tone)[13 * 3], node);
    const double moved = std::hypot(node[0] - c.lab[0], node[1] - c.lab[1], node[2] - c.lab[2]);
    if (c.kept)
      EXPECT_LT(moved, 0.01) << c.lab[0] << " " << c.lab[1] << " flags " << c.flags;
    else
      EXPECT_GT(moved, 2) << c.lab[0] << " " << c.lab[1] << " flags " << c.flags;
  }
  // The white node computed (not forced) is made plausible too.
  const double tooLight[3] = {102, 0, 0};
  double white[3];
  Decode(&Fill3(3, kTsmForceBlack, tooLight)[26 * 3], white);
  EXPECT_LE(white[0], 100.01);
}

TEST(InputTables, CameraAdjustmentsOnlyInThePerceptualTable) {
  const double colourful[3] = {50, 30, 40};  // C* 50
  TsmToneAdjustments tone{};
  tone.camera = 1;
  tone.saturateSaturated = 20;
  tone.neutraliseTints = -1;
  for (int perceptual : {0, 1}) {
    tone.perceptual = perceptual;
    double lab[3];
    Decode(&Fill3(2, 0, colourful, &tone)[3], lab);
    EXPECT_NEAR(std::hypot(lab[1], lab[2]), perceptual ? 60 : 50, 0.02) << perceptual;
  }
  tone.saturateSaturated = 0;
  tone.fixedEdit = 1;  // skin tones move towards the edit's target
  const double skin[3] = {88, 20 * std::cos(44 * kDegree), 20 * std::sin(44 * kDegree)};
  double edited[3];
  Decode(&Fill3(2, 0, skin, &tone)[3], edited);
  EXPECT_NEAR(std::hypot(edited[1], edited[2]), 16, 0.3);
  EXPECT_NEAR(std::atan2(edited[2], edited[1]) / kDegree, 48, 0.5);
}

TEST(InputTables, InkTableForcesThePaperAndWalksFourChannels) {
  const double grey[3] = {50, 0, 0}, white[3] = {100, 0, 0};
  std::vector<uint16_t> table(3 * 3 * 3 * 3 * 3), paper(table.size());
  ASSERT_EQ(QsaFillInputTable4(table.data(), 3, kQsaSigLab, kTsmForceWhite, FixedColour, const_cast<double*>(grey),
                               nullptr, nullptr, TsmTableProgress{}),
            kQsaOk);
  ASSERT_EQ(QsaFillInputTable4(paper.data(), 3, kQsaSigLab, 0, FixedColour, const_cast<double*>(white), nullptr,
                               nullptr, TsmTableProgress{}),
            kQsaOk);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(table[c], paper[c]);
  double lab[3];
  for (int node = 1; node < 81; ++node) {
    Decode(&table[3 * node], lab);
    ASSERT_NEAR(lab[0], 50, 0.01) << node;
  }
}

struct Calls {
  int count = 0, stopAt = -1;
};

int16_t CountCalls(void* context, uint16_t) {
  auto* calls = static_cast<Calls*>(context);
  return ++calls->count == calls->stopAt ? 1 : 0;
}

TEST(InputTables, ProgressOncePerRowAndCancel) {
  const double grey[3] = {50, 0, 0};
  TsmHandle handle{};
  handle.progress = CountCalls;
  struct Case {
    int channels, stopAt, calls;
    QsaStatus status;
  } cases[] = {{3, -1, 25, kQsaOk}, {4, -1, 125, kQsaOk}, {3, 7, 7, kQsaCancelled}};
  for (const Case& c : cases) {
    Calls calls;
    calls.stopAt = c.stopAt;
    handle.progressContext = &calls;
    std::vector<uint16_t> table(5 * 5 * 5 * 5 * 3);
    const TsmTableProgress progress{&handle, 0, 1};
    const QsaStatus status =
        c.channels == 3 ? QsaFillInputTable3(table.data(), 5, kQsaSigLab, 0, FixedColour, const_cast<double*>(grey),
                                             nullptr, nullptr, progress, nullptr)
                        : QsaFillInputTable4(table.data(), 5, kQsaSigLab, 0, FixedColour, const_cast<double*>(grey),
                                             nullptr, nullptr, progress);
    EXPECT_EQ(status, c.status) << c.channels;
    EXPECT_EQ(calls.count, c.calls) << c.channels;
  }
}

TEST(InputTables, NeutralizingTintsTakesNearNeutralsOnly) {
  struct Case {
    double lab[3];
    double chromaKept;  // share of the chroma left
    double tolerance;
  } cases[] = {{{50, 0, 0}, 1, 0}, {{50, 2, 0}, 0, 0.01}, {{50, 40, 30}, 1, 0.01}};
  for (const Case& c : cases) {
    double colour[10] = {c.lab[0], c.lab[1], c.lab[2]};
    ASSERT_EQ(QsaNeutralizeTints(colour, kQsaSigLab, 50), kQsaOk);
    const double before = std::hypot(c.lab[1], c.lab[2]), after = std::hypot(colour[1], colour[2]);
    EXPECT_NEAR(before > 0 ? after / before : 1, c.chromaKept, c.tolerance) << c.lab[1];
    EXPECT_NEAR(colour[0], c.lab[0], 1e-9);
  }
  // Stronger removes more; light colours keep more than dark ones.
  double weak[10] = {50, 7, 0}, strong[10] = {50, 7, 0}, light[10] = {90, 7, 0}, dark[10] = {10, 7, 0};
  QsaNeutralizeTints(weak, kQsaSigLab, 10);
  QsaNeutralizeTints(strong, kQsaSigLab, 90);
  QsaNeutralizeTints(light, kQsaSigLab, 50);
  QsaNeutralizeTints(dark, kQsaSigLab, 50);
  EXPECT_GT(weak[1], strong[1]);
  EXPECT_GT(light[1], dark[1]);
}

}  // namespace
