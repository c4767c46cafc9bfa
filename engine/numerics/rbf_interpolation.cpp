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
  try {
    return RunFit(count, inputs, outputs, maxCentres);
  } catch (const std::bad_alloc&) {
    return FailWithoutMemory();
  }
}

// An empty model that rejects every data set until the next good fit.
QsaStatus RBFInterpolation::FailWithoutMemory() {
  Clear();
  fittedCount_ = -1;
  status_ = kQsaOutOfMemory;
  return status_;
}

QsaStatus RBFInterpolation::Fit(const QsaMeasData* inputs, const QsaMeasData* outputs) {
  PointSets sets;
  const QsaStatus status = ReadPointSets(inputs, outputs, &sets);
  if (status == kQsaOutOfMemory) return FailWithoutMemory();
  if (status != kQsaOk) {
    Clear();
    status_ = status;
    return status_;
  }
  return Fit(sets.count, sets.inputChannels, sets.inputs.data(), sets.outputChannels, sets.outputs.data());
}

QsaStatus RBFInterpolation::RunFit(int n, const QsaInterpolationPoint* inputs,
                                   const QsaInterpolationPoint* outputs, int maxCentres) {
  const int k = std::min(n, maxCentres);
  const int outCh = outputChannels_;
  fittedInputs_.assign(inputs, inputs + n);
  fittedOutputs_.assign(outputs, outputs + n);
  fittedCount_ = static_cast<int16_t>(n);
  weights_.assign(static_cast<size_t>(outCh) * n, 0.0);

  // Squared distances between the input points.
  std::vector<double> d(static_cast<size_t>(n) * n, 0.0);
  auto D = [&d, n](int i, int j) -> double& { return d[static_cast<size_t>(i) * n + j]; };
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      const double distance = Distance(inputs[i], inputs[j]);
      D(i, j) = D(j, i) = distance * distance;
    }
  }

  // Farthest-point order from the lexicographically smallest point.
  int w = 0;
  for (int i = 1; i < n; ++i) {
    if (Less(inputs[i], inputs[w], inputChannels_)) w = i;
  }
  std::vector<double> minD(n);
  for (int i = 0; i < n; ++i) minD[i] = D(w, i);
  std::vector<int> order(n);
  for (int p = 0; p < n; ++p) {
    order[p] = w;
    for (int i = 0; i < n; ++i) minD[i] = std::min(minD[i], D(w, i));
    double best = 0.0;
    for (int i = 0; i < n; ++i) {
      if (minD[i] > best) {
        best = minD[i];
        w = i;
      } else if (minD[i] == best && Less(inputs[i], inputs[w], inputChannels_)) {
        w = i;
      }
    }
  }

  centreCount_ = static_cast<int16_t>(n);
  centres_ = fittedInputs_;

  std::vector<double> residual(static_cast<size_t>(outCh) * n);
  for (int c = 0; c < outCh; ++c) {
    for (int j = 0; j < n; ++j) residual[static_cast<size_t>(c) * n + j] = outputs[j][c];
  }
  std::vector<bool> candidate(n, true);
  std::vector<double> design(static_cast<size_t>(n) * k), inverse(static_cast<size_t>(k) * n);
  int lastWorst = -1;
  int pass = 0;
  for (bool goOn = true; pass < kMaxPasses && goOn;) {
    for (int j = 0; j < n; ++j) {
      for (int i = 0; i < k; ++i) design[static_cast<size_t>(j) * k + i] = std::sqrt(D(j, order[i]));
    }
    const QsaStatus status = QsaPseudoInverse(n, k, design.data(), inverse.data());
    if (status == kQsaOutOfMemory) throw std::bad_alloc();
    if (status != kQsaOk) {
      status_ = status;
      fittedCount_ = -1;
      return status_;
    }
    for (int c = 0; c < outCh; ++c) {
      const double* r = residual.data() + static_cast<size_t>(c) * n;
      for (int i = 0; i < k; ++i) {
        weights_[static_cast<size_t>(c) * n + order[i]] +=
            QsaVectorDot(n, inverse.data() + static_cast<size_t>(i) * n, r);
      }
    }

    int worst = -1;
    double maxErr = 0.0;
    for (int j = 0; j < n; ++j) {
      double value[kMaxChannels];
      Evaluate(inputs[j], value);
      double errSq = 0.0;
      for (int c = 0; c < outCh; ++c) {
        const double r = outputs[j][c] - value[c];
        residual[static_cast<size_t>(c) * n + j] = r;
        errSq += r * r;
      }
      const double err = std::sqrt(errSq);
      if (candidate[j] && err > maxErr) {
        maxErr = err;
        worst = j;
      }
    }
    ++pass;
    if (maxErr <= kTolerance) {
      goOn = false;
      continue;
    }
    // Refine around the worst point: the centres nearest to it come first.
    if (worst == lastWorst) {
      candidate[worst] = false;
    } else {
      for (int i = 0; i < n; ++i) minD[i] = D(worst, i);
    }
    order[0] = worst;
    minD[worst] = kUsed;
    for (int i = 1; i < k; ++i) {
      double smallest = kSearchStart;
      int next = 0;
      for (int j = 0; j < n; ++j) {
        if (minD[j] < smallest) {
          smallest = minD[j];
          next = j;
        }
      }
      order[i] = next;
      minD[next] = kUsed;
    }
    lastWorst = worst;
  }
  if (pass == kMaxPasses) status_ = kQsaIterationLimit;
  return status_;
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
