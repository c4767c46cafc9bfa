#include "engine/builders/matrix_curve_fit.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/tristimulus.h"
#include "engine/numerics/curve_utilities.h"
#include "engine/numerics/least_squares.h"
#include "engine/printer/vector_function.h"
#include "metrics/ochra/ochra_calculator.h"

namespace {

constexpr int kN = kTsmMatrixCurveEntries;
constexpr int kRounds = 8;
constexpr double kTop = 255;
constexpr double kBand = 12 / kTop;  // levels closer than this are averaged together
constexpr int kFrameRounds = 2;
constexpr double kBendWeight = 100;  // a bend of 1 % weighs as a colour difference of 1
constexpr double kBendLimit = 0.3;
// Rounds of the bent fit, the patches reweighed after each: the largest
// differences come down round after round, but more rounds would follow
// the readings' own scatter and predict the display less well.
constexpr int kWorstRounds = 3;
// The largest share of the fit a patch can reach: more would let the fit
// follow a single reading's scatter.
constexpr double kShareLimit = 5;

struct LevelPoint {
  double x, y;          // drive 0..1, response
  double spread = 0;    // the squared standard error of y
  double patches = 1;   // the effective number of patches behind y
};

// The response of a panel driven at x (0..1): ((x + a) / (1 + a))^g,
// 0 below -a.
double GainOffsetGamma(double x, double a, double g) {
  const double t = (x + a) / (1 + a);
  return t > 0 ? std::pow(t, g) : 0;
}

double At(const std::vector<double>& response, int channel, double drive) {
  const double at = std::clamp(drive, 0.0, kTop) * (kN - 1) / kTop;
  const int i = std::min(static_cast<int>(at), kN - 2);
  const double* r = response.data() + channel * kN;
  return r[i] + (r[i + 1] - r[i]) * (at - i);
}

// The matrix row by row: the light fitted on the three responses, weighted
// towards the relative error so that dark patches count.
QsaStatus FitMatrix(const std::vector<TsmMatrixCurvePatch>& patches, const std::vector<double>& response,
                    double* matrix) {
  const int n = static_cast<int>(patches.size());
  double top = 0;
  for (const auto& p : patches) top = std::max(top, p.light[1]);
  std::vector<double> basis(3 * size_t(n)), y(n), w(n);
  for (int i = 0; i < n; ++i) {
    for (int c = 0; c < 3; ++c) basis[size_t(c) * n + i] = At(response, c, patches[i].drive[c]);
    w[i] = std::pow(std::max(0.0, patches[i].light[1]) + 0.02 * top + 1e-9, -2.0);
  }
  for (int row = 0; row < 3; ++row) {
    for (int i = 0; i < n; ++i) y[i] = patches[i].light[row];
    QsaStatus status = QsaWeightedLeastSquares(3, n, basis.data(), y.data(), w.data(), matrix + 3 * row, false, false);
    if (status != kQsaOk) return status;
  }
  return kQsaOk;
}

// The weighted sums of drive x and response y over patches (w, w x, w y,
// w x^2, w x y, w y^2 and w^2).
struct LevelSum {
  double w = 0, wx = 0, wy = 0, wxx = 0, wxy = 0, wyy = 0, ww = 0;
  void Add(const LevelSum& o) {
    w += o.w;
    wx += o.wx;
    wy += o.wy;
    wxx += o.wxx;
    wxy += o.wxy;
    wyy += o.wyy;
    ww += o.ww;
  }
  // The squared standard error of the weighted mean: the scatter of the
  // responses about their straight line over the drive, over the
  // effective number of patches.
  double Spread() const {
    const double mx = wx / w, my = wy / w;
    const double sxx = wxx / w - mx * mx, sxy = wxy / w - mx * my, syy = wyy / w - my * my;
    const double scatter = std::max(0.0, sxx > 1e-12 ? syy - sxy * sxy / sxx : syy);
    return scatter * ww / (w * w);
  }
};
using LevelSums = std::map<long, LevelSum>;

long LevelKey(double drive) { return std::lround(drive * 1000); }

bool IsGrey(const TsmMatrixCurvePatch& p) { return p.drive[0] == p.drive[1] && p.drive[1] == p.drive[2]; }

// The levels at which the chart measures the channel alone.
std::set<long> RampLevels(const std::vector<TsmMatrixCurvePatch>& patches, int channel) {
  std::set<long> levels;
  for (const auto& p : patches)
    if (p.drive[channel] > 0 && p.drive[(channel + 1) % 3] <= 0 && p.drive[(channel + 2) % 3] <= 0)
      levels.insert(LevelKey(p.drive[channel]));
  return levels;
}

// A channel's response at each of its measured drive levels: every patch's
// level through the matrix's inverse, summed per level with weights that
// favour the patches where the channel gives most of the light.  A chart
// that measures the channel alone at two levels or more gives the levels:
// where the channels do not quite add up, a level only mixtures show (the
// greys between the ramp's steps) would bend the curve.  Below the ramp's
// lowest level the greys show the toe: there the channels are still too
// dim to disturb each other.  Level 0 is left out.
LevelSums ChannelSums(const std::vector<TsmMatrixCurvePatch>& patches, const std::vector<double>& response,
                      const double* inverse, int channel) {
  LevelSums sums;
  const std::set<long> ramp = RampLevels(patches, channel);
  for (const auto& p : patches) {
    const long key = LevelKey(p.drive[channel]);
    const bool toe = IsGrey(p) && !ramp.empty() && key < *ramp.begin();
    if (p.drive[channel] <= 0 || (ramp.size() >= 2 && ramp.count(key) == 0 && !toe)) continue;
    double linear[3], share[3];
    QsaMatrixTimesVector(3, inverse, p.light, linear);
    for (int c = 0; c < 3; ++c) share[c] = At(response, c, p.drive[c]);
    const double weight = std::pow(share[channel] / (share[0] + share[1] + share[2] + 1e-9), 2) + 1e-3;
    const double x = p.drive[channel] / kTop, y = linear[channel];
    sums[key].Add({weight, weight * x, weight * y, weight * x * x, weight * x * y, weight * y * y, weight * weight});
  }
  return sums;
}

// The weighted means of the levels within each narrow band, made
// non-decreasing, with their standard errors.
std::vector<LevelPoint> ChannelLevels(const LevelSums& sums) {
  std::vector<LevelPoint> points;
  double floor = 0, start = -1;
  LevelSum band;
  auto close = [&]() {
    if (band.w <= 0) return;
    floor = std::max(floor, band.wy / band.w);
    points.push_back({band.wx / band.w, floor, band.Spread(), band.w * band.w / band.ww});
    band = LevelSum();
  };
  for (const auto& [key, sum] : sums) {
    const double level = key / 1000.0 / kTop;
    if (level - start >= kBand) {
      close();
      start = level;
    }
    band.Add(sum);
  }
  close();
  return points;
}

struct Shape {
  double scale = 1, offset = 0, gamma = 2.2;
};

// Weighted squared relative error of the shape (its scale fitted in closed
// form); each point's shape value is taken once (the power is what a fit
// spends its time on).
double ShapeError(const std::vector<LevelPoint>& points, Shape* shape) {
  std::vector<double> at(points.size());
  double py = 0, pp = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const LevelPoint& q = points[i];
    const double p = at[i] = GainOffsetGamma(q.x, shape->offset, shape->gamma), w = 1 / ((q.y + 0.01) * (q.y + 0.01));
    py += w * p * q.y;
    pp += w * p * p;
  }
  shape->scale = pp > 0 ? py / pp : 1;
  double error = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const double d = shape->scale * at[i] - points[i].y;
    error += d * d / ((points[i].y + 0.01) * (points[i].y + 0.01));
  }
  return error;
}

// The gain-offset-gamma shape closest to the points: offsets on a grid,
// the gamma of each by golden-section search.
Shape FitShape(const std::vector<LevelPoint>& points) {
  Shape best;
  double bestError = ShapeError(points, &best);
  const double golden = (std::sqrt(5.0) - 1) / 2;
  for (int k = 0; k <= 50; ++k) {
    Shape s;
    s.offset = -0.2 + 0.01 * k;
    double lo = 0.8, hi = 4.0;
    for (int step = 0; step < 40; ++step) {
      Shape a = s, b = s;
      a.gamma = hi - golden * (hi - lo);
      b.gamma = lo + golden * (hi - lo);
      if (ShapeError(points, &a) < ShapeError(points, &b))
        hi = b.gamma;
      else
        lo = a.gamma;
    }
    s.gamma = (lo + hi) / 2;
    const double error = ShapeError(points, &s);
    if (error < bestError) {
      bestError = error;
      best = s;
    }
  }
  return best;
}

// Piecewise cubic through the points (x rising) with central slopes,
// sampled at the kN even positions; flat beyond the last point.
QsaStatus InterpolatePoints(const std::vector<LevelPoint>& points, double* out) {
  const int count = static_cast<int>(points.size());
  std::vector<double> slopes(count, 0.0);
  for (int i = 0; i < count; ++i) {
    const int lo = std::max(0, i - 1), hi = std::min(count - 1, i + 1);
    if (hi > lo) slopes[i] = (points[hi].y - points[lo].y) / (points[hi].x - points[lo].x);
  }
  int segment = 0;
  for (int j = 0; j < kN; ++j) {
    const double x = double(j) / (kN - 1);
    while (segment < count - 2 && x > points[segment + 1].x) ++segment;
    if (x >= points[count - 1].x) {
      out[j] = points[count - 1].y;
      continue;
    }
    const double xs[2] = {points[segment].x, points[segment + 1].x}, ys[2] = {points[segment].y, points[segment + 1].y};
    const double s[2] = {slopes[segment], slopes[segment + 1]};
    double c[4];
    QsaStatus status = QsaCubicSegment(xs, ys, s, c, false);
    if (status != kQsaOk) return status;
    out[j] = c[0] + x * (c[1] + x * (c[2] + x * c[3]));
  }
  return kQsaOk;
}

// How far the levels' differences from the shape are foretold by their
// neighbours': each inner level's difference against the straight line
// through its neighbours', as the least-squares factor (0..1) of the one
// on the other, each level weighed by its patches over its response (the
// shape's error weighting).  A departure the levels share (the device's own
// curve) is foretold and keeps its factor near 1; what single patches
// scatter (their noise) is not, and its factor falls towards 0.  Fewer than
// three levels foretell nothing.
double ForetoldShare(const std::vector<LevelPoint>& levels, const std::vector<double>& differences) {
  double product = 0, square = 0;
  for (size_t i = 1; i + 1 < levels.size(); ++i) {
    const double before = (levels[i + 1].x - levels[i].x) / (levels[i + 1].x - levels[i - 1].x);
    const double foretold = before * differences[i - 1] + (1 - before) * differences[i + 1];
    const double weight = levels[i].patches / ((levels[i].y + 0.01) * (levels[i].y + 0.01));
    product += weight * differences[i] * foretold;
    square += weight * foretold * foretold;
  }
  return square > 0 ? std::clamp(product / square, 0.0, 1.0) : 0.0;
}

// The share of each point's difference from the shape that is kept: the
// differences' true spread (their mean square less the points' mean
// squared error) over that plus the point's own squared error, so that a
// level measured without scatter keeps all of its difference and one whose
// patches scatter (noise) is drawn towards the shape.
std::vector<double> KeptShares(const std::vector<LevelPoint>& levels, const std::vector<double>& differences) {
  double squares = 0, spread = 0;
  for (size_t i = 0; i < levels.size(); ++i) {
    squares += differences[i] * differences[i];
    spread += levels[i].spread;
  }
  const double signal = std::max(0.0, squares - spread) / levels.size();
  std::vector<double> kept(levels.size(), 1.0);
  for (size_t i = 0; i < levels.size(); ++i)
    if (levels[i].spread > 0) kept[i] = signal / (signal + levels[i].spread);
  return kept;
}

// The channel's curve: the fitted shape plus the interpolated differences
// of the points from it, each drawn towards the shape by its level's
// scatter (a level without scatter is passed through) and, with
// kWithNeighbours, all of them by how far their neighbours foretell them;
// kept non-decreasing and ending at 1.
QsaStatus ChannelCurve(const std::vector<LevelPoint>& levels, TsmLevelNoise noise, double* curve) {
  const Shape shape = FitShape(levels);
  auto model = [&](double x) { return shape.scale * GainOffsetGamma(x, shape.offset, shape.gamma); };
  std::vector<double> offsets;
  for (const auto& q : levels) offsets.push_back(q.y - model(q.x));
  std::vector<double> kept = KeptShares(levels, offsets);
  const double foretold = noise == TsmLevelNoise::kWithNeighbours ? ForetoldShare(levels, offsets) : 1.0;
  for (double& share : kept) share *= foretold;
  std::vector<LevelPoint> differences{{0, -model(0)}};
  for (size_t i = 0; i < levels.size(); ++i) differences.push_back({levels[i].x, kept[i] * offsets[i]});
  QsaStatus status = InterpolatePoints(differences, curve);
  double floor = 0;
  for (int j = 0; j < kN && status == kQsaOk; ++j) {
    floor = std::max(floor, model(double(j) / (kN - 1)) + curve[j]);
    curve[j] = floor;
  }
  if (status == kQsaOk && curve[kN - 1] <= 0) return kQsaBadArgument;
  for (int j = 0; j < kN && status == kQsaOk; ++j) curve[j] /= curve[kN - 1];
  curve[0] = 0;
  return status;
}

QsaStatus RefineCurves(const std::vector<TsmMatrixCurvePatch>& patches, TsmLevelNoise noise, TsmMatrixCurves* out) {
  double inverse[9];
  if (QsaMatrix3Invert(out->matrix, inverse) != kQsaOk) return kQsaSingularMatrix;
  std::vector<double> next(out->response.size());
  for (int c = 0; c < 3; ++c) {
    const std::vector<LevelPoint> levels = ChannelLevels(ChannelSums(patches, out->response, inverse, c));
    if (levels.size() < 2) return kQsaBadArgument;
    QsaStatus status = ChannelCurve(levels, noise, next.data() + c * kN);
    if (status != kQsaOk) return status;
  }
  out->response.swap(next);
  return kQsaOk;
}

// The chart's white: the patch driven furthest (full drive, through a
// card ramp that may keep it below the curves' top).
const TsmMatrixCurvePatch& WhitePatch(const std::vector<TsmMatrixCurvePatch>& patches) {
  return *std::max_element(patches.begin(), patches.end(), [](const auto& a, const auto& b) {
    return a.drive[0] + a.drive[1] + a.drive[2] < b.drive[0] + b.drive[1] + b.drive[2];
  });
}

// How a colour difference from a measured colour is seen (the CIEDE2000
// weighting, taken at the measured colour): its a* stretched by the
// factor of near neutrals, the direction of its hue in that plane, and the
// weights of the lightness, chroma and hue differences.
struct SeenFrom {
  double stretch, along, across;  // a* factor; hue direction (a', b*) over chroma
  double weights[3];
};

SeenFrom SeenFromColour(const double* lab) {
  const double chroma = std::hypot(lab[1], lab[2]), c7 = std::pow(chroma, 7);
  SeenFrom seen{};
  seen.stretch = 1 + 0.5 * (1 - std::sqrt(c7 / (c7 + std::pow(25.0, 7))));
  const double a = lab[1] * seen.stretch, c = std::hypot(a, lab[2]);
  seen.along = c > 0 ? a / c : 1;
  seen.across = c > 0 ? lab[2] / c : 0;
  const double h = std::atan2(lab[2], a), degree = kQsaPi / 180;
  const double t = 1 - 0.17 * std::cos(h - 30 * degree) + 0.24 * std::cos(2 * h) + 0.32 * std::cos(3 * h + 6 * degree) -
                   0.20 * std::cos(4 * h - 63 * degree);
  const double fromMiddle = (lab[0] - 50) * (lab[0] - 50);
  seen.weights[0] = 1 / (1 + 0.015 * fromMiddle / std::sqrt(20 + fromMiddle));
  seen.weights[1] = 1 / (1 + 0.045 * c);
  seen.weights[2] = 1 / (1 + 0.015 * c * t);
  return seen;
}

// A colour as the fit compares it with the measured one it is seen from:
// lightness, chroma along the measured hue, and the hue difference.
void SeenColour(const SeenFrom& seen, const double* lab, double* out) {
  const double a = lab[1] * seen.stretch;
  out[0] = lab[0];
  out[1] = a * seen.along + lab[2] * seen.across;
  out[2] = lab[2] * seen.along - a * seen.across;
}

// The measured colours of the patches as the fit compares colours, with
// the weights of their differences and how each is seen.
void MeasuredColours(const std::vector<TsmMatrixCurvePatch>& patches, const TsmMatrixCurveFrame& frame,
                     std::vector<double>* labs, std::vector<double>* colours, std::vector<double>* weights,
                     std::vector<SeenFrom>* seen) {
  labs->resize(3 * patches.size());
  colours->resize(3 * patches.size());
  weights->resize(colours->size());
  seen->resize(patches.size());
  for (size_t i = 0; i < patches.size(); ++i) {
    double xyz[3], *lab = labs->data() + 3 * i;
    for (int k = 0; k < 3; ++k) xyz[k] = patches[i].light[k] + frame.black[k];
    QsaXYZToLab(xyz, frame.white, lab);
    (*seen)[i] = SeenFromColour(lab);
    SeenColour((*seen)[i], lab, colours->data() + 3 * i);
    std::copy((*seen)[i].weights, (*seen)[i].weights + 3, weights->data() + 3 * i);
  }
}

// The CIELAB of every patch as matrix and curves give it: the red and
// green columns free (x[0..2], x[3..5]), the blue column what the white
// patch leaves of the white above black, and each channel's curve bent by
// kShapes smooth terms (x[6..]) that vanish at no drive and at the white
// patch's drive, so that the white stays the white.  Their own values
// follow the colours as components of their own (targets 0): the curves
// leave the measured ramps only where the colours ask for it.
class LabOfFit : public Function {
 public:
  LabOfFit(const std::vector<TsmMatrixCurvePatch>& patches, const std::vector<double>& response,
           const TsmMatrixCurveFrame& frame, const std::vector<SeenFrom>& seen)
      : Function(kParameters, 3 * static_cast<int>(patches.size()) + kBends),
        patches_(patches),
        response_(response),
        frame_(frame),
        seen_(seen) {
    for (int c = 0; c < 3; ++c) {
      whiteDrive_[c] = WhitePatch(patches).drive[c];
      white_[c] = At(response, c, whiteDrive_[c]);
    }
  }

  // Whether the white patch shows the blue channel at all.
  bool HoldsBlue() const { return white_[2] > 0; }

  // The blue column of the free ones.
  void Blue(const double* x, double* blue) const {
    for (int k = 0; k < 3; ++k)
      blue[k] = (frame_.white[k] - frame_.black[k] - white_[0] * x[k] - white_[1] * x[3 + k]) / white_[2];
  }

  // Whether patch i is driven as the white patch (a reading of the white).
  bool AtWhite(size_t i) const {
    for (int c = 0; c < 3; ++c)
      if (patches_[i].drive[c] != whiteDrive_[c]) return false;
    return true;
  }

  // The factor the bends give a channel's response at a drive.
  double Bend(const double* x, int channel, double drive) const {
    if (drive <= 0 || drive >= whiteDrive_[channel]) return 1;
    double factor = 1;
    for (int k = 0; k < kShapes; ++k)
      factor += x[6 + channel * kShapes + k] * std::sin((k + 1) * kQsaPi * drive / whiteDrive_[channel]);
    return factor;
  }

  // The CIELAB of patch i at x.
  void PatchLab(const double* x, size_t i, double* lab) const {
    double blue[3], level[3], xyz[3];
    Blue(x, blue);
    for (int c = 0; c < 3; ++c) level[c] = At(response_, c, patches_[i].drive[c]) * Bend(x, c, patches_[i].drive[c]);
    for (int k = 0; k < 3; ++k) xyz[k] = frame_.black[k] + level[0] * x[k] + level[1] * x[3 + k] + level[2] * blue[k];
    QsaXYZToLab(xyz, frame_.white, lab);
  }

  void Evaluate(const double* x, double* f, int) override {
    for (size_t i = 0; i < patches_.size(); ++i) {
      double lab[3];
      PatchLab(x, i, lab);
      SeenColour(seen_[i], lab, f + 3 * i);
    }
    std::copy(x + 6, x + kParameters, f + 3 * patches_.size());
  }

  // The curves with their bends, kept non-decreasing.
  void BendCurves(const double* x, std::vector<double>* response) const {
    for (int c = 0; c < 3; ++c) {
      double floor = 0;
      for (int j = 0; j < kN; ++j) {
        double& r = (*response)[c * kN + j];
        r = floor = std::max(floor, r * Bend(x, c, j * kTop / (kN - 1)));
      }
    }
  }

  static constexpr int kShapes = 6;
  static constexpr int kBends = 3 * kShapes;
  static constexpr int kParameters = 6 + kBends;

 private:
  const std::vector<TsmMatrixCurvePatch>& patches_;
  const std::vector<double>& response_;
  const TsmMatrixCurveFrame& frame_;
  const std::vector<SeenFrom>& seen_;
  double whiteDrive_[3];
  double white_[3];  // the white patch's response per channel
};

// Each patch's share of the fit grows with its colour difference
// (CIEDE2000) over the mean, round after round and up to kShareLimit, so
// that the largest differences come down; answers the largest difference
// at x.  The white's readings keep their share and are left out: the fit
// holds the white, and what its readings scatter about it no fit can take
// away.
double WeighTheWorst(const LabOfFit& lab, const double* x, const std::vector<double>& measured,
                     const std::vector<double>& plain, std::vector<double>* shares, std::vector<double>* weights) {
  const Norvane::Ochra::Internals::OchraCalculator calculator;
  const Norvane::Ochra::KvMeasureConditions conditions;
  std::vector<size_t> counted;  // the patches other than the white's readings
  std::vector<double> differences(shares->size(), 0.0);
  double mean = 0;
  for (size_t i = 0; i < differences.size(); ++i) {
    if (lab.AtWhite(i)) continue;
    double fitted[3];
    lab.PatchLab(x, i, fitted);
    const double* m = measured.data() + 3 * i;
    differences[i] = calculator.GetDeltaE_2000(
        Norvane::Ochra::KvColorVector(float(m[0]), float(m[1]), float(m[2]), conditions),
        Norvane::Ochra::KvColorVector(float(fitted[0]), float(fitted[1]), float(fitted[2]), conditions), 1, 1, 1);
    mean += differences[i];
    counted.push_back(i);
  }
  const double worst = *std::max_element(differences.begin(), differences.end());
  if (counted.empty() || mean <= 0) return worst;
  mean /= counted.size();
  double total = 0;
  for (size_t i : counted)
    total += (*shares)[i] = std::min((*shares)[i] * std::max(differences[i], 1e-3 * mean) / mean, kShareLimit);
  for (size_t i : counted) (*shares)[i] *= counted.size() / total;
  for (size_t i = 0; i < differences.size(); ++i)
    for (size_t k = 3 * i; k < 3 * i + 3; ++k) (*weights)[k] = plain[k] * std::sqrt((*shares)[i]);
  return worst;
}

// The matrix with the least weighted colour difference over the chart,
// the white patch held at the white; the fit of the light is the start
// (and stays where the white patch shows no blue).  With bends the curves
// move too, and the fit is run again with the patches reweighed towards
// the largest differences: the round whose largest difference is least
// is kept.
QsaStatus RefineInLab(const std::vector<TsmMatrixCurvePatch>& patches, const TsmMatrixCurveFrame& frame, bool bends,
                      TsmMatrixCurves* out) {
  std::vector<double> measured, targets, weights;
  std::vector<SeenFrom> seen;
  MeasuredColours(patches, frame, &measured, &targets, &weights, &seen);
  const size_t colours = targets.size();
  targets.resize(colours + LabOfFit::kBends, 0.0);
  weights.resize(colours + LabOfFit::kBends, kBendWeight);
  LabOfFit lab(patches, out->response, frame, seen);
  if (!lab.HoldsBlue()) return kQsaOk;
  constexpr int n = LabOfFit::kParameters;
  double x[n] = {}, lower[n], upper[n], steps[n], cost = 0;
  bool isFree[n], done = false;
  for (int k = 0; k < 3; ++k) {
    x[k] = out->matrix[3 * k];
    x[3 + k] = out->matrix[3 * k + 1];
  }
  for (int i = 0; i < n; ++i) {
    const bool column = i < 6;
    lower[i] = column ? -frame.white[1] : -kBendLimit;
    upper[i] = column ? 2 * frame.white[1] : kBendLimit;
    steps[i] = column ? 1e-4 * frame.white[1] : 1e-6;
  }
  const std::vector<double> plain(weights);
  std::vector<double> shares(colours / 3, 1.0);
  double best[n], bestWorst = 1e300;
  std::copy(x, x + n, best);
  for (int round = 0; round < (bends ? kWorstRounds : 1); ++round) {
    for (int i = 0; i < n; ++i) isFree[i] = bends || i < 6;
    const int code = lab.Minimize(targets.data(), static_cast<int>(targets.size()), weights.data(), x, n, isFree,
                                  lower, upper, -1, -1, 0, steps, &cost, 60, 1e-9, 0, true, &done, false, -1, false,
                                  false, false, false);
    if (code == kMinimizeSingular) return kQsaSingularMatrix;
    if (!bends) continue;
    const double worst = WeighTheWorst(lab, x, measured, plain, &shares, &weights);
    if (worst < bestWorst) {
      bestWorst = worst;
      std::copy(x, x + n, best);
    }
  }
  if (bends) std::copy(best, best + n, x);
  double blue[3];
  lab.Blue(x, blue);
  for (int k = 0; k < 3; ++k) {
    out->matrix[3 * k] = x[k];
    out->matrix[3 * k + 1] = x[3 + k];
    out->matrix[3 * k + 2] = blue[k];
  }
  if (bends) lab.BendCurves(x, &out->response);
  return kQsaOk;
}

}  // namespace

double TsmMatrixCurveResponse(const TsmMatrixCurves& curves, int channel, double drive) {
  return At(curves.response, channel, drive);
}

QsaStatus TsmFitMatrixCurves(const std::vector<TsmMatrixCurvePatch>& patches, TsmMatrixCurves* out,
                             const TsmMatrixCurveFrame* frame, TsmLevelNoise noise) {
  if (!out || patches.size() < 4) return kQsaBadArgument;
  out->response.assign(3 * kN, 0.0);
  for (int c = 0; c < 3; ++c) QsaPowerRamp(kN, out->response.data() + c * kN, 2.2);
  QsaStatus status = FitMatrix(patches, out->response, out->matrix);
  for (int round = 0; round < kRounds && status == kQsaOk; ++round) {
    status = RefineCurves(patches, noise, out);
    if (status == kQsaOk) status = FitMatrix(patches, out->response, out->matrix);
  }
  for (int round = 0; frame && round < kFrameRounds && status == kQsaOk; ++round) {
    status = RefineInLab(patches, *frame, false, out);
    if (status == kQsaOk && round + 1 < kFrameRounds) status = RefineCurves(patches, noise, out);
  }
  if (frame && frame->alone && status == kQsaOk) status = RefineInLab(patches, *frame, true, out);
  return status;
}
