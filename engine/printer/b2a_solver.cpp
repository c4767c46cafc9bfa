// The colour solver's set-up calls and its components.
#include "engine/printer/b2a_solver.h"

#include <algorithm>
#include <cmath>

#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/spectral_tables.h"
#include "engine/models/color_difference.h"
#include "engine/printer/metamerism_difference.h"

namespace {

// Sets up one colour match as n ink variables and m = n + 8 components, each with a target and a
// weight. SetStart fixes the wanted colour and the layout of the variables, and the other set-up
// calls build on these. EvaluateComponents then turns variables into device values, predicts the
// colour and fills the components. SetTargets, SetWeights and EvaluateComponents share the slot
// numbers, so a change of the layout has to be made in the three together.
constexpr int kBlack = 3;
constexpr double kFullInk = 100.0;
// A failed prediction puts L* this far from the target, a cost that the
// search steps away from (the optimiser cannot see the failure itself).
constexpr double kFailedPredictionOffset = 1000.0;

// The constructor passes this to the base class, which is built before n_ exists. Four channels
// with a separation give 3 variables and 11 components.
int VariableCount(const B2ASolver::Settings& s) { return s.separation ? s.channels - 1 : s.channels; }

// Removes the channel at index, moving the later ones down.
void RemoveChannel(double* values, int index) {
  for (int i = index; i + 1 < kQsaColorValues; ++i) values[i] = values[i + 1];
  values[kQsaColorValues - 1] = 0.0;
}

}  // namespace

void FoldBlackInColor(double* device, int channels) {
  const double k = device[kBlack];
  // With K = 50 a cyan of 20 becomes 50 + 0.5 * 20 = 60; inputs from 0 to 100 stay in that range.
  for (int i = 0; i < kBlack; ++i) device[i] = k + (1.0 - k / kFullInk) * device[i];
  for (int i = kBlack; i + 1 < channels; ++i) device[i] = device[i + 1];
  // With four channels the loop above moves nothing, and this line is what takes black out.
  if (channels > kBlack) device[channels - 1] = 0.0;
}

B2ASolver::B2ASolver(const Settings& settings)
    : Function(VariableCount(settings), VariableCount(settings) + 8), s_(settings), d_(settings.channels),
      n_(VariableCount(settings)), m_(n_ + 8), components_(m_) {
  double sum = 0.0;
  for (int i = 0; i < d_; ++i) sum += s_.inkParams ? s_.inkParams->inkPriorities[i] : 1.0;
  for (int i = 0; i < kQsaColorValues; ++i) {
    const double priority = s_.inkParams ? s_.inkParams->inkPriorities[i] : 1.0;
    // Priorities 1, 1 and 2 give costs 0.25, 0.25 and 0.5. A zero sum cannot be divided by, so
    // each ink then costs 1/d.
    inkCost_[i] = i >= d_ ? 0.0 : (sum == 0.0 ? 1.0 / d_ : priority / sum);
  }
}

// A limit of 0 is a real limit. Without one, four inks get 400, which inks of at most 100 cannot
// exceed.
double B2ASolver::TotalInkLimit() const { return s_.totalInkLimit < 0.0 ? d_ * kFullInk : s_.totalInkLimit; }

// Device values of clamped variables: with a separation black is made from
// the first three and the extra inks follow it.
void B2ASolver::ToDevice(const double* variables, double* device) const {
  QsaVectorFill(kQsaColorValues, device, 0.0);
  if (!s_.separation) {
    QsaVectorCopy(n_, variables, device);
    return;
  }
  // Variable 3 goes to device channel 4; black's slot keeps its 0 until the separation call.
  for (int i = 0; i < n_; ++i) device[i < kBlack ? i : i + 1] = variables[i];
  QsaSeparationParamSeparate(s_.separation, variables[0], variables[1], variables[2], device);
}

QsaStatus B2ASolver::Predict(const double* device, double* lab, double* spectrum) const {
  return s_.evaluator->Evaluate(device, lab, spectrum, 0.0, nullptr, false);
}

// p and preferred are read for kQsaColorValues values, whatever the channel count. start_ is
// filled last, so after a failure on a new solver it is still empty, which SetTargets and
// SetWeights test.
QsaStatus B2ASolver::SetStart(const double* p, bool foldBlack, const QsaColorRec* target,
                              const double* preferred) {
  double point[kQsaColorValues];
  QsaVectorCopy(kQsaColorValues, p, point);
  QsaVectorFill(kQsaColorValues, preferred_, 0.0);
  if (preferred) QsaVectorCopy(kQsaColorValues, preferred, preferred_);
  if (target) {
    const QsaStatus status = target->ConvertInto(kQsaSigLab, &target_);
    if (status != kQsaOk) return status;
  } else {
    double device[kQsaColorValues];
    QsaVectorCopy(kQsaColorValues, point, device);
    // Black is regenerated as ToDevice does it. With foldBlack the start keeps its own black here,
    // so the target is the colour before folding.
    if (s_.separation && !foldBlack) QsaSeparationParamSeparate(s_.separation, p[0], p[1], p[2], device);
    double lab[kQsaColorValues] = {};
    const QsaStatus status = Predict(device, lab, nullptr);
    if (status != kQsaOk) return status;
    QsaVectorCopy(kQsaColorValues, lab, target_.value);
    target_.space = kQsaSigLab;
  }
  // Both branches move the later inks down by one, so start and preferred values get the same
  // indices as the variables.
  if (s_.separation && foldBlack) {
    FoldBlackInColor(point, d_);
    FoldBlackInColor(preferred_, d_);
  } else if (s_.separation) {
    RemoveChannel(point, kBlack);
    RemoveChannel(preferred_, kBlack);
  }
  start_.assign(point, point + n_);
  return kQsaOk;
}

QsaStatus B2ASolver::SetBounds(const double* upper) {
  const bool test = s_.options->TestParam != 0;
  steps_.assign(n_, test ? 10.0 : 0.001);
  maxIter_ = 100;
  relStep_ = 0.0;
  stepTol_ = 0.001;
  resTol_ = 0.0;
  useStepTest_ = true;
  stopAtZero_ = false;
  adaptSteps_ = absoluteStepTest_ = clipEach_ = test;
  lower_.assign(n_, 0.0);
  upper_.resize(n_);
  // upper is in device order, so with a separation variable 3 takes the limit of channel 4.
  // EvaluateComponents clamps to 0..100 and does not apply these limits.
  for (int i = 0; i < n_; ++i) upper_[i] = upper[s_.separation && i >= kBlack ? i + 1 : i];
  minSum_ = maxSum_ = -1.0;
  return kQsaOk;
}

QsaStatus B2ASolver::SetTargets(bool shift, double x, const double* offsets) {
  if (start_.empty()) return kQsaBadArgument;
  targets_.assign(m_, 0.0);
  QsaVectorCopy(3, target_.value, targets_.data());
  for (int i = 0; i < n_; ++i) {
    double t = preferred_[i];
    // With x = 40 the range is -10 to 110: a preferred 60 becomes 80 with offset 0.5 and stops at
    // 110 with offset 2.
    if (shift && offsets) t = QsaClamp(t + x * offsets[i], -0.25 * x, kFullInk + 0.25 * x);
    targets_[5 + i] = t;
  }
  if (!s_.separation) return kQsaOk;
  const double chroma = std::hypot(target_.value[1], target_.value[2]);
  // Both pieces meet at 5 for chroma 20. Chroma 12 gives 3 and chroma 40 gives 52.5; from chroma
  // 60 on the threshold is at least 100, so extra inks go unpenalised.
  threshold_ = chroma < 20.0 ? chroma / 4.0 : 5.0 + 2.375 * (chroma - 20.0);
  // Start and preferred amounts are kept a tenth below the threshold, so the search neither begins
  // with an excess nor is drawn into one.
  const double most = 0.9 * threshold_;
  for (int i = kBlack; i < n_; ++i) {
    start_[i] = std::min(start_[i], most);
    targets_[5 + i] = std::min(targets_[5 + i], most);
  }
  return kQsaOk;
}

QsaStatus B2ASolver::SetWeights(bool weighPreferences, bool spectral, bool optionalTerms) {
  if (start_.empty()) return kQsaBadArgument;
  const McsOptions& o = *s_.options;
  const bool test = o.TestParam != 0;
  const double e = o.leastSquares ? 5.0 : 1000.0;
  const double h = s_.hasOptions ? o.weight : 1.0;
  const double lightness = target_.value[0];
  double l = 1.0;
  if (o.BlackLowWeight && lightness < 25.0) {
    const double k = o.leastSquares && !test ? 6.0 : 3.0;
    // l grows from 1 at L* 25 to its cap at L* 5: with k = 6, L* 10 gives 6 * 0.6 + 1 = 4.6, and
    // L* 5 or less gives 5.8. It divides the colour weights and, outside test mode, multiplies
    // those of the ink limit and the preferences.
    l = k * (1.0 - 0.04 * std::max(lightness, 5.0)) + 1.0;
  }
  const QsaMulticolorOptions* ink = s_.inkParams;
  const bool preferenceFlag = ink && ink->preferenceFlag;
  const bool costFlag = ink && ink->inkCostFlag;
  const bool robustFlag = ink && ink->robustnessFlag;
  weights_.assign(m_, 0.0);
  for (int j = 0; j < 3; ++j) weights_[j] = 1.0 / l;
  weights_[3] = test ? e : e * l;
  weights_[4] = s_.separation ? e : 0.0;
  const double f = weighPreferences || (optionalTerms && preferenceFlag) ? h : 1.0;
  for (int j = 0; j < n_; ++j) weights_[5 + j] = 0.01 * f * (test ? 1.0 : l);
  weights_[5 + n_] = optionalTerms && costFlag ? h : 0.0;
  weights_[6 + n_] = optionalTerms && robustFlag ? h : 0.0;
  weights_[7 + n_] = optionalTerms && spectral ? h : 0.0;
  // A term with zero weight is not computed at all; robustness alone costs up to d more
  // predictions per evaluation.
  robustness_ = optionalTerms && robustFlag && h > 0.0;
  metamerism_ = optionalTerms && spectral && h > 0.0;
  return kQsaOk;
}

// Extra inks above the threshold, relative to all their room.
double B2ASolver::ExtraInkExcess(const double* device) const {
  if (!s_.separation) return 0.0;
  double sum = 0.0;
  // With d = 4 the loop is empty, so d - 4 never divides as zero. Six channels, threshold 3 and
  // one ink at 23 add (20 / 200)^2 = 0.01.
  for (int i = kBlack + 1; i < d_; ++i) {
    if (device[i] > threshold_) sum += std::pow((device[i] - threshold_) / ((d_ - 4) * kFullInk), 2);
  }
  return sum;
}

// How much the colour moves when each ink above 1 % drops by 1 %.
double B2ASolver::Robustness(const double* device, const double* lab) const {
  double sum = 0.0;
  for (int w = 0; w < d_; ++w) {
    if (device[w] <= 1.0) continue;
    double lowered[kQsaColorValues], other[kQsaColorValues] = {};
    QsaVectorCopy(kQsaColorValues, device, lowered);
    lowered[w] -= 1.0;
    if (Predict(lowered, other, nullptr) == kQsaOk) sum += QsaSquaredDistance3(lab, other);
  }
  return sum / 15.0;
}

QsaStatus B2ASolver::EvaluateComponents(const double* x, double* components) {
  double clamped[kQsaColorValues] = {};
  double excess = 0.0;
  for (int i = 0; i < n_; ++i) {
    clamped[i] = QsaClamp(x[i], 0.0, kFullInk);
    // The model sees clamped values only, so the distance outside the range is charged here: -3
    // and 104 add 7.
    excess += std::fabs(x[i] - clamped[i]);
  }
  double device[kQsaColorValues], lab[kQsaColorValues] = {}, spectrum[kQsaSpectrumBands] = {};
  ToDevice(clamped, device);
  const QsaStatus status = Predict(device, lab, metamerism_ ? spectrum : nullptr);
  if (status != kQsaOk) return status;
  QsaVectorCopy(3, lab, components);
  const double total = QsaVectorSum(d_, device);
  components[3] = excess + std::max(0.0, total - TotalInkLimit());
  components[4] = ExtraInkExcess(device);
  QsaVectorCopy(n_, x, components + 5);
  components[5 + n_] = 0.01 * QsaVectorDot(d_, device, inkCost_);
  components[6 + n_] = robustness_ ? Robustness(device, lab) : 0.0;
  double lights[2 * kQsaSpectrumBands];
  // The ink parameters are not tested for null: SolveColor passes spectral as true only when it
  // has them.
  if (metamerism_) {
    QsaVectorCopy(kQsaSpectrumBands, s_.inkParams->metamerismLight1, lights);
    QsaVectorCopy(kQsaSpectrumBands, s_.inkParams->metamerismLight2, lights + kQsaSpectrumBands);
  }
  components[7 + n_] =
      metamerism_ ? 0.0025 * std::max(0.0, QsaMetamerismDifference(spectrum, lights, s_.adaptation, true)) : 0.0;
  return kQsaOk;
}

void B2ASolver::Evaluate(const double* x, double* f, int m) {
  if (EvaluateComponents(x, f) == kQsaOk) return;
  // Each component but L* then equals its target, so the offset alone makes the cost. SetTargets
  // must have run before.
  QsaVectorCopy(m, targets_.data(), f);
  f[0] += kFailedPredictionOffset;
}

int B2ASolver::Jacobian(const double*, double*, double*) { return kQsaUnsupportedOperation; }
