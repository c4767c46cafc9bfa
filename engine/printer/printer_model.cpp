#include "engine/printer/printer_model.h"

#include <algorithm>
#include <cstring>

#include "colorlib/spaces/color_convert.h"
#include "engine/api/engine_data_set.h"
#include "engine/models/color_difference.h"
#include "engine/numerics/convex_weights.h"
#include "engine/numerics/work_memory.h"
#include "framework/core/memory.h"

namespace {

constexpr double kFar = 1e30;
constexpr double kWeightTolerance = 0.1;
// The regression the neighbours' deviations are taken from: the global
// layer and local ones around the patches it predicts worst, so that
// between patches far apart the model follows the chart's own curvature.
constexpr int kRegressionLayers = 20;

int SourceChannels(const QsaMeasData* set) {
  return std::min<int>(QsaColorSpaceChannels(QsaMeasDataGetColorSpace(set)), kQsaColorValues);
}

struct Candidate {
  double distance;
  int32_t index;
  double difference[kQsaColorValues];
};

// The candidate list of the visible-neighbour selection; fixed room, no
// allocation per call.
struct CandidateList {
  Candidate items[kQsaMaxVisibleNeighbours];
  int count = 0;
  double maxDistance = 0;

  void RecomputeMax() {
    maxDistance = 0;
    for (int j = 0; j < count; ++j) maxDistance = std::max(maxDistance, items[j].distance);
  }
  // Replaces the first candidate lying within the hit distance of the
  // farthest one.
  void ReplaceFarthest(const Candidate& c) {
    for (int j = 0; j < count; ++j) {
      if (items[j].distance > maxDistance - kQsaPatchHitDistance) {
        items[j] = c;
        break;
      }
    }
    RecomputeMax();
  }
};

// d = x - p over c channels and its squared length.
QsaStatus MakeCandidate(const QsaMeasData* set, int index, const double* colour, int c, Candidate* out) {
  double patch[kQsaColorValues] = {};
  QsaStatus status = QsaMeasDataGetPatch(set, index, patch);
  if (status != kQsaOk) return status;
  out->index = index;
  out->distance = 0;
  for (int k = 0; k < c; ++k) {
    out->difference[k] = colour[k] - patch[k];
    out->distance += out->difference[k] * out->difference[k];
  }
  return kQsaOk;
}

double Dot(int c, const double* a, const double* b) {
  double sum = 0;
  for (int k = 0; k < c; ++k) sum += a[k] * b[k];
  return sum;
}

// Position of the nearest candidate from first on; among nearly equal
// distances the earliest wins.
int NearestFrom(const CandidateList& list, int first) {
  int best = first;
  double smallest = kFar;
  for (int j = first; j < list.count; ++j) {
    if (list.items[j].distance < smallest - kQsaPatchHitDistance) {
      smallest = list.items[j].distance;
      best = j;
    }
  }
  return best;
}

// Takes the nearest remaining candidates to the front one by one and drops
// every candidate that lies behind the one just taken, as seen from the
// colour.
void PruneHidden(CandidateList* list, int c) {
  for (int front = 0; front < list->count; ++front) {
    std::swap(list->items[front], list->items[NearestFrom(*list, front)]);
    const Candidate& v = list->items[front];
    for (int j = front + 1; j < list->count;) {
      if (Dot(c, v.difference, list->items[j].difference) - kQsaPatchHitDistance > v.distance) {
        list->items[j] = list->items[list->count - 1];
        --list->count;
      } else {
        ++j;
      }
    }
  }
}

QsaStatus ReadNeighbour(const QsaMeasData* source, int32_t index, const double* colour, int c, double* row) {
  double patch[kQsaColorValues] = {};
  QsaStatus status = QsaMeasDataGetPatch(source, index & 0xFFFF, patch);
  if (status != kQsaOk) return status;
  for (int k = 0; k < c; ++k) row[k] = patch[k] - colour[k];
  return kQsaOk;
}

// Target values from the global model at x, corrected by the weighted
// deviations of the model from the neighbours' measured targets.
QsaStatus AnchoredTarget(const QsaMeasData* source, const QsaMeasData* target, int32_t count,
                         const int32_t* indices, const double* weights, const double* colour,
                         QsaLocalRegressionModel* regression, double* out) {
  const icColorSpaceSignature from = QsaMeasDataGetColorSpace(source);
  const icColorSpaceSignature to = QsaMeasDataGetColorSpace(target);
  const int t = SourceChannels(target);
  QsaStatus status = QsaEvaluateLocalRegressionModel(from, colour, to, out, regression);
  for (int i = 0; i < count && status == kQsaOk; ++i) {
    double p[kQsaColorValues] = {}, q[kQsaColorValues] = {}, predicted[kQsaColorValues] = {};
    status = QsaMeasDataGetPatch(source, indices[i] & 0xFFFF, p);
    if (status == kQsaOk) status = QsaMeasDataGetPatch(target, indices[i] & 0xFFFF, q);
    if (status == kQsaOk) status = QsaEvaluateLocalRegressionModel(from, p, to, predicted, regression);
    if (status != kQsaOk) break;
    for (int j = 0; j < t; ++j) out[j] += weights[i] * (q[j] - predicted[j]);
  }
  return status;
}

QsaStatus ZeroNeighbourResult(const double* colour, double* targetOut, double* rebuiltOut,
                              double* residualOut) {
  if (targetOut) std::fill(targetOut, targetOut + kQsaColorValues, 0.0);
  if (rebuiltOut) std::copy(colour, colour + kQsaColorValues, rebuiltOut);
  if (residualOut) *residualOut = 0;
  return kQsaOk;
}

// The selector's neighbours, then the interpolation without regression.
QsaStatus SelectAndInterpolate(const QsaMeasData* source, const QsaMeasData* target, const double* colour,
                               double* targetOut, double* rebuiltOut, double* residualOut, double* rowOut) {
  int32_t count = 0, indices[kQsaNeighbourRoom];
  QsaStatus status = QsaGetNeighbourSelector()(source, colour, &count, indices);
  if (status != kQsaOk) return status;
  return QsaInterpolateFromNeighbours(source, target, count, indices, colour, targetOut, rebuiltOut, residualOut,
                                      nullptr, rowOut);
}

}  // namespace

QsaPrinterSetSwitches QsaGetPrinterSetSwitches(const TsmDataSetInfo* info) {
  TsmDataSetInfo block;
  if (info)
    block = *info;
  else
    QsaGetDataSetInfo(&block, nullptr);
  QsaPrinterSetSwitches s;
  s.emphasisEnabled = block.kind;
  s.correctionEnabled = block.groupAOn;
  s.emphasisChromaLow = block.groupA1to4[0];
  s.emphasisChromaHigh = block.groupA1to4[1];
  s.emphasisExponent = block.groupA1to4[2];
  s.emphasisGain = block.groupA1to4[3];
  s.hueWindowsEnabled = block.groupBOn;
  s.blackLiftChroma = block.weight;
  s.blackLiftExponent = block.factor;
  s.narrowChromaRamp = block.groupBWord;
  s.referenceColor = block.black;
  return s;
}

QsaNeighbourSelector QsaGetNeighbourSelector() { return QsaSelectVisibleNeighbours; }

QsaStatus QsaNewPrinterModel(QsaPrinterModel** out) {
  if (!out) return kQsaBadArgument;
  *out = static_cast<QsaPrinterModel*>(QsaAllocMemory(sizeof(QsaPrinterModel)));
  if (!*out) return kQsaOutOfMemory;
  std::memset(static_cast<void*>(*out), 0, sizeof(QsaPrinterModel));
  return kQsaOk;
}

QsaStatus QsaFreePrinterModel(QsaPrinterModel* model) {
  if (!model) return kQsaOk;
  if (model->regression) QsaFreeLocalRegressionModel(model->regression);
  QsaFreeMemory(model);
  return kQsaOk;
}

QsaStatus QsaSetupPrinterModel(QsaPrinterModel* model, QsaMeasData* source, QsaMeasData* target,
                               TGamutMapping* mapping) {
  if (!model || !source || !target) return kQsaBadArgument;
  model->gamutMapping = mapping;
  model->source = source;
  model->target = target;
  model->sourceInfo = nullptr;
  model->targetInfo = nullptr;
  if (model->regression) QsaFreeLocalRegressionModel(model->regression);
  model->regression = QsaNewLocalRegressionModel();
  if (!model->regression) return kQsaOk;
  QsaLocalRegressionBuild build;
  build.radius = 0.0;
  build.maxLayers = kRegressionLayers;
  if (QsaBuildLocalRegressionModel(source, target, model->regression, build) != kQsaOk) {
    QsaFreeLocalRegressionModel(model->regression);
    model->regression = nullptr;
  }
  return kQsaOk;
}

QsaStatus QsaSetupPrinterModel(QsaPrinterModel* model, TsmMeasData* source, TsmMeasData* target,
                               TGamutMapping* mapping) {
  if (!source || !target) return kQsaBadArgument;
  return QsaSetupPrinterModel(model, &source->base, &source->info, &target->base, &target->info, mapping);
}

QsaStatus QsaSetupPrinterModel(QsaPrinterModel* model, QsaMeasData* source, const TsmDataSetInfo* sourceInfo,
                               QsaMeasData* target, const TsmDataSetInfo* targetInfo, TGamutMapping* mapping) {
  QsaStatus status = QsaSetupPrinterModel(model, source, target, mapping);
  if (status != kQsaOk) return status;
  model->sourceInfo = sourceInfo;
  model->targetInfo = targetInfo;
  return kQsaOk;
}

QsaStatus QsaSelectVisibleNeighbours(const QsaMeasData* set, const double* colour, int32_t* count,
                                     int32_t* indices) {
  *count = 0;
  const int n = QsaMeasDataGetCount(set);
  const int c = SourceChannels(set);
  CandidateList list;
  for (int i = 0; i < n; ++i) {
    Candidate candidate;
    QsaStatus status = MakeCandidate(set, i, colour, c, &candidate);
    if (status != kQsaOk) return status;
    if (candidate.distance < kQsaPatchHitDistance) {
      *count = 1;
      indices[0] = i;
      return kQsaOk;
    }
    if (list.count < kQsaMaxVisibleNeighbours) {
      list.items[list.count++] = candidate;
      list.maxDistance = std::max(list.maxDistance, candidate.distance);
    } else if (candidate.distance < list.maxDistance) {
      list.ReplaceFarthest(candidate);
    }
  }
  PruneHidden(&list, c);
  *count = list.count;
  for (int j = 0; j < list.count; ++j) indices[j] = list.items[j].index;
  return kQsaOk;
}

QsaStatus QsaInterpolateFromNeighbours(const QsaMeasData* source, const QsaMeasData* target, int32_t count,
                                       const int32_t* indices, const double* colour, double* targetOut,
                                       double* rebuiltOut, double* residualOut,
                                       QsaLocalRegressionModel* regression, double* rowOut) {
  if (count <= 0) return ZeroNeighbourResult(colour, targetOut, rebuiltOut, residualOut);
  count = std::min<int32_t>(count, kQsaNeighbourRoom);
  const int c = SourceChannels(source);
  double rows[kQsaNeighbourRoom * kQsaColorValues];
  for (int i = 0; i < count; ++i) {
    QsaStatus status = ReadNeighbour(source, indices[i], colour, c, rows + i * c);
    if (status != kQsaOk) return status;
  }
  double weights[kQsaNeighbourRoom], r = 0, mix[kQsaColorValues] = {};
  QsaStatus status = QsaConvexWeights(c, count, rows, weights, kWeightTolerance, &r, true);
  if (status == kQsaOk) status = QsaCombineVectors(c, count, rows, weights, mix, nullptr);
  if (status != kQsaOk) return status;
  if (target && (targetOut || rowOut)) {
    status = regression && targetOut
                 ? AnchoredTarget(source, target, count, indices, weights, colour, regression, targetOut)
                 : QsaWeightedPatchSum(target, count, indices, weights, targetOut, rowOut);
    if (status == kQsaOk && regression && targetOut && rowOut)
      status = QsaWeightedPatchSum(target, count, indices, weights, nullptr, rowOut);
    if (status != kQsaOk) return status;
  }
  if (rebuiltOut) {
    std::copy(colour, colour + kQsaColorValues, rebuiltOut);
    for (int k = 0; k < c; ++k) rebuiltOut[k] += mix[k];
  }
  if (residualOut) *residualOut = r;
  return kQsaOk;
}

QsaStatus QsaWeightedPatchSum(const QsaMeasData* target, int32_t count, const int32_t* indices,
                              const double* weights, double* out, double* rowOut) {
  if ((!out && !rowOut) || count <= 0) return kQsaOk;
  const int rowLength = target ? target->channels : 0;
  QsaWorkArray<double> row(rowOut ? rowLength : 0);
  if (rowOut && rowLength > 0 && !row) return kQsaOutOfMemory;
  if (out) std::fill(out, out + kQsaColorValues, 0.0);
  if (rowOut) std::fill(rowOut, rowOut + rowLength, 0.0);
  const bool single = count == 1;
  const int t = single ? kQsaColorValues : SourceChannels(target);
  for (int i = 0; i < count; ++i) {
    const int index = indices[i] & 0xFFFF;
    const double w = single ? 1.0 : weights[i];
    double q[kQsaColorValues] = {};
    QsaStatus status = out ? QsaMeasDataGetPatch(target, index, q) : QsaStatus{kQsaOk};
    if (status == kQsaOk && rowOut) status = QsaMeasDataGetRow(target, index, row.get());
    if (status != kQsaOk) return status;
    for (int j = 0; out && j < t; ++j) out[j] += w * q[j];
    for (int j = 0; rowOut && j < rowLength; ++j) rowOut[j] += w * row[j];
  }
  return kQsaOk;
}

QsaStatus QsaInvertDeviceModel(const QsaMeasData* source, const QsaMeasData* target, const double* colour,
                               double* targetOut, double* rebuiltOut, double* residualOut) {
  return SelectAndInterpolate(source, target, colour, targetOut, rebuiltOut, residualOut, nullptr);
}

QsaStatus QsaInterpolateTargetRow(const QsaMeasData* source, const QsaMeasData* target, const double* colour,
                                  double* rowOut, void*, double* residualOut) {
  return SelectAndInterpolate(source, target, colour, nullptr, nullptr, residualOut, rowOut);
}

QsaStatus QsaFindDeviceColor(const QsaMeasData* source, const QsaMeasData* target, const double* colour,
                             double* targetOut) {
  return QsaInvertDeviceModel(source, target, colour, targetOut, nullptr, nullptr);
}

QsaStatus QsaFindDeviceRow(const QsaMeasData* source, const QsaMeasData* target, const double* colour,
                           double* rowOut) {
  return QsaInterpolateTargetRow(source, target, colour, rowOut, nullptr, nullptr);
}

QsaStatus QsaInvertDeviceModelChecked(const QsaMeasData* source, const QsaMeasData* target,
                                      const double* colour, double* targetOut, double threshold,
                                      int32_t* inside) {
  if (!source || !target || !targetOut) return kQsaBadArgument;
  double r = 0;
  QsaStatus status = QsaInvertDeviceModel(source, target, colour, targetOut, nullptr, &r);
  if (inside) *inside = r < threshold ? 1 : 0;
  return status;
}

QsaStatus QsaHullResidual(const QsaMeasData* set, const double* colour, double* residualOut) {
  return QsaInvertDeviceModel(set, set, colour, nullptr, nullptr, residualOut);
}

QsaStatus QsaLeaveOneOutResidual(QsaMeasData* set, int16_t i, double* nearestOut, double* residualOut) {
  double saved[kQsaColorValues] = {}, stand[kQsaColorValues] = {};
  QsaStatus status = QsaMeasDataGetPatch(set, i, saved);
  if (status != kQsaOk) return status;
  status = QsaMeasDataGetPatch(set, i == 0 ? 1 : 0, stand);
  if (status == kQsaOk) status = QsaMeasDataSetPatch(set, i, stand);
  if (status == kQsaOk && nearestOut) {
    int16_t index = 0;
    status = QsaFindNearestPatch(set, saved, &index, nearestOut);
  }
  if (status == kQsaOk) status = QsaHullResidual(set, saved, residualOut);
  QsaMeasDataSetPatch(set, i, saved);
  return status;
}

QsaStatus QsaPrinterModelDerivative(const QsaMeasData* source, const QsaMeasData* target,
                                    const double* colour, double* valuesOut, double* jacobianOut) {
  (void)colour;
  if (!source || !target || !valuesOut || !jacobianOut) return kQsaBadArgument;
  return kQsaUnsupportedOperation;
}

QsaStatus QsaStoreModelResidual(const QsaPrinterModel* model, double* array, int32_t index) {
  if (model && array) array[index] = model->residual;
  return kQsaOk;
}
