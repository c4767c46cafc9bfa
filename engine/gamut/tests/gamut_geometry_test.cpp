// Outlines, sorting, hull nearest points, hue tables and device corners.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "colorlib/measure/meas_loaders.h"
#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/color_convert.h"
#include "engine/gamut/device_corners.h"
#include "engine/gamut/hue_table.h"
#include "engine/gamut/point_set_ops.h"
#include "engine/printer/printer_model.h"

namespace {

// Checks the geometry helpers on shapes whose answers can be worked out by hand: squares, cubes,
// grids and colours placed on a circle. Point sets are built row by row; outlining, sorting and
// thinning then change the set in place, while nearest-point searches, hue tables and corner
// selection read sets or arrays and fill separate results. Device and colour sets belong together
// by index, so row k of one describes row k of the other. The tests hold plain pointers and free
// each set and search structure themselves.
QsaMeasData* MakeColourSet(icColorSpaceSignature space, std::initializer_list<std::initializer_list<double>> rows) {
  QsaMeasData* set = QsaMeasDataNew(space, static_cast<int>(rows.size()), 0);
  int i = 0;
  for (const auto& row : rows) {
    // Zeroed first, so a row shorter than kQsaColorValues leaves the remaining channels at zero.
    double v[kQsaColorValues] = {};
    int c = 0;
    for (double x : row) v[c++] = x;
    QsaMeasDataSetPatch(set, i++, v);
  }
  return set;
}

TEST(PointSetOps, SquareOutlineIsCounterClockwiseFromLowerRight) {
  QsaMeasData* set = MakeColourSet(kQsaSigLab, {{50, 0, 0}, {50, -1, -1}, {50, 1, 1}, {50, -1, 1}, {50, 1, -1}});
  // Channels 1 and 2 span the plane. The set itself becomes the outline, so the point in the
  // middle goes and five rows become four.
  ASSERT_EQ(QsaPlaneOutline(set, 1, 2), kQsaOk);
  ASSERT_EQ(QsaMeasDataGetCount(set), 4);
  const double expected[4][2] = {{1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
  for (int i = 0; i < 4; ++i) {
    double v[kQsaColorValues];
    QsaMeasDataGetPatch(set, i, v);
    // Exact comparison holds because the outline picks existing points and computes no new ones.
    EXPECT_EQ(v[1], expected[i][0]) << i;
    EXPECT_EQ(v[2], expected[i][1]) << i;
  }
  QsaMeasDataFree(set);
}

TEST(PointSetOps, CollinearOutlinePointsAreSkipped) {
  // (1, 0) lies on the edge from (0, 0) to (2, 0) and (1, 1) is the middle of the square, so only
  // four of the six points remain.
  QsaMeasData* set = MakeColourSet(kQsaSigLab, {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 2, 2}, {0, 0, 2}, {0, 1, 1}});
  ASSERT_EQ(QsaPlaneOutline(set, 1, 2), kQsaOk);
  EXPECT_EQ(QsaMeasDataGetCount(set), 4);
  QsaMeasDataFree(set);
}

TEST(PointSetOps, SortByChannel) {
  QsaMeasData* set = MakeColourSet(kQsaSigLab, {{3, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  // A Lab set has no channel 10; the call must fail before it moves any row.
  EXPECT_EQ(QsaSortDataSet(set, 10, true), kQsaMissingData);
  double v[kQsaColorValues];
  QsaMeasDataGetPatch(set, 0, v);
  EXPECT_EQ(v[0], 3);  // unchanged
  for (bool quick : {true, false}) {
    ASSERT_EQ(QsaSortDataSet(set, 0, quick), kQsaOk);
    for (int i = 0; i < 3; ++i) {
      QsaMeasDataGetPatch(set, i, v);
      EXPECT_EQ(v[0], i + 1);
    }
  }
  QsaMeasDataFree(set);
}

TEST(PointSetOps, NearestPointOfTheHull) {
  QsaMeasData* cube = QsaMeasDataNew(kQsaSigLab, 9, 0);
  for (int i = 0; i < 8; ++i) {
    // Three bits of i choose the low or high end of each channel: i = 5 gives (80, -30, 30).
    const double v[kQsaColorValues] = {i & 1 ? 80.0 : 20.0, i & 2 ? 30.0 : -30.0, i & 4 ? 30.0 : -30.0};
    QsaMeasDataSetPatch(cube, i, v);
  }
  const double centre[kQsaColorValues] = {50, 0, 0};
  // The ninth point lies inside and must not affect the hull.
  QsaMeasDataSetPatch(cube, 8, centre);
  TsmGamutSearch* search = TsmGamutSearchBuild(cube);
  ASSERT_NE(search, nullptr);
  struct Case {
    double in[3], out[3];
  } cases[] = {{{50, 10, 5}, {50, 10, 5}},    // inside: itself
               {{50, 60, 0}, {50, 30, 0}},    // beyond a face
               {{90, 40, 40}, {80, 30, 30}},  // beyond a corner
               {{10, 0, 40}, {20, 0, 30}}};   // beyond an edge
  for (const Case& c : cases) {
    // Each case runs with the search structure and without one. The casts give both list entries
    // the same pointer type, which the loop needs.
    for (const TsmGamutSearch* s : {static_cast<const TsmGamutSearch*>(search), static_cast<const TsmGamutSearch*>(nullptr)}) {
      double in[kQsaColorValues] = {c.in[0], c.in[1], c.in[2]}, out[kQsaColorValues], d2 = -1;
      ASSERT_EQ(QsaGamutNearestPoint(s, in, cube, out, &d2), kQsaOk);
      double expected = 0;
      for (int i = 0; i < 3; ++i) {
        // The search must be exact, while the way without it is only held to half a unit in each
        // channel.
        EXPECT_NEAR(out[i], c.out[i], s ? 1e-9 : 0.5) << c.in[0] << " " << i;
        expected += (c.in[i] - c.out[i]) * (c.in[i] - c.out[i]);
      }
      // The squared distance is compared only for the exact way, as half a unit of error in the
      // point would shift it too. Beyond the corner it is 10^2 + 10^2 + 10^2 = 300.
      if (s) {
        EXPECT_NEAR(d2, expected, 1e-9);
      }
    }
  }
  TsmGamutSearchFree(search);
  QsaMeasDataFree(cube);
}

// A grid cube of 125 points: beyond 50 points and without a search
// structure the nearest point comes from the printer model's inversion.
TEST(PointSetOps, NearestPointOfALargeSetWithoutSearch) {
  QsaMeasData* grid = QsaMeasDataNew(kQsaSigLab, 125, 0);
  for (int i = 0; i < 125; ++i) {
    // Splits i into three base-5 digits, each a step of 25: i = 37 has the digits 2, 2 and 1 and
    // gives (50, 50, 25).
    const double v[kQsaColorValues] = {25.0 * (i % 5), 25.0 * (i / 5 % 5), 25.0 * (i / 25)};
    QsaMeasDataSetPatch(grid, i, v);
  }
  // One point beyond a face, one beyond an edge and one inside that is not itself a grid point, so
  // the answer must be interpolated.
  struct Case {
    double in[3], out[3];
  } cases[] = {{{-10, 50, 50}, {0, 50, 50}}, {{110, 120, 30}, {100, 100, 30}}, {{40, 60, 70}, {40, 60, 70}}};
  for (const Case& c : cases) {
    double in[kQsaColorValues] = {c.in[0], c.in[1], c.in[2]}, out[kQsaColorValues], d2 = -1;
    ASSERT_EQ(QsaGamutNearestPoint(nullptr, in, grid, out, &d2), kQsaOk);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], c.out[i], 0.5) << c.in[0] << " " << i;
  }
  QsaMeasDataFree(grid);
}

// Thinning keeps the points that make the gamut: of a grid cube the eight
// corners stay and the centre goes (points on faces and edges go when the
// neighbour weights rebuild them within the tolerance), and a point just
// outside the hull of the others stays.
TEST(PointSetOps, ThinningKeepsTheHullCorners) {
  QsaMeasData* set = QsaMeasDataNew(kQsaSigLab, 28, 0);
  for (int i = 0; i < 27; ++i) {
    // Base-3 digits of i with steps of 50: i = 13 is the centre, (50, 50, 50).
    const double v[kQsaColorValues] = {50.0 * (i % 3), 50.0 * (i / 3 % 3), 50.0 * (i / 9)};
    QsaMeasDataSetPatch(set, i, v);
  }
  // One unit above the middle of the top face, so the other points cannot rebuild it.
  const double bump[kQsaColorValues] = {50, 50, 101};
  QsaMeasDataSetPatch(set, 27, bump);
  ASSERT_EQ(QsaThinPointSet(set), kQsaOk);
  int corners = 0, bumps = 0, centres = 0;
  for (int i = 0; i < QsaMeasDataGetCount(set); ++i) {
    double v[kQsaColorValues] = {};
    QsaMeasDataGetPatch(set, i, v);
    // Thinning removes rows and does not alter those it keeps, so the corners can be recognised by
    // exact values.
    const bool corner = (v[0] == 0 || v[0] == 100) && (v[1] == 0 || v[1] == 100) && (v[2] == 0 || v[2] == 100);
    corners += corner;
    bumps += v[2] == 101;
    centres += v[0] == 50 && v[1] == 50 && v[2] == 50;
  }
  EXPECT_EQ(corners, 8);
  EXPECT_EQ(bumps, 1);
  EXPECT_EQ(centres, 0);
  EXPECT_LT(QsaMeasDataGetCount(set), 28);

  // A single point has nothing to be rebuilt from and must survive; a null set is refused.
  QsaMeasData* single = MakeColourSet(kQsaSigLab, {{50, 0, 0}});
  ASSERT_EQ(QsaThinPointSet(single), kQsaOk);
  EXPECT_EQ(QsaMeasDataGetCount(single), 1);
  EXPECT_EQ(QsaThinPointSet(nullptr), kQsaBadArgument);
  QsaMeasDataFree(single);
  QsaMeasDataFree(set);
}

// The printing chart of the free ICC profiles thinned: far fewer patches
// that still rebuild every measured colour.
TEST(PointSetOps, ThinnedChartStillRebuildsEveryColour) {
  QsaMeasData* chart = nullptr;
  // Needs the FOGRA39L chart installed at this path; without it the test stops here.
  ASSERT_EQ(QsaMeasDataLoadText("/usr/share/color/icc/FOGRA39L.ti3", kQsaSigLab, false, false, &chart), kQsaOk);
  // Thinning works in place, so a copy is thinned and the full chart stays for the comparison.
  QsaMeasData* thinned = QsaMeasDataDuplicate(chart);
  ASSERT_EQ(QsaThinPointSet(thinned), kQsaOk);
  const int kept = QsaMeasDataGetCount(thinned);
  double worst = 0;
  for (int i = 0; i < QsaMeasDataGetCount(chart); ++i) {
    double v[kQsaColorValues] = {}, residual = 0;
    QsaMeasDataGetPatch(chart, i, v);
    // Measures how far the measured colour lies from what the thinned set can reach, as a squared
    // distance; the limit of 1.0 below therefore also means less than one Lab unit.
    ASSERT_EQ(QsaHullResidual(thinned, v, &residual), kQsaOk);
    worst = std::max(worst, residual);
  }
  std::printf("thinned chart: %d of %d patches kept, worst squared residual %.3f\n", kept,
              QsaMeasDataGetCount(chart), worst);
  EXPECT_LT(kept, QsaMeasDataGetCount(chart) / 2);
  EXPECT_LT(worst, 1.0);
  QsaMeasDataFree(thinned);
  QsaMeasDataFree(chart);
}

TEST(HueTable, LookupWrapsAndFillInterpolates) {
  TsmHueTable table;
  TsmHueTableInit(&table);
  // Three samples in parallel arrays; the table has to fill the hues between them, also across the
  // step from 250 back to 10.
  const double J[] = {50, 70, 30}, M[] = {40, 60, 20}, h[] = {10, 120, 250};
  ASSERT_EQ(TsmHueTableFill(&table, J, M, h, 3, kQsaSigJMh), kQsaOk);
  EXPECT_DOUBLE_EQ(TsmHueTableM(table, -10), TsmHueTableM(table, 350));
  EXPECT_DOUBLE_EQ(TsmHueTableJ(table, -10), TsmHueTableJ(table, 350));
  EXPECT_NEAR(TsmHueTableM(table, 120), 60, 1e-9);
  // Hue 65 is halfway from 10 to 120, so M is the mean of 40 and 60.
  EXPECT_NEAR(TsmHueTableM(table, 65), 50, 1e-9);
  // Across the seam: from 250 (20) to 370 (40), hue 0 lies 110/120 of the way.
  EXPECT_NEAR(TsmHueTableM(table, 0), 20 + 20 * 110.0 / 120, 1e-9);
  EXPECT_NEAR(TsmHueTableM(table, 0), TsmHueTableM(table, 359.99), 0.01);
  // The table runs on past a full turn of 3600 steps, and the entries there repeat those at its
  // start.
  EXPECT_DOUBLE_EQ(table.M[3601], table.M[1]);
  EXPECT_DOUBLE_EQ(TsmHueTableM(table, 360), TsmHueTableM(table, 0));

  const double one[] = {42};
  // With one sample there is nothing to interpolate between, so its value holds for the whole
  // circle. The same array serves as J and M, and only the first hue is read.
  ASSERT_EQ(TsmHueTableFill(&table, one, one, h, 1, kQsaSigJMh), kQsaOk);
  for (double at : {0.0, 10.0, 200.0, 359.9}) EXPECT_DOUBLE_EQ(TsmHueTableM(table, at), 42);

  // Six primaries, each flat over its hue width.
  const double primaries[6][3] = {{50, 60, 30}, {80, 70, 90}, {60, 50, 140},
                                  {70, 40, 200}, {30, 50, 260}, {55, 65, 330}};
  const double widths[6] = {5, 5, 5, 5, 5, 5};
  ASSERT_EQ(TsmHueTableFillFromPrimaries(&table, primaries, widths), kQsaOk);
  for (const auto& p : primaries) {
    // Four degrees either side stay within the width of 5, so the primary's own values must come
    // back: for the first row M is 60 at hue 26 and J is 50 at hue 34.
    EXPECT_NEAR(TsmHueTableM(table, p[2] - 4), p[1], 1e-9);
    EXPECT_NEAR(TsmHueTableJ(table, p[2] + 4), p[0], 1e-9);
  }
}

// Made-up colours of the cube corners: corner code k sits on a circle at
// the angle k / 2^n of a turn, so every corner lies on the outline.
QsaMeasData* CornerColours(const QsaMeasData* device, int n) {
  QsaMeasData* colours = QsaMeasDataNew(kQsaSigLab, device->count, 0);
  for (int code = 0; code < device->count; ++code) {
    double angle = 2 * kQsaPi * code / device->count;
    // The lightness rises by 0.1 with each code and thus marks the corner: with 16 corners code 4
    // sits at 90 degrees and becomes (50.4, 0, 40).
    const double lab[kQsaColorValues] = {50 + 0.1 * code, 40 * std::cos(angle), 40 * std::sin(angle)};
    QsaMeasDataSetPatch(colours, code, lab);
  }
  return colours;
}

// Builds all 2^n on-off combinations, where bit j of the code switches channel j. Code 0 has all
// channels low and the last code all high. The limit of channel 0 is used for every channel.
QsaMeasData* CubeCorners(icColorSpaceSignature space, int n) {
  QsaMeasData* device = QsaMeasDataNew(space, 1 << n, 0);
  double hi = QsaColorSpaceChannelMax(space, 0);
  for (int code = 0; code < (1 << n); ++code) {
    double v[kQsaColorValues] = {};
    // The values stop short of the ends of the range, so the corner search must accept patches
    // that are near a corner and not exactly on it.
    for (int j = 0; j < n; ++j) v[j] = code & (1 << j) ? hi * 0.97 : hi * 0.02;
    QsaMeasDataSetRow(device, code, v);
  }
  return device;
}

bool Holds(const QsaMeasData* set, const QsaColorRec& colour) {
  double v[kQsaColorValues];
  for (int i = 0; i < set->count; ++i) {
    QsaMeasDataGetPatch(set, i, v);
    // Two channels are enough here: the lightness steps of 0.1 are far wider than the tolerance,
    // so two codes cannot be mistaken for each other.
    if (std::fabs(v[0] - colour.value[0]) < 1e-6 && std::fabs(v[1] - colour.value[1]) < 1e-6) return true;
  }
  return false;
}

QsaColorRec ColourOf(const QsaMeasData* colours, int patch, icColorSpaceSignature working) {
  QsaColorRec colour;
  QsaMeasDataGetPatchColor(colours, patch, &colour);
  // Holds compares plain numbers, so the colour must first be in the space of the corner set.
  colour.ConvertTo(working);
  return colour;
}

TEST(DeviceCorners, CmykAndRgbCorners) {
  struct Case {
    icColorSpaceSignature space;
    int n;
    // Codes that must not appear among the corners: for CMYK no ink (0) and all four inks (15),
    // for RGB all channels low (0).
    std::vector<int> never;
  } cases[] = {{kQsaSigCMYK, 4, {0, 15}}, {kQsaSigRGB, 3, {0}}};
  for (const Case& c : cases) {
    QsaMeasData* device = CubeCorners(c.space, c.n);
    QsaMeasData* colours = CornerColours(device, c.n);
    QsaMeasData* corners = nullptr;
    ASSERT_EQ(TsmBuildDeviceCornerSet(device, colours, kQsaSigLab, &corners), kQsaOk);
    ASSERT_NE(corners, nullptr);
    EXPECT_GT(corners->count, 2);
    for (int code : c.never) EXPECT_FALSE(Holds(corners, ColourOf(colours, code, kQsaSigLab))) << code;
    if (c.space == kQsaSigRGB) {
      // RGB with all channels high is kept, unlike its counterpart at code 0.
      EXPECT_TRUE(Holds(corners, ColourOf(colours, 7, kQsaSigLab)));
    }
    // Sorted by hue.
    QsaMeasData* polar = QsaMeasDataDuplicate(corners);
    // A copy is converted so that the corner set stays in Lab; channel 2 of LCh is the hue.
    QsaMeasDataConvertWith(polar, kQsaSigLCh, QsaColorConvert);
    // Starts below the smallest hue, so the first corner passes the order check.
    double prev = -1, v[kQsaColorValues];
    for (int i = 0; i < polar->count; ++i) {
      QsaMeasDataGetPatch(polar, i, v);
      EXPECT_GE(v[2], prev);
      prev = v[2];
    }
    for (QsaMeasData* set : {device, colours, corners, polar}) QsaMeasDataFree(set);
  }
}

TEST(DeviceCorners, FormsAndMerge) {
  icColorSpaceSignature out = 0;
  EXPECT_EQ(TsmPolarForm(kQsaSigLab, &out), kQsaOk);
  EXPECT_EQ(out, kQsaSigLCh);
  EXPECT_EQ(TsmRectangularForm(kQsaSigJMh, &out), kQsaOk);
  EXPECT_EQ(out, kQsaSigJab);
  // XYZ has no hue angle, so there is no polar form to return.
  EXPECT_EQ(TsmPolarForm(kQsaSigXYZ, &out), kQsaNoConversion);
  QsaMeasData* a = MakeColourSet(kQsaSigLab, {{50, 0, 0}, {60, 0, 0}});
  QsaMeasData* b = MakeColourSet(kQsaSigLab, {{51, 0, 1}, {70, 0, 0}});
  QsaMeasData* merged = nullptr;
  // The second point of b is 10 away from its nearest neighbour in a and is added: 2 + 1 = 3.
  ASSERT_EQ(TsmMergeDistinct(a, b, &merged, 2.0), kQsaOk);
  EXPECT_EQ(merged->count, 3);  // (51, 0, 1) is within 2 of (50, 0, 0)
  QsaMeasData* xyz = MakeColourSet(kQsaSigXYZ, {{1, 1, 1}});
  // Distances between Lab and XYZ values mean nothing, so sets in different spaces are refused.
  EXPECT_EQ(TsmMergeDistinct(a, xyz, &merged, 2.0), kQsaBadArgument);
  for (QsaMeasData* set : {a, b, merged, xyz}) QsaMeasDataFree(set);
}

}  // namespace
