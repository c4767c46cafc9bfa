// The output-sample builder: set-up, the build's course and the corners of
// the ink cube with their thinning.
#include "engine/printer/output_sample_builder.h"

#include <cmath>
#include <set>

#include "colorlib/spaces/color_space_codes.h"
#include "engine/models/channel_curve_setup.h"
#include "engine/models/tone_curve_estimation.h"
#include "engine/printer/printer_data_preparation_steps.h"

namespace {

constexpr int kBlackChannel = 3;
constexpr double kDefaultPointsPerDimension = 15;
constexpr double kMaxErrorWithoutOptions = 1.0;

// Row i of the three sets describes one sample, so it has to leave all of them. After a failure
// the sets may be out of step and must not be used further.
QsaStatus DeleteRow(QsaSampleSets* sets, int i) {
  QsaStatus status = QsaMeasDataDeletePatch(sets->seeds.get(), i);
  if (status == kQsaOk) status = QsaMeasDataDeletePatch(sets->devices.get(), i);
  return status == kQsaOk ? QsaMeasDataDeletePatch(sets->labs.get(), i) : status;
}

// Calls visit with every combination of k of the n channels, in
// lexicographic order; stops at the first failure.
template <typename Visit>
QsaStatus ForEachCombination(int n, int k, int first, int* chosen, int depth, Visit visit) {
  // Each level starts behind the channel chosen before it, so no set of channels comes twice. For
  // n = 4 and k = 2 the order is 01, 02, 03, 12, 13, 23. With k above n nothing is visited and the
  // result is kQsaOk.
  if (depth == k) return visit(chosen);
  for (int c = first; c < n; ++c) {
    chosen[depth] = c;
    QsaStatus status = ForEachCombination(n, k, c + 1, chosen, depth + 1, visit);
    if (status != kQsaOk) return status;
  }
  return kQsaOk;
}

}  // namespace

OutputSampleBuilder::OutputSampleBuilder(const Inputs& inputs)
    : in_(inputs), hasOptions_(inputs.options != nullptr), simple_(nullptr), setup_(nullptr) {
  if (hasOptions_) {
    options_ = *inputs.options;
  } else {
    QsaInitMcsOptions(&options_);
    options_.MaxErrSolver = kMaxErrorWithoutOptions;
  }
  deviceSpace_ = QsaMeasDataGetColorSpace(in_.deviceSet);
  channels_ = QsaColorSpaceChannels(deviceSpace_);
  const double d = in_.end - in_.start;
  // Progress marks for the stages. From 0 to 1 they are 0, 0.1, 0.2, 0.68 and 1, the fourth being
  // 1 - 0.4 * (1 - 0.2).
  p_[0] = in_.start;
  p_[1] = p_[0] + 0.1 * d;
  p_[2] = p_[0] + 0.2 * d;
  p_[3] = p_[0] + d * (1 - 0.4 * (1 - p_[2]));
  p_[4] = in_.end;
  // setup_ stays null here, which Build answers with kQsaBadArgument.
  if (!in_.deviceSet || !in_.colourSet) return;
  QsaMeasData* modelColours = in_.spectralSet ? in_.spectralSet : in_.colourSet;
  simple_ = new SimplePrinterModel(in_.deviceSet, modelColours, QsaMeasDataGetColorSpace(in_.colourSet));
  // The evaluator must be set up after simple_ and before setup_, which receives its address.
  evaluator_.Init(simple_, in_.deviceSet, in_.colourSet, in_.spectralSet, hasOptions_ && options_.SmIntForOpt,
                  in_.callback, in_.callbackUser);
  // This holds for the corner and edge stages; Build sets the mode anew before it fills in the
  // samples.
  evaluator_.externalMode = !in_.modeFlag && hasOptions_ && options_.UseGopDirect;
  evaluator_.measuredMode = !in_.modeFlag && !(hasOptions_ && options_.DontUseTc);
  setup_ = new B2ASolverSetup(in_.inkOptions, deviceSpace_, in_.options, &evaluator_);
}

// Released in reverse order of creation, since setup_ works through the evaluator, which was given
// simple_.
OutputSampleBuilder::~OutputSampleBuilder() {
  delete setup_;
  delete simple_;
}

int OutputSampleBuilder::PointsPerDimension() const {
  return static_cast<int>(hasOptions_ ? options_.PtPerDim : kDefaultPointsPerDimension);
}

// Scales the fraction to 0 to 65535, so 0.5 is reported as 32767. The callback can end the build
// by returning something other than kQsaOk; without a callback the build simply goes on.
QsaStatus OutputSampleBuilder::Report(double fraction) const {
  if (!in_.progress) return kQsaOk;
  return in_.progress(in_.user, static_cast<int>(fraction * 65535));
}

// More than three channels are required because the separation needs a black channel to fill.
bool OutputSampleBuilder::HasSeparation() const {
  return in_.inkOptions && in_.inkOptions->useSeparation && in_.inkOptions->separation && channels_ > 3;
}

double OutputSampleBuilder::TotalInkLimit() const { return in_.inkOptions ? in_.inkOptions->totalInkLimit : -1.0; }

// The caller asks for an estimate or for both output sets. The stages have a fixed order: edges
// are derived from the corners, the optional grid joins the same sets, and tone curves must be
// fitted before the filling. The first failure skips the stages after it.
QsaStatus OutputSampleBuilder::Build(QsaMeasData** deviceOut, QsaMeasData** labOut, Estimate* estimate) {
  if (!estimate && (!deviceOut || !labOut)) return kQsaBadArgument;
  if (deviceOut) *deviceOut = nullptr;
  if (labOut) *labOut = nullptr;
  if (!setup_ || channels_ < 1 || channels_ > kQsaInkChannels) return kQsaBadArgument;
  QsaSampleSets corners, sets;
  int cornerCount = 0;
  QsaStatus status = Report(p_[0]);
  if (status == kQsaOk) status = BuildCorners(&corners, &cornerCount);
  if (status == kQsaOk) status = AddEdgeSamples(&corners, &sets);
  if (status == kQsaOk && hasOptions_ && options_.FillCoarse) status = AddCoarseGrid(&sets);
  if (status == kQsaOk && LacksRampPair(in_.deviceSet)) status = FitToneCurves();
  // Switched after the corners and edges, so those were evaluated under the constructor's setting,
  // while the filling no longer depends on UseGopDirect.
  evaluator_.externalMode = !in_.modeFlag;
  if (status == kQsaOk) status = FillSamples(&sets, cornerCount, deviceOut, labOut, estimate);
  return status;
}

// Looks for one level strictly between 0 and 100 at which both the first and the second channel
// were measured alone. Patches 50, 0, 0 and 0, 50, 0 make it false; with 40 in place of the second
// 50 it is true. Levels must match exactly.
bool LacksRampPair(const QsaMeasData* set) {
  std::set<double> firstLevels, secondLevels;
  for (int i = 0; i < QsaMeasDataGetCount(set); ++i) {
    double v[kQsaColorValues] = {};
    QsaMeasDataGetPatch(set, i, v);
    int nonZero = 0;
    for (int c = 0; c < set->channels && c < kQsaColorValues; ++c) nonZero += v[c] != 0 ? 1 : 0;
    // Paper and overprints say nothing about a single channel's ramp.
    if (nonZero != 1) continue;
    if (v[0] > 0 && v[0] < 100) firstLevels.insert(v[0]);
    if (v[1] > 0 && v[1] < 100) secondLevels.insert(v[1]);
  }
  for (double level : firstLevels)
    if (secondLevels.count(level)) return false;
  return true;
}

QsaStatus OutputSampleBuilder::FitToneCurves() {
  curves_ = std::make_unique<QsaChannelCurveRec>();
  QsaResetChannelCurves(curves_.get());
  return QsaBuildChannelResponseCurves(in_.deviceSet, in_.colourSet, curves_.get());
}

// Without fitted curves the colour passes unchanged. The result goes through a separate buffer, so
// a failure leaves device as it was, and values beyond channels_ are not touched.
QsaStatus OutputSampleBuilder::ApplyToneCurves(double* device) const {
  if (!curves_) return kQsaOk;
  double out[kQsaColorValues] = {};
  QsaStatus status = QsaColorApplyChannelCurves(curves_.get(), deviceSpace_, device, out);
  if (status == kQsaOk) std::copy(out, out + channels_, device);
  return status;
}

// The device colour starts as a copy of the wanted corner. With solve the solver may move that
// copy, while colour itself stays as the seed. The result is then evaluated and appended with the
// minimum distance and the total ink limit.
QsaStatus OutputSampleBuilder::AddCorner(QsaSampleSets* sets, const double* colour, const QsaColorRec* target,
                                         double minDistance, bool solve) {
  QsaInkSample sample{colour, {}, &evaluator_, sets->devices.get(), sets->labs.get(), minDistance, TotalInkLimit()};
  std::copy(colour, colour + kQsaColorValues, sample.device);
  if (solve) {
    double error = 0;
    QsaStatus status = setup_->SolveColor(sample.device, target, &error, colour, false, false, false);
    if (status != kQsaOk) return status;
  }
  return EvaluateAndAppend(&sample, deviceSpace_, sets->seeds.get());
}

// Offers each overprint of the given number of solid inks. Four channels taken two at a time give
// 6, of which 3 remain without black. Solids are passed with a minimum distance of 0, overprints
// with 1.
QsaStatus OutputSampleBuilder::AddOverprints(QsaSampleSets* sets, int inks, bool withoutBlack) {
  int chosen[kQsaColorValues];
  return ForEachCombination(channels_, inks, 0, chosen, 0, [&](const int* c) {
    double colour[kQsaColorValues] = {};
    for (int k = 0; k < inks; ++k) {
      // Success, not failure, so that the enumeration goes on to the next combination.
      if (withoutBlack && c[k] == kBlackChannel) return QsaStatus{kQsaOk};
      colour[c[k]] = 100;
    }
    return AddCorner(sets, colour, nullptr, inks == 1 ? 0.0 : 1.0, true);
  });
}

QsaStatus OutputSampleBuilder::BuildCorners(QsaSampleSets* corners, int* cornerCount) {
  // Paper, darkest colour, solids, pairs and triples come to at most 2^n + 1 rows, so they fit:
  // four channels offer 16 rows for a capacity of 26.
  const int capacity = (1 << channels_) + 10;
  corners->seeds.reset(QsaNewEmptyEngineSet(deviceSpace_, capacity));
  corners->devices.reset(QsaNewEmptyEngineSet(deviceSpace_, capacity));
  corners->labs.reset(QsaNewEmptyEngineSet(QsaMeasDataGetColorSpace(in_.colourSet), capacity));
  if (!corners->seeds || !corners->devices || !corners->labs) return kQsaOutOfMemory;
  const bool separation = HasSeparation();
  double paper[kQsaColorValues] = {}, darkest[kQsaColorValues] = {};
  // With a separation the darkest corner is given as CMY and black is left to the separation;
  // otherwise all channels are full and the solver aims at a colour of all zeros.
  for (int k = 0; k < (separation ? 3 : channels_); ++k) darkest[k] = 100;
  QsaColorRec black{};
  black.space = QsaMeasDataGetColorSpace(in_.colourSet);
  QsaStatus status = AddCorner(corners, paper, nullptr, 0.0, false);
  if (status == kQsaOk) status = AddCorner(corners, darkest, separation ? nullptr : &black, 0.0, true);
  int protectedCount = QsaMeasDataGetCount(corners->labs.get());
  if (status == kQsaOk) status = AddOverprints(corners, 1, separation);
  // Protection is a row count from the start, so paper, darkest colour and solids must be appended
  // before the overprints. With NoSoloInGmt the solids can be thinned too.
  if (!options_.NoSoloInGmt) protectedCount = QsaMeasDataGetCount(corners->labs.get());
  if (status == kQsaOk) status = AddOverprints(corners, 2, separation);
  if (status == kQsaOk) status = AddOverprints(corners, 3, separation);
  if (status == kQsaOk) status = ThinToHull(corners, protectedCount);
  if (status == kQsaOk) status = ThinByScore(corners, protectedCount);
  *cornerCount = QsaMeasDataGetCount(corners->labs.get());
  return status;
}

// Removes unprotected corners that share no hull edge with another row. Going backwards keeps the
// indexes still to be visited valid after a deletion.
QsaStatus OutputSampleBuilder::ThinToHull(QsaSampleSets* sets, int protectedCount) {
  const QsaMeasData* labs = sets->labs.get();
  for (int i = QsaMeasDataGetCount(labs) - 1; i >= protectedCount; --i) {
    bool edge = false;
    for (int o = 0; o < QsaMeasDataGetCount(labs) && !edge; ++o) edge = o != i && IsHullEdge(labs, i, o);
    if (edge) continue;
    QsaStatus status = DeleteRow(sets, i);
    if (status != kQsaOk) return status;
  }
  return kQsaOk;
}

// Deletes the lowest-scoring unprotected corner one at a time and scores again, because each
// deletion changes the neighbours of the rest. It ends when no unprotected row is left or the
// lowest score reaches the limit, whose fraction is cut off: 4.9 counts as 4.
QsaStatus OutputSampleBuilder::ThinByScore(QsaSampleSets* sets, int protectedCount) {
  const double limit = std::trunc(options_.GamutScoreLimit);
  for (;;) {
    QsaMeasData* labs = sets->labs.get();
    int lowest = -1;
    double lowestScore = 0;
    for (int i = protectedCount; i < QsaMeasDataGetCount(labs); ++i) {
      double nearest = 0, residual = 0;
      QsaStatus status = QsaLeaveOneOutResidual(labs, static_cast<int16_t>(i), &nearest, &residual);
      if (status != kQsaOk) return status;
      // Adding 1 keeps a zero in one factor from wiping out the other: nearest 2 and residual 0.5
      // score 3 * 1.5 = 4.5.
      const double score = (nearest + 1) * (residual + 1);
      // On equal scores the later row is taken, so earlier corners tend to stay.
      if (lowest < 0 || score <= lowestScore) lowest = i, lowestScore = score;
    }
    if (lowest < 0 || lowestScore >= limit) return kQsaOk;
    QsaStatus status = DeleteRow(sets, lowest);
    if (status != kQsaOk) return status;
  }
}
