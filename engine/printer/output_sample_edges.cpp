// The output-sample builder's hull: hull edges of the corner colours, the
// samples along them and the coarse Lab grid.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "colorlib/numeric/numeric_kernel.h"
#include "engine/numerics/least_squares.h"
#include "engine/printer/local_device_fit.h"
#include "engine/printer/output_sample_builder.h"
#include "engine/printer/printer_data_preparation_steps.h"
#include "engine/printer/printer_model.h"

namespace {

// Decides which pairs of corner colours are edges of the Lab hull, lays solved device samples
// along those edges and then adds solved points of a coarse Lab grid. AddEdgeSamples copies the
// corners to the front of new sets and releases the old ones; AddCoarseGrid appends behind
// whatever it is given. Devices and labs grow in step, so that one index names the same sample in
// both. Progress runs from p_[0] to p_[1] along the edges and on to p_[2] over the grid.
constexpr double kBeyondPlane = 1e-6;
// Limit on the absolute cosine, about 0.0014 rad. A turn accepted in IsHullEdge is at least that
// large, so the sum of turns passes kMaxTurn after a bounded number of steps and the walk ends.
constexpr double kParallel = 0.999999;
constexpr double kMaxTurn = 2.9845130209103035;  // 0.95 pi
constexpr double kEdgeSpacing = 3.0;
constexpr double kCoarseMaxError = 5.0;
constexpr double kNewColour = 1.0;  // squared distance
// The Lab steps 16, 24 and 28 and the divisors of the progress in AddCoarseGrid are written for
// six steps and have to change with this.
constexpr int kCoarseSteps = 6;

struct Vec3 {
  double v[3];
};

Vec3 Point(const QsaMeasData* set, int i) {
  double values[kQsaColorValues] = {};
  QsaMeasDataGetPatch(set, i, values);
  return Vec3{{values[0], values[1], values[2]}};
}

Vec3 Minus(const Vec3& a, const Vec3& b) { return Vec3{{a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2]}}; }

Vec3 Cross(const Vec3& a, const Vec3& b) {
  return Vec3{{a.v[1] * b.v[2] - a.v[2] * b.v[1], a.v[2] * b.v[0] - a.v[0] * b.v[2], a.v[0] * b.v[1] - a.v[1] * b.v[0]}};
}

// The part of d orthogonal to e.
Vec3 Orthogonal(const Vec3& d, const Vec3& e) {
  const double ee = QsaVectorDot(3, e.v, e.v);
  // With a and b at the same colour e is zero; f is then 0 and d comes back unchanged instead of
  // being divided by zero.
  const double f = ee > 0 ? QsaVectorDot(3, d.v, e.v) / ee : 0;
  return Vec3{{d.v[0] - f * e.v[0], d.v[1] - f * e.v[1], d.v[2] - f * e.v[2]}};
}

// A point beyond the plane through a, b and i whose projection is not
// parallel to i's; -1 when there is none.
int PointBeyond(const QsaMeasData* labs, int a, int b, int i, const Vec3& e) {
  const Vec3 pa = Point(labs, a), di = Minus(Point(labs, i), pa);
  const Vec3 normal = Cross(di, e);
  const Vec3 ui = Orthogonal(di, e);
  for (int j = 0; j < QsaMeasDataGetCount(labs); ++j) {
    if (j == i || j == a || j == b) continue;
    const Vec3 dj = Minus(Point(labs, j), pa);
    // The sign of this product tells the side of the plane. The normal keeps the lengths of di and
    // e, so the tolerance is not a plain Lab distance.
    if (QsaVectorDot(3, dj.v, normal.v) <= kBeyondPlane) continue;
    const Vec3 uj = Orthogonal(dj, e);
    if (std::fabs(QsaVectorCosine(3, ui.v, uj.v)) < kParallel) return j;
  }
  return -1;
}

double Angle(const QsaMeasData* labs, int a, int i, int j, const Vec3& e) {
  const Vec3 pa = Point(labs, a);
  const Vec3 ui = Orthogonal(Minus(Point(labs, i), pa), e), uj = Orthogonal(Minus(Point(labs, j), pa), e);
  // Rounding can push the cosine of parallel vectors just past 1, where acos would give NaN and
  // spoil the sum of turns.
  return std::acos(std::clamp(QsaVectorCosine(3, ui.v, uj.v), -1.0, 1.0));
}

bool Ordered(const double* a, const double* b, int n) {
  for (int k = 0; k < n; ++k)
    if (a[k] > b[k]) return false;
  return true;
}

}  // namespace

// Wraps a half-plane around the segment: it starts at some third point and turns, in one fixed
// sense, to a point beyond until none is left. Then the rest lies on one side and the segment is
// an edge. Seen along the segment, points at 0, 60 and 120 degrees end with a turn of at most 120,
// an edge; points at 0, 120 and 240 exceed 171 degrees, so the segment runs through the inside.
bool IsHullEdge(const QsaMeasData* labs, int a, int b) {
  if (!labs || labs->channels != 3) return false;
  const Vec3 e = Minus(Point(labs, b), Point(labs, a));
  int i = 0;
  while (i == a || i == b) ++i;
  // With no third point there is nothing to turn to, and the pair counts as an edge.
  if (i >= QsaMeasDataGetCount(labs)) return true;
  double turned = 0;
  for (;;) {
    const int j = PointBeyond(labs, a, b, i, e);
    if (j < 0) return true;
    turned += Angle(labs, a, i, j, e);
    if (turned > kMaxTurn) return false;
    i = j;
  }
}

int QsaEdgeSteps(const int16_t* requested, int estimate) {
  double l = 1;
  // A request equal to the estimate gives l = 1 and 10 steps; 999 requested against an estimate of
  // 1999 gives log10(5) = 0.699 and 7 steps. The clamp keeps the result within 5 to 20.
  if (requested && *requested >= 1)
    l = std::clamp(std::log10(10.0 * (*requested + 1) / (estimate + 1)), 0.5, 2.0);
  return static_cast<int>(10 * l + 0.5);
}

QsaStatus OutputSampleBuilder::CountGridPointsInside(const QsaMeasData* labs, int* inside) const {
  // At least one division, as t divides below. With t = 4, L takes 100, 75, 50, 25 and 0, and a
  // and b run from -100 to 100 in steps of 50.
  const int t = std::max(PointsPerDimension(), 1);
  *inside = 0;
  for (int i = 0; i <= t; ++i)
    for (int j = 0; j <= t; ++j)
      for (int k = 0; k <= t; ++k) {
        const double lab[kQsaColorValues] = {100.0 - 100.0 * i / t, 200.0 * j / t - 100, 200.0 * k / t - 100};
        double residual = 0;
        QsaStatus status = QsaHullResidual(labs, lab, &residual);
        if (status != kQsaOk) return status;
        if (residual < kQsaSampleInsideHull) ++*inside;
      }
  return kQsaOk;
}

QsaStatus OutputSampleBuilder::AddEdge(QsaSampleSets* edges, const double* seedW, const double* seedI, int steps) {
  // If one seed has no channel above the other's, the path merely adds ink and stays linear.
  // Otherwise inks are exchanged and the root lifts the middle: halfway between 100/0 and 0/100,
  // 50/50 becomes 70.7/70.7, while 0 and 100 stay as they are.
  const bool ordered = Ordered(seedW, seedI, channels_) || Ordered(seedI, seedW, channels_);
  for (int k = 0; k <= steps; ++k) {
    // A full set ends the edge quietly with success; the remaining samples are dropped.
    if (edges->devices->count >= edges->devices->capacity) return kQsaOk;
    // The ends are drawn in by half a step because the corners themselves are already in the set.
    // Ten steps give the shares 0.05, 0.1, 0.2 and so on to 0.9 and 0.95 of seedW, 11 samples in
    // total.
    const double m = k == 0 ? 0.5 : k == steps ? steps - 0.5 : k;
    double device[kQsaColorValues] = {}, error = 0;
    for (int c = 0; c < channels_; ++c) {
      device[c] = m / steps * seedW[c] + (1 - m / steps) * seedI[c];
      if (!ordered) device[c] = 10 * std::sqrt(device[c]);
    }
    // SolveColor works on device in place, so the interpolated start is kept apart as the
    // preferred colour.
    double preferred[kQsaColorValues];
    std::copy(device, device + kQsaColorValues, preferred);
    QsaStatus status = setup_->SolveColor(device, nullptr, &error, preferred, false, false, false);
    QsaInkSample sample{nullptr, {}, &evaluator_, edges->devices.get(), edges->labs.get(), kEdgeSpacing,
                        TotalInkLimit()};
    std::copy(device, device + kQsaColorValues, sample.device);
    if (status == kQsaOk) status = EvaluateAndAppend(&sample, deviceSpace_, nullptr);
    if (status != kQsaOk) return status;
  }
  return kQsaOk;
}

QsaStatus OutputSampleBuilder::AddEdgeSamples(QsaSampleSets* corners, QsaSampleSets* edges) {
  if (!corners || !edges || !corners->labs) return kQsaBadArgument;
  // Borrowed from corners, so it must not be used once corners is cleared at the end. The early
  // returns before the edge loop leave corners intact.
  const QsaMeasData* labs = corners->labs.get();
  const int seeds = QsaMeasDataGetCount(corners->seeds.get());
  std::vector<std::pair<int, int>> pairs;
  // Pairs are stored by rising w, which lets the loop below walk them with a single cursor. The
  // pair of seeds 1 and 0 is taken without the hull test.
  for (int w = 0; w < seeds; ++w)
    for (int i = 0; i < w; ++i)
      if (w == 1 || IsHullEdge(labs, w, i)) pairs.emplace_back(w, i);
  int inside = 0;
  QsaStatus status = CountGridPointsInside(labs, &inside);
  if (status != kQsaOk) return status;
  const int edgeCount = static_cast<int>(pairs.size());
  // The 11 is the sample count of an edge at the default 10 steps. With 16 seeds, 300 grid points
  // inside and 24 edges the estimate is 16 + 500 + 264 = 780.
  int estimate = seeds + static_cast<int>(inside / 0.6 + 0.5) + 11 * edgeCount;
  if (in_.extraSet) estimate = static_cast<int>(0.8 * QsaMeasDataGetCount(in_.extraSet) + estimate);
  const int steps = QsaEdgeSteps(in_.requested, estimate);
  const int capacity = seeds + (steps + 1) * edgeCount + 100;
  edges->devices.reset(QsaNewEmptyEngineSet(deviceSpace_, capacity));
  edges->labs.reset(QsaNewEmptyEngineSet(QsaMeasDataGetColorSpace(labs), capacity));
  if (!edges->devices || !edges->labs) return kQsaOutOfMemory;
  // The corners go in first because FillSamples later takes the leading cornerCount Labs as the
  // hull.
  status = QsaMeasDataCopyValues(corners->devices.get(), edges->devices.get(), -1);
  if (status == kQsaOk) status = QsaMeasDataCopyValues(labs, edges->labs.get(), -1);
  size_t next = 0;
  for (int w = 0; w < seeds && status == kQsaOk && !options_.NoEdges; ++w) {
    for (; next < pairs.size() && pairs[next].first == w && status == kQsaOk; ++next) {
      double seedW[kQsaColorValues] = {}, seedI[kQsaColorValues] = {};
      QsaMeasDataGetPatch(corners->seeds.get(), w, seedW);
      // Interpolation starts from the unsolved seeds; AddEdge solves each mixed colour separately.
      QsaMeasDataGetPatch(corners->seeds.get(), pairs[next].second, seedI);
      status = AddEdge(edges, seedW, seedI, steps);
    }
    if (status == kQsaOk) status = Report(p_[0] + (p_[1] - p_[0]) * w / seeds);
  }
  *corners = QsaSampleSets{};
  return status;
}

QsaStatus OutputSampleBuilder::DeviceStart(QsaMeasData* labs, QsaMeasData* devices, const double* lab, double* device,
                                           bool* inside) const {
  int32_t within = 0;
  QsaStatus status = options_.SmInt
                         ? QsaFitLocalDeviceValues(labs, devices, lab, device, kQsaSampleLookupThreshold, &within)
                         : QsaInvertDeviceModelChecked(labs, devices, lab, device, kQsaSampleLookupThreshold, &within);
  *inside = status == kQsaOk && within != 0;
  // A colour out of reach is no failure: the status stays ok and inside is false, so callers have
  // to test both.
  return status;
}

QsaStatus OutputSampleBuilder::AddCoarsePoint(QsaSampleSets* sets, const double* lab) {
  double device[kQsaColorValues] = {}, colour[kQsaColorValues] = {}, error = 0;
  bool inside = false;
  QsaStatus status = DeviceStart(in_.colourSet, in_.deviceSet, lab, device, &inside);
  if (status != kQsaOk || !inside) return status;
  QsaColorRec target{};
  std::copy(lab, lab + 3, target.value);
  target.space = QsaMeasDataGetColorSpace(in_.colourSet);
  double preferred[kQsaColorValues];
  std::copy(device, device + kQsaColorValues, preferred);
  status = setup_->SolveColor(device, &target, &error, preferred, true, false, true);
  // A point that is out of gamut, solved too poorly or too close to a present sample is skipped
  // with an ok status, and the grid goes on.
  if (status != kQsaOk || error >= kCoarseMaxError) return status;
  status = PredictFinal(device, colour, kQsaSampleLookupThreshold, nullptr);
  if (status != kQsaOk || QsaNearestSquaredDistance(sets->labs.get(), colour) <= kNewColour) return status;
  status = QsaMeasDataAppendPatch(sets->devices.get(), device);
  return status == kQsaOk ? QsaMeasDataAppendPatch(sets->labs.get(), colour) : status;
}

QsaStatus OutputSampleBuilder::AddCoarseGrid(QsaSampleSets* sets) {
  const int count = QsaMeasDataGetCount(sets->devices.get());
  // Room for the present samples plus 216 grid points, so the appends cannot run out of space.
  const int room = count + kCoarseSteps * kCoarseSteps * kCoarseSteps;
  QsaSampleSets grown;
  grown.devices.reset(QsaNewEmptyEngineSet(deviceSpace_, room));
  grown.labs.reset(QsaNewEmptyEngineSet(QsaMeasDataGetColorSpace(sets->labs.get()), room));
  if (!grown.devices || !grown.labs) return kQsaOutOfMemory;
  QsaStatus status = QsaMeasDataCopyValues(sets->devices.get(), grown.devices.get(), -1);
  if (status == kQsaOk) status = QsaMeasDataCopyValues(sets->labs.get(), grown.labs.get(), -1);
  for (int i = 0; i < kCoarseSteps && status == kQsaOk; ++i)
    for (int j = 0; j < kCoarseSteps && status == kQsaOk; ++j) {
      for (int k = 0; k < kCoarseSteps && status == kQsaOk; ++k) {
        // L runs from 90 down to 10, a from -60 to 60 and b from -70 to 70.
        const double lab[kQsaColorValues] = {90.0 - 16 * i, 24.0 * j - 60, 28.0 * k - 70};
        status = AddCoarsePoint(&grown, lab);
      }
      if (status == kQsaOk) status = Report(p_[1] + (j / 6.0 + i) * (p_[2] - p_[1]) / 6);
    }
  // The caller's sets are replaced on success alone; after a failure they still hold the samples
  // they came with.
  if (status == kQsaOk) *sets = std::move(grown);
  return status;
}
