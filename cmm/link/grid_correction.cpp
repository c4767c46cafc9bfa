/*
 * Edits a filled link grid in place so that its neutral axis, colour corners and black ramp take
 * the wanted values. The axis passes work in two stages: correction curves are derived from the
 * axis nodes, then added to the nodes around the axis with a weight that falls off exponentially.
 * Corners use a linear fall-off inside a box instead. The two store helpers keep gridValues and
 * grid16 in step, but the passes read gridValues, so a grid that exists only as words goes through
 * QsaICCGridFrom16 first. A pass works on what the one before it left, so their order matters.
 */
#include "cmm/link/grid_correction.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "cmm/link/grid_smoothing.h"
#include "colorlib/numeric/numeric_kernel.h"

namespace {

constexpr int kCurveSize = 256;
// Nodes at or below this weight are skipped by ApplyAxisCurves. It is reached about 40.6 device
// units from the axis, just over 5 index steps in a 33-point grid.
constexpr double kMinimumWeight = 0.0005;

// The grid of a build record.
struct Grid {
  QsaLinkBuild* b;
  int g, in, out;
  // Device units between neighbouring nodes on a scale of 256: 8 for 33 points.
  double step;
  int64_t nodes;

  // step and nodes stay 0 for an unusable record, which also avoids dividing by zero for one grid
  // point, so Usable() has to be tested before either is used.
  explicit Grid(QsaLinkBuild* build) : b(build), g(build->gridPoints), in(build->inputChannels),
                                       out(build->outputChannels), step(0), nodes(0) {
    if (!Usable()) return;
    step = 256.0 / (g - 1);
    nodes = 1;
    for (int i = 0; i < in; ++i) nodes *= g;
  }
  // The limits of 4 inputs and 10 outputs match the fixed index[4] and delta[10] arrays of the
  // passes; raising one means enlarging those arrays too.
  bool Usable() const {
    return b->grid16 && b->gridValues && g >= 2 && g <= 33 && in >= 1 && in <= 4 && out >= 1 && out <= 10;
  }
  double& Value(int64_t node, int c) const { return b->gridValues[node * out + c]; }
  // The last input runs fastest: with three inputs of 33 points, node 1124 gives (1, 1, 2).
  // Entries from in onwards are not written, so index[3] has no meaning for three inputs.
  void Indices(int64_t node, int* index) const {
    for (int d = in - 1; d >= 0; --d, node /= g) index[d] = int(node % g);
  }
  int64_t Node(const int* index) const {
    int64_t node = 0;
    for (int d = 0; d < in; ++d) node = node * g + index[d];
    return node;
  }
  void StoreAxis(int64_t node, int c, double v) const {
    v = QsaClamp(v, 0, 255);
    Value(node, c) = v;
    b->grid16[node * out + c] = QsaLinkAxisWord(v);
  }
  // The word is v * 257 without the axis scaling: 128 gives 32896 here but 32767 through
  // StoreAxis, so the helper that stores a node last decides its word.
  void StorePlain(int64_t node, int c, double v) const {
    v = QsaClamp(v, 0, 255);
    Value(node, c) = v;
    b->grid16[node * out + c] = uint16_t(std::min(std::trunc(v * 257), 65535.0));
  }
};

using Curves = std::vector<std::vector<double>>;

// The spline through (x_i, y_i / 256) sampled at 256 positions, times 256.
bool SplineCurve(const std::vector<double>& x, const std::vector<double>& y, std::vector<double>* curve) {
  std::vector<double> scaled(y.size());
  for (size_t i = 0; i < y.size(); ++i) scaled[i] = y[i] / 256;
  curve->assign(kCurveSize, 0);
  return QsaSplineCurveFill(int32_t(x.size()), x.data(), scaled.data(), kCurveSize, curve->data(), 256, 1) == kQsaOk;
}

std::vector<double> AxisPositions(const Grid& grid, int from) {
  std::vector<double> x;
  // The last position is set to exactly 1.0 so that rounding in step cannot leave the spline short
  // of its end.
  for (int i = from; i < grid.g; ++i) x.push_back(i == grid.g - 1 ? 1.0 : i * grid.step / 256);
  return x;
}

// The node of axis position i, counted from the dark end: the diagonal
// (i, i, i), or the black axis (0, 0, 0, g - 1 - i), whose K index 0 is the
// paper white.
int64_t AxisNode(const Grid& grid, bool diagonal, int i) {
  int index[4] = {i, i, i, i};
  // K is the fastest index, so the node number on the black axis equals the K index. The black
  // passes rely on this when they use 0, j or k directly as a node.
  if (!diagonal) index[0] = index[1] = index[2] = 0, index[3] = grid.g - 1 - i;
  return grid.Node(index);
}

// Leaves the black of a four-channel output out of both the mean and the correction.
int CorrectedChannels(const Grid& grid) { return std::min(grid.out, 3); }

// Grey-balance corrections m - o_c along the axis.
bool BalanceCurves(const Grid& grid, bool diagonal, Curves* curves) {
  const int n = CorrectedChannels(grid);
  std::vector<double> x = AxisPositions(grid, 0);
  curves->assign(n, {});
  for (int c = 0; c < n; ++c) {
    std::vector<double> y;
    for (int i = 0; i < grid.g; ++i) {
      const int64_t node = AxisNode(grid, diagonal, i);
      double mean = 0;
      for (int k = 0; k < n; ++k) mean += grid.Value(node, k) / n;
      // Axis outputs 100, 110 and 120 have the mean 110 and give +10, 0 and -10; added at full
      // weight, these make the three equal.
      y.push_back(mean - grid.Value(node, c));
    }
    if (!SplineCurve(x, y, &(*curves)[c])) return false;
  }
  return true;
}

// Shadow curves minus the full axis curves: the dark end drawn from black
// straight into the axis from 30 % of the grid on.
bool ShadowCurves(const Grid& grid, bool diagonal, Curves* curves) {
  const int n = CorrectedChannels(grid);
  // With 33 points this is 10: nodes 1 to 9 are dropped and the spline runs from 0 at the dark end
  // to node 10.
  const int from = int(0.3f * grid.g + 0.5);
  std::vector<double> xAll = AxisPositions(grid, 0), xShadow = AxisPositions(grid, from);
  xShadow.insert(xShadow.begin(), 0.0);
  curves->assign(n, {});
  for (int c = 0; c < n; ++c) {
    std::vector<double> all, shadow{0.0}, full, dark;
    for (int i = 0; i < grid.g; ++i) all.push_back(grid.Value(AxisNode(grid, diagonal, i), c));
    shadow.insert(shadow.end(), all.begin() + from, all.end());
    if (from == 0 || !SplineCurve(xAll, all, &full) || !SplineCurve(xShadow, shadow, &dark)) return false;
    // Kept as a difference so that ApplyAxisCurves can add it: at weight 1 the old axis curve
    // becomes the new one, and nodes off the axis move part of the way.
    for (int k = 0; k < kCurveSize; ++k) dark[k] -= full[k];
    (*curves)[c] = dark;
  }
  return true;
}

// Distance from the axis in grid indices, and the axis position of the node.
void AxisDistance(const Grid& grid, bool diagonal, const int* index, double* distance, double* position) {
  // The diagonal distance is taken at right angles to the grey line: (4, 5, 6) has position 5 and
  // distance sqrt(2). On the black axis K gives only the position, flipped to count from the dark
  // end as in AxisNode.
  if (diagonal) {
    const double mean = (index[0] + index[1] + index[2]) / 3.0;
    double sum = 0;
    for (int d = 0; d < 3; ++d) sum += (index[d] - mean) * (index[d] - mean);
    *distance = std::sqrt(sum);
    *position = mean;
  } else {
    *distance = std::sqrt(double(index[0] * index[0] + index[1] * index[1] + index[2] * index[2]));
    *position = grid.g - 1 - index[3];
  }
}

// The weight is 1 on the axis and 1/20 at 16 device units, which is two index steps with 33
// points.
double AxisWeight(const Grid& grid, double distance, double log20) {
  return distance == 0 ? 1.0 : std::exp(-distance * grid.step * log20 / 16);
}

void ApplyAxisCurves(const Grid& grid, bool diagonal, const Curves& curves) {
  int index[4];
  for (int64_t node = 0; node < grid.nodes; ++node) {
    grid.Indices(node, index);
    double distance, position;
    AxisDistance(grid, diagonal, index, &distance, &position);
    const double w = AxisWeight(grid, distance, std::log(20.0));
    if (w <= kMinimumWeight) continue;
    int at = int(position * grid.step + 0.5);
    // The light end comes out as 256, one past the last curve entry, and is folded back to 255.
    if (at > 254) at = 255;
    for (size_t c = 0; c < curves.size(); ++c)
      grid.StoreAxis(node, int(c), grid.Value(node, int(c)) + w * curves[c][at]);
  }
}

// The diagonal needs three inputs, the black axis four. All curves are complete before the first
// store, so a failed spline leaves the grid as it was.
QsaStatus AxisPass(QsaLinkBuild* build, bool diagonal, bool shadows) {
  Grid grid(build);
  if (!grid.Usable() || grid.in != (diagonal ? 3 : 4)) return kQsaOk;
  Curves curves;
  if (!(shadows ? ShadowCurves(grid, diagonal, &curves) : BalanceCurves(grid, diagonal, &curves))) return kQsaOk;
  ApplyAxisCurves(grid, diagonal, curves);
  return kQsaOk;
}

// Links whose device values run the other way on the two sides.
bool Inverting(const QsaLinkBuild* b) {
  return (b->sourceSpace == kQsaSigCMYK && b->destinationSpace == kQsaSigRGB) ||
         (b->sourceSpace == kQsaSigRGB && b->destinationSpace == kQsaSigCMYK);
}

// The outputs of one corner moved to their targets, the box around it by
// 1 - d / R.
void FixOneCorner(const Grid& grid, const int* corner, int radius, int channels) {
  const int64_t at = grid.Node(corner);
  // Computed before the loops because the corner node itself is rewritten in them. Outputs beyond
  // the input count keep a delta of 0.
  double delta[10] = {};
  for (int c = 0; c < channels && c < grid.in; ++c) {
    const double input = corner[c] == grid.g - 1 ? 255 : 0;
    delta[c] = (Inverting(grid.b) ? 255 - input : input) - grid.Value(at, c);
  }
  // A dimension the grid does not have keeps the range 0 to 1, so its loop runs exactly once.
  int lo[4] = {}, hi[4] = {1, 1, 1, 1}, index[4] = {};
  for (int d = 0; d < grid.in; ++d) {
    lo[d] = std::max(corner[d] - radius, 0);
    hi[d] = std::min(corner[d] + radius, grid.g);
  }
  for (index[0] = lo[0]; index[0] < hi[0]; ++index[0])
    for (index[1] = lo[1]; index[1] < hi[1]; ++index[1])
      for (index[2] = lo[2]; index[2] < hi[2]; ++index[2])
        for (index[3] = lo[3]; index[3] < hi[3]; ++index[3]) {
          double d2 = 0;
          bool origin = true;
          for (int d = 0; d < grid.in; ++d) {
            d2 += double(index[d] - corner[d]) * (index[d] - corner[d]);
            origin &= index[d] == 0;
          }
          // With radius 3 the weights at distances 0, 1, 2 and 3 are 1, 0.667, 0.333 and 0.
          const double w = 1 - std::sqrt(d2) / radius;
          if (origin || w <= 0.001) continue;  // the node of no colorant is never moved
          const int64_t node = grid.Node(index);
          for (int c = 0; c < channels; ++c) grid.StorePlain(node, c, grid.Value(node, c) + w * delta[c]);
        }
}

}  // namespace

uint16_t QsaLinkAxisWord(double v) {
  // The factor is 255/256 up to 128 and then rises linearly to 1 at 255, so the two parts meet
  // without a jump: 128 gives 32767.
  const double s = v <= 128 ? 0.99609375 : 0.99609375 + (v - 128) / (256.0 * 127);
  return uint16_t(std::min(std::trunc(s * v * 257), 65535.0));
}

QsaStatus QsaICCFixNeutralAxis(QsaLinkBuild* build) { return AxisPass(build, true, false); }
QsaStatus QsaICCFixNeutralShadows(QsaLinkBuild* build) { return AxisPass(build, true, true); }
QsaStatus QsaICCFixBlackAxis(QsaLinkBuild* build) { return AxisPass(build, false, false); }

QsaStatus QsaICCFixBlackShadows(QsaLinkBuild* build) {
  AxisPass(build, false, true);
  Grid grid(build);
  if (!grid.Usable() || grid.in != 4) return kQsaOk;
  // Node 0 is the paper white. The curves can leave it just short of full, so a channel above 254
  // is set to 255.
  for (int c = 0; c < grid.out; ++c)
    if (grid.Value(0, c) > 254) grid.StoreAxis(0, c, 255);
  return kQsaOk;
}

QsaStatus QsaICCFixCorners(QsaLinkBuild* build) {
  Grid grid(build);
  if (!grid.Usable() || grid.in < 3 || build->cornerRadius <= 0) return kQsaOk;
  // Keeps the corner correction away from black when three inputs feed four or more outputs.
  const int channels = grid.in == 3 && grid.out >= 4 ? 3 : grid.out;
  // Patterns 0 and 7 are left out, so the corners with all three inputs at their lowest or highest
  // are no targets. The first input is the high bit: 6 means (g - 1, g - 1, 0), and a K index
  // stays 0. Where boxes overlap, a later corner builds on the values stored by an earlier one.
  for (int bits = 1; bits < 7; ++bits) {
    int corner[4] = {};
    for (int d = 0; d < 3; ++d) corner[d] = (bits >> (2 - d)) & 1 ? grid.g - 1 : 0;
    FixOneCorner(grid, corner, build->cornerRadius, channels);
  }
  return kQsaOk;
}

QsaStatus QsaICCRampDarkBlack(QsaLinkBuild* build) {
  Grid grid(build);
  if (!grid.Usable() || grid.in != 4 || grid.out != 4) return kQsaOk;
  // With 33 points a is 10, s is 22 and the span 80. A black of 200 at node 22 then climbs by 5.5
  // per node and meets 255 at node 32.
  const int a = int(0.3f * grid.g + 0.5), s = grid.g - a - 1;
  if (a <= 0 || s < 0) return kQsaOk;
  const double span = a * grid.step, target[4] = {0, 0, 0, 255};
  double start[4], slope[4];
  for (int c = 0; c < 4; ++c) {
    start[c] = grid.Value(s, c);
    slope[c] = (target[c] - start[c]) / span;
  }
  for (int j = s; j < grid.g; ++j)
    for (int c = 0; c < 4; ++c)
      grid.StoreAxis(j, c, j == grid.g - 1 ? target[c] : start[c] + (j - s) * grid.step * slope[c]);
  return kQsaOk;
}

QsaStatus QsaICCCleanBlackAxis(QsaLinkBuild* build) {
  Grid grid(build);
  if (!grid.Usable() || grid.in != 4 || grid.out != 4) return kQsaOk;
  // A copy of the axis is needed because its nodes are the first to be rewritten, while later
  // nodes still subtract the old values of their K level.
  std::vector<std::vector<double>> r(grid.g, std::vector<double>(4));
  std::vector<uint16_t> curve(grid.g);
  for (int k = 0; k < grid.g; ++k) {
    for (int c = 0; c < 4; ++c) r[k][c] = grid.Value(k, c);
    const double v = std::trunc(std::trunc(r[k][3] * 257) + 0.4f * (r[k][0] + r[k][1] + r[k][2]) / 3);
    curve[k] = uint16_t(QsaClamp(v, 0, 65535));
  }
  const bool kCorrected = QsaICCSmoothCurve16(curve.data(), int16_t(grid.g), 9) == kQsaOk;
  // Turns r[k][3] from the black value into old minus smoothed: black 100 with a smoothed word of
  // 26214, that is 102, gives -2, and the subtraction below brings the axis node to 102.
  if (kCorrected)
    for (int k = 0; k < grid.g; ++k) r[k][3] -= std::trunc(curve[k] / 257.0);
  const double log20 = -std::log(double(0.05f));
  int index[4];
  for (int64_t node = 0; node < grid.nodes; ++node) {
    grid.Indices(node, index);
    double distance, position;
    AxisDistance(grid, false, index, &distance, &position);
    const double w = AxisWeight(grid, distance, log20);
    const int k = index[3];
    // At weight 1 the whole axis value is removed, so the black axis ends without C, M and Y;
    // nodes of the same K lose less the farther out they lie.
    for (int c = 0; c < 3; ++c) grid.StoreAxis(node, c, grid.Value(node, c) - w * r[k][c]);
    if (kCorrected) grid.StoreAxis(node, 3, grid.Value(node, 3) - w * r[k][3]);
    // Puts the black word into the plain v * 257 form at every node, whether or not the smoothing
    // succeeded.
    grid.StorePlain(node, 3, grid.Value(node, 3));
  }
  return kQsaOk;
}

// count is a number of values, nodes times channels. This undoes the plain scaling, not the axis
// one: 128 stored as the axis word 32767 reads back as about 127.5.
QsaStatus QsaICCGridFrom16(int32_t count, QsaLinkBuild* build) {
  if (!build || !build->grid16 || !build->gridValues || count < 0) return kQsaBadArgument;
  for (int32_t i = 0; i < count; ++i) build->gridValues[i] = std::min(build->grid16[i] / 257.0, 255.0);
  return kQsaOk;
}
