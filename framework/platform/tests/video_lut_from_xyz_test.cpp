/*
 * Checks how QsaVideoLutFromXYZ turns a display model, a black and a white in XYZ, a gamma and a
 * maximum level into a video table. MakeDisplayModel builds the models from gammas and a matrix,
 * and FromXYZ fills a fresh table from one and hands it over as an owning Lut. Results are held
 * against a table that QsaFillVideoLut fills from hand-scaled ends, against a second table byte
 * for byte, or against the expected shape of the ramp. Refused input must return 20003 and leave
 * the table as it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "framework/platform/tests/display_models.h"
#include "framework/platform/video_lut.h"

namespace {

struct LutDeleter {
  void operator()(QsaVideoLut* t) const { QsaDisposeMemory(t); }
};
using Lut = std::unique_ptr<QsaVideoLut, LutDeleter>;

// Compares raw bytes, the count field as well as the entries, so a difference of one step in a
// single entry already fails.
bool SameTables(const QsaVideoLut& a, const QsaVideoLut& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Straight tone curves and a diagonal matrix: XYZ (100, 100, 100) has the
// linear RGB (100, 50, 200).
DisplayModel LinearModel() {
  const double gammas[3] = {1, 1, 1};
  const double xyzToRgb[3][3] = {{1, 0, 0}, {0, 0.5, 0}, {0, 0, 2}};
  return MakeDisplayModel(gammas, xyzToRgb);
}

// Primaries of a common office monitor (D65 white) with tone curves of the
// given gammas.
DisplayModel MonitorModel(double red, double green, double blue) {
  const double gammas[3] = {red, green, blue};
  // Each row gives one linear channel. For kWhite120 every row comes to about 120, so no channel
  // limits the others and all three ramps can reach full level.
  const double xyzToRgb[3][3] = {
      {3.2406, -1.5372, -0.4986}, {-0.9689, 1.8758, 0.0415}, {0.0557, -0.2040, 1.0570}};
  return MakeDisplayModel(gammas, xyzToRgb);
}

const double kNoBlack[3] = {0, 0, 0};
const double kDimBlack[3] = {0.3, 0.3, 0.35};
const double kWhite120[3] = {95.047 * 1.2, 120, 108.883 * 1.2};  // D65 at 120 cd/m2

Lut FromXYZ(const DisplayModel& model, const double black[3], const double white[3], double gamma,
            double maxLevel) {
  Lut t(QsaNewVideoLut());
  // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function returning void. After
  // a failure the table is still returned and the test goes on.
  EXPECT_EQ(QsaVideoLutFromXYZ(t.get(), &model, black, white, gamma, maxLevel), 0);
  return t;
}

}  // namespace

// Through straight curves the ramp is the level ramp from the scaled black
// to the scaled white: the white's largest linear channel (blue, 200)
// reaches the maximum level 0.8, so s = 0.8 / 200.
TEST(VideoLutFromXYZ, RunsFromTheScaledBlackToTheScaledWhite) {
  const double black[3] = {2, 2, 2}, white[3] = {100, 100, 100};
  Lut t = FromXYZ(LinearModel(), black, white, 2.2, 0.8);

  // s is 0.8 / 200 * 255 = 1.02, so the white becomes (102, 51, 204) and the black (2.04, 1.02,
  // 4.08) on the 0-255 scale.
  const double s = 0.8 / 200 * 255;
  const double blacks[3] = {2 * s, 1 * s, 4 * s}, whites[3] = {100 * s, 50 * s, 200 * s};
  const double gammas[3] = {2.2, 2.2, 2.2};
  Lut expected(QsaNewVideoLut());
  ASSERT_EQ(QsaFillVideoLut(expected.get(), blacks, whites, gammas), 0);
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < kQsaVideoLutEntries; ++i)
      EXPECT_NEAR(QsaGetVideoLutEntry(t.get(), c, i), QsaGetVideoLutEntry(expected.get(), c, i), 1)
          << "channel " << c << " entry " << i;
  EXPECT_EQ(t->count, 256);
  // A step on the 0-255 scale is 257 in the 16-bit entries: 204 * 257 = 52428.
  EXPECT_EQ(t->blue[255], 52428);  // 204 on the 0-255 scale
}

TEST(VideoLutFromXYZ, ClampsTheWhiteAndTheMaximumLevel) {
  const DisplayModel model = MonitorModel(2.2, 2.2, 2.2);
  struct Case {
    double white[3];
    double maxLevel;
    double sameAsWhite[3];
    double sameAsLevel;
  };
  // Each row pairs an input beyond a limit with the limit itself; both must give identical tables.
  // The last row shows the lower end of the level: 0.01 uses 0.1.
  const Case cases[] = {
      {{100, 500, 100}, 1, {100, 200, 100}, 1},  // Y 500 uses 200
      {{1, 100, 300}, 1, {5, 100, 200}, 1},      // every component to 5..200
      {{95, 100, 109}, 2, {95, 100, 109}, 1},    // level 2 uses 1
      {{95, 100, 109}, 0.01, {95, 100, 109}, 0.1},
  };
  for (const Case& c : cases) {
    Lut clamped = FromXYZ(model, kDimBlack, c.white, 2.2, c.maxLevel);
    Lut limit = FromXYZ(model, kDimBlack, c.sameAsWhite, 2.2, c.sameAsLevel);
    EXPECT_TRUE(SameTables(*clamped, *limit)) << c.white[1] << " " << c.maxLevel;
  }
}

// Equal gammas cancel out, so entry i should be near i * 257, which runs from 0 to 65535. The
// tolerance is one 8-bit step.
TEST(VideoLutFromXYZ, DisplayWithTheTargetGammaGetsNearlyTheIdentity) {
  Lut t = FromXYZ(MonitorModel(2.2, 2.2, 2.2), kNoBlack, kWhite120, 2.2, 1);
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < kQsaVideoLutEntries; ++i)
      EXPECT_NEAR(QsaGetVideoLutEntry(t.get(), c, i), i * 257, 257) << "channel " << c << " entry " << i;
}

TEST(VideoLutFromXYZ, RampsOfAPlausibleMonitorRiseFromBlackToFull) {
  Lut t = FromXYZ(MonitorModel(2.2, 2.0, 2.4), kDimBlack, kWhite120, 2.2, 1);
  for (int c = 0; c < 3; ++c) {
    EXPECT_GT(QsaGetVideoLutEntry(t.get(), c, 0), 2000) << "channel " << c;  // the black is kept
    for (int i = 1; i < kQsaVideoLutEntries; ++i)
      ASSERT_GE(QsaGetVideoLutEntry(t.get(), c, i), QsaGetVideoLutEntry(t.get(), c, i - 1))
          << "channel " << c << " entry " << i;
    EXPECT_NEAR(QsaGetVideoLutEntry(t.get(), c, 255), 65535, 100) << "channel " << c;
  }
  // For the same light a steeper tone curve needs more drive.
  EXPECT_LT(t->green[128], t->red[128]);
  EXPECT_LT(t->red[128], t->blue[128]);
}

TEST(VideoLutFromXYZ, RefusesWhatItCannotUseAndKeepsTheTable) {
  const DisplayModel model = MonitorModel(2.2, 2.2, 2.2);
  const double noMatrix[3][3] = {};
  const double gammas[3] = {2.2, 2.2, 2.2};
  // An all-zero matrix makes each linear channel of the white 0, so there is nothing to scale to
  // the maximum level.
  const DisplayModel blind = MakeDisplayModel(gammas, noMatrix);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double nanWhite[3] = {95, nan, 109};
  Lut t(QsaNewVideoLut()), untouched(QsaNewVideoLut());
  struct Case {
    const char* what;
    QsaVideoLut* table;
    const DisplayModel* model;
    const double* black;
    const double* white;
    double gamma;
    double maxLevel;
    int32_t count;
  };
  const Case cases[] = {
      {"null table", nullptr, &model, kNoBlack, kWhite120, 2.2, 1, 256},
      {"null model", t.get(), nullptr, kNoBlack, kWhite120, 2.2, 1, 256},
      {"null black", t.get(), &model, nullptr, kWhite120, 2.2, 1, 256},
      {"null white", t.get(), &model, kNoBlack, nullptr, 2.2, 1, 256},
      {"white without a positive channel", t.get(), &blind, kNoBlack, kWhite120, 2.2, 1, 256},
      {"white not a number", t.get(), &model, kNoBlack, nanWhite, 2.2, 1, 256},
      {"gamma 0", t.get(), &model, kNoBlack, kWhite120, 0, 1, 256},
      {"negative gamma", t.get(), &model, kNoBlack, kWhite120, -1, 1, 256},
      {"level not a number", t.get(), &model, kNoBlack, kWhite120, 2.2, nan, 256},
      {"single entry", t.get(), &model, kNoBlack, kWhite120, 2.2, 1, 1},
      {"count beyond the arrays", t.get(), &model, kNoBlack, kWhite120, 2.2, 1, 257},
  };
  for (const Case& c : cases) {
    // The bad count goes into t even for the rows whose table is null, and is put back to 256
    // before the comparison, so that only a write by the refused call can make t differ from the
    // untouched table.
    t->count = c.count;
    EXPECT_EQ(QsaVideoLutFromXYZ(c.table, c.model, c.black, c.white, c.gamma, c.maxLevel), 20003)
        << c.what;
    t->count = 256;
    EXPECT_TRUE(SameTables(*t, *untouched)) << c.what;
  }
}
