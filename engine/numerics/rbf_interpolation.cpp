#include "engine/numerics/rbf_interpolation.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "colorlib/measure/meas_data.h"
#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/color_space_codes.h"
#include "framework/core/status.h"
#include "engine/numerics/singular_value_decomposition.h"

namespace {

constexpr int kMaxPoints = 32767;
constexpr int kMaxChannels = 10;
constexpr double kUsed = 1e20;
constexpr double kSearchStart = 1e30;

// True when a sorts before b, coordinates compared in channel order.
bool Less(const QsaInterpolationPoint& a, const QsaInterpolationPoint& b, int channels) {
  for (int c = 0; c < channels; ++c) {
    if (a[c] != b[c]) return a[c] < b[c];
  }
  return false;
}

bool SameValues(const QsaInterpolationPoint& a, const QsaInterpolationPoint& b, int channels) {
  for (int c = 0; c < channels; ++c) {
    if (a[c] != b[c]) return false;
  }
  return true;
}

// The points of a pair of data sets: every patch of the input set with the
// patch of the same index of the output set, over the channel counts of
// the sets' colour spaces.
struct PointSets {
  int count = 0;
  int inputChannels = 0;
  int outputChannels = 0;
  std::vector<QsaInterpolationPoint> inputs;
  std::vector<QsaInterpolationPoint> outputs;
};

// 20003 for a missing set or an output set with fewer patches, the patch
// reader's status (20107 above ten channels), 21002 without memory.
QsaStatus ReadPointSets(const QsaMeasData* inputs, const QsaMeasData* outputs, PointSets* sets) {
  if (!inputs || !outputs) return kQsaBadArgument;
  const int count = QsaMeasDataGetCount(inputs);
  if (QsaMeasDataGetCount(outputs) < count) return kQsaBadArgument;
  sets->count = count;
  sets->inputChannels = QsaColorSpaceChannels(QsaMeasDataGetColorSpace(inputs));
  sets->outputChannels = QsaColorSpaceChannels(QsaMeasDataGetColorSpace(outputs));
  try {
    sets->inputs.assign(count, QsaInterpolationPoint{});
    sets->outputs.assign(count, QsaInterpolationPoint{});
  } catch (const std::bad_alloc&) {
    return kQsaOutOfMemory;
  }
  for (int i = 0; i < count; ++i) {
    QsaStatus status = QsaMeasDataGetPatch(inputs, i, sets->inputs[i].data());
    if (status == kQsaOk) status = QsaMeasDataGetPatch(outputs, i, sets->outputs[i].data());
    if (status != kQsaOk) return status;
  }
  return kQsaOk;
}

}  // namespace

bool Interpolation::Matches(const QsaMeasData*, const QsaMeasData*) const { return false; }

QsaStatus Interpolation::EvaluateJacobian(const QsaInterpolationPoint&, QsaJacobian) const { return kQsaOk; }

QsaStatus Interpolation::EvaluateWithJacobian(const QsaInterpolationPoint&, double*, QsaJacobian) const {
  return kQsaOk;
}

void RBFInterpolation::Clear() {
  centreCount_ = inputChannels_ = outputChannels_ = status_ = fittedCount_ = 0;
  weights_.clear();
  centres_.clear();
  fittedInputs_.clear();
  fittedOutputs_.clear();
}

double RBFInterpolation::Distance(const QsaInterpolationPoint& a, const QsaInterpolationPoint& b) const {
  double difference[kMaxChannels];
  QsaVectorSub(inputChannels_, a.data(), b.data(), difference);
  return std::sqrt(QsaVectorNormSq(inputChannels_, difference));
}

QsaStatus RBFInterpolation::Fit(int count, int inputChannels, const QsaInterpolationPoint* inputs,
                                int outputChannels, const QsaInterpolationPoint* outputs, int maxCentres) {
  Clear();
  if (count <= 0 || count > kMaxPoints || inputChannels < 1 || inputChannels > kMaxChannels ||
      outputChannels < 1 || outputChannels > kMaxChannels || !inputs || !outputs || maxCentres < 1) {
    status_ = kQsaBadArgument;
    return status_;
  }
  inputChannels_ = static_cast<int16_t>(inputChannels);
  outputChannels_ = static_cast<int16_t>(outputChannels);
  QsaStatus status;
  try {
    status = RunFit(count, inputs, outputs, maxCentres);
  } catch (const std::bad_alloc&) {
    status = kQsaOutOfMemory;
  }
  if (status != kQsaOk && status != kQsaIterationLimit) return Fail(status);
  status_ = status;
  return status_;
}

// An empty model that rejects every data set until the next good fit.
QsaStatus RBFInterpolation::Fail(QsaStatus status) {
  Clear();
  fittedCount_ = -1;
  status_ = status;
  return status_;
}

QsaStatus RBFInterpolation::Fit(const QsaMeasData* inputs, const QsaMeasData* outputs) {
  PointSets sets;
  const QsaStatus status = ReadPointSets(inputs, outputs, &sets);
  if (status == kQsaOutOfMemory) return Fail(status);
  if (status != kQsaOk) {
    Clear();
    status_ = status;
    return status_;
  }
  return Fit(sets.count, sets.inputChannels, sets.inputs.data(), sets.outputChannels, sets.outputs.data());
}

// The working state of one fit.
struct RBFInterpolation::FitWork {
  int n = 0;                     // points, each a centre
  int k = 0;                     // centres fitted per pass
  std::vector<double> d;         // squared distances between the inputs, n x n
  std::vector<int> order;        // the centres of the next pass first
  std::vector<double> minD;      // distances of the refinement search
  std::vector<double> residual;  // channel c of point j at c * n + j
  std::vector<bool> candidate;   // points that may still be the worst
  std::vector<double> design, inverse;
  int lastWorst = -1;
  double D(int i, int j) const { return d[static_cast<size_t>(i) * n + j]; }
};

QsaStatus RBFInterpolation::RunFit(int n, const QsaInterpolationPoint* inputs,
                                   const QsaInterpolationPoint* outputs, int maxCentres) {
  StoreData(n, inputs, outputs);
  FitWork work;
  PrepareFit(n, std::min(n, maxCentres), inputs, outputs, work);
  int passes = 0;
  while (passes < kMaxPasses) {
    const QsaStatus status = FitPass(work);
    if (status != kQsaOk) return status;
    ++passes;
    double maxErr = 0.0;
    const int worst = UpdateResiduals(inputs, outputs, work, &maxErr);
    if (maxErr <= kTolerance) break;
    RefineAround(worst, work);
  }
  // The limit is reported also when the last allowed pass met the tolerance.
  return passes == kMaxPasses ? QsaStatus{kQsaIterationLimit} : QsaStatus{kQsaOk};
}

// The fitted data, every input a centre, all weights 0.
void RBFInterpolation::StoreData(int n, const QsaInterpolationPoint* inputs, const QsaInterpolationPoint* outputs) {
  fittedInputs_.assign(inputs, inputs + n);
  fittedOutputs_.assign(outputs, outputs + n);
  fittedCount_ = static_cast<int16_t>(n);
  weights_.assign(static_cast<size_t>(outputChannels_) * n, 0.0);
  centreCount_ = static_cast<int16_t>(n);
  centres_ = fittedInputs_;
}

// Distances, the first pass's space-covering order and the residuals (the
// outputs themselves before any pass).
void RBFInterpolation::PrepareFit(int n, int k, const QsaInterpolationPoint* inputs,
                                  const QsaInterpolationPoint* outputs, FitWork& work) const {
  work.n = n;
  work.k = k;
  work.d.assign(static_cast<size_t>(n) * n, 0.0);
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      const double distance = Distance(inputs[i], inputs[j]);
      work.d[static_cast<size_t>(i) * n + j] = work.d[static_cast<size_t>(j) * n + i] = distance * distance;
    }
  }
  FarthestPointOrder(inputs, work);
  work.residual.resize(static_cast<size_t>(outputChannels_) * n);
  for (int c = 0; c < outputChannels_; ++c) {
    for (int j = 0; j < n; ++j) work.residual[static_cast<size_t>(c) * n + j] = outputs[j][c];
  }
  work.candidate.assign(n, true);
  work.design.resize(static_cast<size_t>(n) * k);
  work.inverse.resize(static_cast<size_t>(k) * n);
}

// Every point in farthest-point order from the lexicographically smallest;
// among equally far points the lexicographically smaller comes first.
void RBFInterpolation::FarthestPointOrder(const QsaInterpolationPoint* inputs, FitWork& work) const {
  const int n = work.n;
  int w = 0;
  for (int i = 1; i < n; ++i) {
    if (Less(inputs[i], inputs[w], inputChannels_)) w = i;
  }
  work.minD.resize(n);
  for (int i = 0; i < n; ++i) work.minD[i] = work.D(w, i);
  work.order.resize(n);
  for (int p = 0; p < n; ++p) {
    work.order[p] = w;
    for (int i = 0; i < n; ++i) work.minD[i] = std::min(work.minD[i], work.D(w, i));
    double best = 0.0;
    for (int i = 0; i < n; ++i) {
      if (work.minD[i] > best) {
        best = work.minD[i];
        w = i;
      } else if (work.minD[i] == best && Less(inputs[i], inputs[w], inputChannels_)) {
        w = i;
      }
    }
  }
}

// One least-squares pass: the first k centres of the order fit the
// residuals, and their weights grow by the solution.  The pseudo-inverse's
// status when it fails.
QsaStatus RBFInterpolation::FitPass(FitWork& work) {
  const int n = work.n, k = work.k;
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < k; ++i) work.design[static_cast<size_t>(j) * k + i] = std::sqrt(work.D(j, work.order[i]));
  }
  const QsaStatus status = QsaPseudoInverse(n, k, work.design.data(), work.inverse.data());
  if (status != kQsaOk) return status;
  for (int c = 0; c < outputChannels_; ++c) {
    const double* r = work.residual.data() + static_cast<size_t>(c) * n;
    for (int i = 0; i < k; ++i) {
      weights_[static_cast<size_t>(c) * n + work.order[i]] +=
          QsaVectorDot(n, work.inverse.data() + static_cast<size_t>(i) * n, r);
    }
  }
  return kQsaOk;
}

// The residuals of the model; returns the worst-fitted candidate (-1 when
// none is off at all) and its error.
int RBFInterpolation::UpdateResiduals(const QsaInterpolationPoint* inputs, const QsaInterpolationPoint* outputs,
                                      FitWork& work, double* maxErr) const {
  const int n = work.n;
  int worst = -1;
  *maxErr = 0.0;
  for (int j = 0; j < n; ++j) {
    double value[kMaxChannels];
    Evaluate(inputs[j], value);
    double errSq = 0.0;
    for (int c = 0; c < outputChannels_; ++c) {
      const double r = outputs[j][c] - value[c];
      work.residual[static_cast<size_t>(c) * n + j] = r;
      errSq += r * r;
    }
    const double err = std::sqrt(errSq);
    if (work.candidate[j] && err > *maxErr) {
      *maxErr = err;
      worst = j;
    }
  }
  return worst;
}

// The next pass's centres: the worst point and the k - 1 nearest to it.  A
// point that is the worst twice in a row leaves the search, and its second
// pass takes the next nearest centres after those of its first.
void RBFInterpolation::RefineAround(int worst, FitWork& work) const {
  const int n = work.n;
  if (worst == work.lastWorst) {
    work.candidate[worst] = false;
  } else {
    for (int i = 0; i < n; ++i) work.minD[i] = work.D(worst, i);
  }
  work.order[0] = worst;
  work.minD[worst] = kUsed;
  for (int i = 1; i < work.k; ++i) {
    double smallest = kSearchStart;
    int next = 0;
    for (int j = 0; j < n; ++j) {
      if (work.minD[j] < smallest) {
        smallest = work.minD[j];
        next = j;
      }
    }
    work.order[i] = next;
    work.minD[next] = kUsed;
  }
  work.lastWorst = worst;
}

void RBFInterpolation::Accumulate(const QsaInterpolationPoint& x, double* out, QsaJacobian jacobian) const {
  const int outCh = outputChannels_;
  const int inCh = inputChannels_;
  if (out) QsaVectorFill(outCh, out, 0.0);
  if (jacobian) {
    for (int k = 0; k < inCh; ++k) QsaVectorFill(outCh, jacobian[k], 0.0);
  }
  for (int n = 0; n < centreCount_; ++n) {
    const QsaInterpolationPoint& centre = centres_[n];
    const double r = Distance(x, centre);
    for (int c = 0; c < outCh; ++c) {
      const double weight = weights_[static_cast<size_t>(c) * centreCount_ + n];
      if (out) out[c] += weight * r;
      if (!jacobian) continue;
      // Undivided below distance 1: 0 at the centre, continuous at 1.
      const double scale = r >= 1.0 ? 1.0 / r : 1.0;
      for (int k = 0; k < inCh; ++k) jacobian[k][c] += weight * (x[k] - centre[k]) * scale;
    }
  }
}

QsaStatus RBFInterpolation::Evaluate(const QsaInterpolationPoint& point, double* out) const {
  Accumulate(point, out, nullptr);
  return kQsaOk;
}

QsaStatus RBFInterpolation::EvaluateJacobian(const QsaInterpolationPoint& point, QsaJacobian jacobian) const {
  Accumulate(point, nullptr, jacobian);
  return kQsaOk;
}

QsaStatus RBFInterpolation::EvaluateWithJacobian(const QsaInterpolationPoint& point, double* out,
                                                 QsaJacobian jacobian) const {
  Accumulate(point, out, jacobian);
  return kQsaOk;
}

QsaStatus RBFInterpolation::Refit(int count, int inputChannels, const QsaInterpolationPoint* inputs,
                                  int outputChannels, const QsaInterpolationPoint* outputs) {
  status_ = kQsaOk;
  if (count != fittedCount_ || inputChannels != inputChannels_ || outputChannels != outputChannels_) {
    status_ = kQsaBadArgument;
    return status_;
  }
  bool outputChanged = false;
  for (int j = 0; j < count; ++j) {
    outputChanged = outputChanged || !SameValues(outputs[j], fittedOutputs_[j], outputChannels_);
    if (!SameValues(inputs[j], fittedInputs_[j], inputChannels_)) status_ = kQsaBadArgument;
  }
  if (status_ != kQsaOk) return status_;
  return outputChanged ? Fit(count, inputChannels, inputs, outputChannels, outputs) : QsaStatus{kQsaOk};
}

bool RBFInterpolation::Matches(int count, int inputChannels, const QsaInterpolationPoint* inputs,
                               int outputChannels, const QsaInterpolationPoint* outputs) const {
  if (count != fittedCount_) return false;
  // Data of another shape is other data, even where its leading channels
  // agree (Refit rejects it too); no points at all equal none fitted.
  if (count > 0 && (inputChannels != inputChannels_ || outputChannels != outputChannels_)) return false;
  for (int j = 0; j < count; ++j) {
    if (!SameValues(inputs[j], fittedInputs_[j], inputChannels) ||
        !SameValues(outputs[j], fittedOutputs_[j], outputChannels)) {
      return false;
    }
  }
  return true;
}

QsaStatus RBFInterpolation::Refit(const QsaMeasData* inputs, const QsaMeasData* outputs) {
  PointSets sets;
  const QsaStatus status = ReadPointSets(inputs, outputs, &sets);
  if (status != kQsaOk) {
    // A set that cannot be read cannot have the fitted shape either.
    status_ = status == kQsaOutOfMemory ? status : QsaStatus{kQsaBadArgument};
    return status_;
  }
  return Refit(sets.count, sets.inputChannels, sets.inputs.data(), sets.outputChannels, sets.outputs.data());
}

bool RBFInterpolation::Matches(const QsaMeasData* inputs, const QsaMeasData* outputs) const {
  if (!inputs || QsaMeasDataGetCount(inputs) != fittedCount_) return false;
  PointSets sets;
  return ReadPointSets(inputs, outputs, &sets) == kQsaOk &&
         Matches(sets.count, sets.inputChannels, sets.inputs.data(), sets.outputChannels, sets.outputs.data());
}
