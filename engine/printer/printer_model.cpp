/*
 * Predicts the target values that belong to a source colour by mixing the patches around it, with
 * patch i of the source set paired with patch i of the target set. A scan of the source set
 * collects near patches, drops those hidden behind nearer ones and passes the remaining indices to
 * the interpolation. That step finds one set of weights from the source patches and applies it to
 * the target patches, optionally on top of a regression model. The public lookups are thin
 * wrappers that choose which outputs they want. The printer model itself owns its regression but
 * only borrows its sets.
 */
#include "engine/printer/printer_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "colorlib/spaces/color_convert.h"
#include "engine/api/engine_data_set.h"
#include "engine/models/color_difference.h"
#include "engine/numerics/convex_weights.h"
#include "engine/numerics/work_memory.h"
#include "framework/core/memory.h"

namespace {

// The starting bound of the nearest search; a candidate at this distance or beyond is never picked
// there.
constexpr double kFar = 1e30;
constexpr double kWeightTolerance = 0.1;
// The regression the neighbours' deviations are taken from: the global
// layer and local ones around the patches it predicts worst, so that
// between patches far apart the model follows the chart's own curvature.
constexpr int kRegressionLayers = 20;

// Serves target sets as well. The cap keeps loops over colour channels inside the fixed arrays of
// kQsaColorValues.
int SourceChannels(const QsaMeasData* set) {
  return std::min<int>(QsaColorSpaceChannels(QsaMeasDataGetColorSpace(set)), kQsaColorValues);
}

struct Candidate {
  // Squared, as every distance in the neighbour search is, so kQsaPatchHitDistance is compared as
  // a squared distance too.
  double distance;
  int32_t index;
  // Colour minus patch; only the set's colour channels are filled in.
  double difference[kQsaColorValues];
};

// The candidate list of the visible-neighbour selection; fixed room, no
// allocation per call.
struct CandidateList {
  Candidate items[kQsaMaxVisibleNeighbours];
  int count = 0;
};

// The nearest patches met so far in the scan of the set.  The first 100
// fill the slots in patch order; after that a patch nearer than the
// farthest slot takes the first slot lying within the hit distance of the
// farthest.  The slots' distances also sit in a tournament tree (node 1 the
// root, slot j at leaf kLeaves + j, each node the larger of its two), so
// that the farthest and that first slot take a few steps, not a pass over
// the slots.  Fixed room, no allocation per call.
struct NearestSlots {
  static constexpr int kLeaves = 128;
  int32_t index[kQsaMaxVisibleNeighbours];
  double distance[kQsaMaxVisibleNeighbours];
  // Entry 0 is unused, the inner nodes are 1 to 127 and the leaves 128 to 255. Nothing here is
  // valid until the last slot is filled and BuildTree has run.
  double tree[2 * kLeaves];
  int count = 0;
};
static_assert(NearestSlots::kLeaves >= kQsaMaxVisibleNeighbours, "every slot has a leaf");

// A distance that is not a number is never the farthest, nor above a bound
// (the bounds are never negative).
double TreeValue(double distance) { return std::isnan(distance) ? 0.0 : distance; }

void TakeLarger(NearestSlots* slots, int node) {
  slots->tree[node] = std::max(slots->tree[2 * node], slots->tree[2 * node + 1]);
}

// Once every slot is taken: the tree over them, empty leaves at 0.
void BuildTree(NearestSlots* slots) {
  constexpr int kLeaves = NearestSlots::kLeaves;
  std::fill(slots->tree + kLeaves, slots->tree + 2 * kLeaves, 0.0);
  for (int j = 0; j < slots->count; ++j) slots->tree[kLeaves + j] = TreeValue(slots->distance[j]);
  // Runs downwards so that both children are final before their parent is taken.
  for (int node = kLeaves - 1; node >= 1; --node) TakeLarger(slots, node);
}

// The first slot whose distance lies above bound; -1 when none does.
int FirstSlotAbove(const NearestSlots& slots, double bound) {
  // The root is the largest distance, so one test settles whether any slot qualifies.
  if (!(slots.tree[1] > bound)) return -1;
  // The current node is always above the bound, so if its left child is not, the right one must
  // be. Trying left first gives the lowest slot; ending at node 133, for example, means slot 133 -
  // 128 = 5.
  int node = 1;
  while (node < NearestSlots::kLeaves) node = slots.tree[2 * node] > bound ? 2 * node : 2 * node + 1;
  return node - NearestSlots::kLeaves;
}

void PutInSlot(NearestSlots* slots, int j, int32_t index, double distance) {
  slots->index[j] = index;
  slots->distance[j] = distance;
  int node = NearestSlots::kLeaves + j;
  slots->tree[node] = TreeValue(distance);
  // Only the ancestors of the changed leaf are renewed. For slot 5 these are nodes 66, 33, 16, 8,
  // 4, 2 and 1.
  for (node /= 2; node >= 1; node /= 2) TakeLarger(slots, node);
}

void Offer(NearestSlots* slots, int32_t index, double distance) {
  if (slots->count < kQsaMaxVisibleNeighbours) {
    slots->index[slots->count] = index;
    slots->distance[slots->count++] = distance;
    // Built once, at the moment the last free slot is taken; from then on PutInSlot keeps the tree
    // current.
    if (slots->count == kQsaMaxVisibleNeighbours) BuildTree(slots);
    return;
  }
  const double farthest = slots->tree[1];
  // Written as a negated test so that a distance that is not a number is turned away as well.
  if (!(distance < farthest)) return;
  // Slots within the hit distance of the farthest count as equally far, and the lowest of them is
  // replaced. The outcome then does not hang on rounding differences between such slots.
  const int j = FirstSlotAbove(*slots, farthest - kQsaPatchHitDistance);
  if (j >= 0) PutInSlot(slots, j, index, distance);
}

// The patch's values in the set's rows (each of the set's channels long).
const double* PatchRow(const QsaMeasData* set, int index) {
  // Reads the storage directly with no range check, so the index must lie within the set. The cast
  // makes the product a size_t, which keeps large sets from overflowing int.
  return set->values + static_cast<size_t>(index) * set->channels;
}

// |x - p|^2 over c channels.
double SquaredDistance(int c, const double* colour, const double* row) {
  double sum = 0;
  for (int k = 0; k < c; ++k) {
    const double d = colour[k] - row[k];
    sum += d * d;
  }
  return sum;
}

// The slots as candidates, d = x - p for each.
void FillCandidates(const QsaMeasData* set, const double* colour, int c, const NearestSlots& slots,
                    CandidateList* list) {
  // Candidates come in slot order, not sorted by distance; PruneHidden does the ordering.
  list->count = slots.count;
  for (int j = 0; j < slots.count; ++j) {
    Candidate& item = list->items[j];
    const double* row = PatchRow(set, slots.index[j]);
    item.index = slots.index[j];
    item.distance = slots.distance[j];
    for (int k = 0; k < c; ++k) item.difference[k] = colour[k] - row[k];
  }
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
    // A later candidate must be nearer by more than the hit distance to win. If none gets below
    // the bound, the position passed in is returned and the caller's swap changes nothing.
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
  // The count is read anew on each pass because the inner loop shrinks the list.
  for (int front = 0; front < list->count; ++front) {
    std::swap(list->items[front], list->items[NearestFrom(*list, front)]);
    const Candidate& v = list->items[front];
    for (int j = front + 1; j < list->count;) {
      // Drops a patch beyond the plane that passes through the taken patch at right angles to the
      // line of sight. With the colour at (0, 0) and the taken patch at (1, 0), a patch at (2, 1)
      // gives 2 against 1 and goes, while one at (0, 3) gives 0 and stays. The hit distance spares
      // patches lying on the plane.
      if (Dot(c, v.difference, list->items[j].difference) - kQsaPatchHitDistance > v.distance) {
        // The last candidate fills the gap, so j must not advance: the moved one has not been
        // tested yet.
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
  // Patch minus colour, the opposite sign to Candidate::difference. The colour becomes the origin,
  // so a weighted sum of rows is directly the offset from it.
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
  // Starts from the regression's value at the colour itself; the loop then adds the corrections.
  QsaStatus status = QsaEvaluateLocalRegressionModel(from, colour, to, out, regression);
  for (int i = 0; i < count && status == kQsaOk; ++i) {
    double p[kQsaColorValues] = {}, q[kQsaColorValues] = {}, predicted[kQsaColorValues] = {};
    status = QsaMeasDataGetPatch(source, indices[i] & 0xFFFF, p);
    if (status == kQsaOk) status = QsaMeasDataGetPatch(target, indices[i] & 0xFFFF, q);
    if (status == kQsaOk) status = QsaEvaluateLocalRegressionModel(from, p, to, predicted, regression);
    if (status != kQsaOk) break;
    // If the regression gives 50 at the colour, and two neighbours weighted 0.5 measure 42 and 61
    // where it predicts 40 and 60, the corrections are 1 and 0.5 and the result is 51.5. On a
    // patch with weight 1 the prediction cancels and the measured value remains.
    for (int j = 0; j < t; ++j) out[j] += weights[i] * (q[j] - predicted[j]);
  }
  return status;
}

// An empty source set ends here with kQsaOk: target zeros, the colour itself as rebuilt and
// residual 0. A requested row is not written, as it is not passed in.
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
  // The null regression means these lookups mix measured patches only, even where a printer model
  // holds a regression.
  return QsaInterpolateFromNeighbours(source, target, count, indices, colour, targetOut, rebuiltOut, residualOut,
                                      nullptr, rowOut);
}

}  // namespace

QsaPrinterSetSwitches QsaGetPrinterSetSwitches(const TsmDataSetInfo* info) {
  TsmDataSetInfo block;
  // Given an info block, the switches come from it; otherwise QsaGetDataSetInfo fills a block for
  // a null set.
  if (info)
    block = *info;
  else
    QsaGetDataSetInfo(&block, nullptr);
  QsaPrinterSetSwitches s;
  s.emphasisEnabled = block.kind;
  s.correctionEnabled = block.groupAOn;
  // The four group A values are matched by position: chroma low, chroma high, exponent, gain.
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

// SelectAndInterpolate asks here for its selector, so all lookups built on it follow a change made
// at this one place.
QsaNeighbourSelector QsaGetNeighbourSelector() { return QsaSelectVisibleNeighbours; }

QsaStatus QsaNewPrinterModel(QsaPrinterModel** out) {
  if (!out) return kQsaBadArgument;
  *out = static_cast<QsaPrinterModel*>(QsaAllocMemory(sizeof(QsaPrinterModel)));
  if (!*out) return kQsaOutOfMemory;
  // Setup frees any regression it finds in the model, so the pointer must start out null.
  std::memset(static_cast<void*>(*out), 0, sizeof(QsaPrinterModel));
  return kQsaOk;
}

QsaStatus QsaFreePrinterModel(QsaPrinterModel* model) {
  if (!model) return kQsaOk;
  // The regression is the only part the model owns; sets, infos and gamut mapping stay with the
  // caller.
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
  // Cleared so that infos from an earlier setup do not stay beside new sets. The overload that
  // takes infos therefore stores them after this call.
  model->sourceInfo = nullptr;
  model->targetInfo = nullptr;
  // A model may be set up again; its previous regression is released first.
  if (model->regression) QsaFreeLocalRegressionModel(model->regression);
  model->regression = QsaNewLocalRegressionModel();
  // The regression is optional. If it cannot be made or built, the pointer is left null and the
  // setup still succeeds, so users of the model must test it.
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
  // Tested before the addresses of base and info are formed. The infos lie inside the engine sets,
  // so they live exactly as long as those do.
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
  // Every patch reads as the first does: a set of rows too long fails.
  double first[kQsaColorValues] = {};
  QsaStatus status = n > 0 ? QsaMeasDataGetPatch(set, 0, first) : QsaStatus{kQsaOk};
  if (status != kQsaOk) return status;
  NearestSlots slots;
  for (int i = 0; i < n; ++i) {
    const double distance = SquaredDistance(c, colour, PatchRow(set, i));
    // A patch practically on the colour is returned alone and ends the scan, so among several hits
    // the first in patch order wins. With one neighbour, QsaWeightedPatchSum gives that patch's
    // values unmixed.
    if (distance < kQsaPatchHitDistance) {
      *count = 1;
      indices[0] = i;
      return kQsaOk;
    }
    Offer(&slots, i, distance);
  }
  CandidateList list;
  FillCandidates(set, colour, c, slots, &list);
  // Hiding is judged only among the patches that hold a slot. The nearest one is always kept, so a
  // set with patches yields at least one index.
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
  // The row and weight arrays have fixed room, so surplus neighbours at the end of the list are
  // ignored.
  count = std::min<int32_t>(count, kQsaNeighbourRoom);
  const int c = SourceChannels(source);
  double rows[kQsaNeighbourRoom * kQsaColorValues];
  for (int i = 0; i < count; ++i) {
    // Rows are packed c values apart, not kQsaColorValues, as the weight and mixing calls get c as
    // the vector length.
    QsaStatus status = ReadNeighbour(source, indices[i], colour, c, rows + i * c);
    if (status != kQsaOk) return status;
  }
  double weights[kQsaNeighbourRoom], r = 0, mix[kQsaColorValues] = {};
  QsaStatus status = QsaConvexWeights(c, count, rows, weights, kWeightTolerance, &r, true);
  if (status == kQsaOk) status = QsaCombineVectors(c, count, rows, weights, mix, nullptr);
  if (status != kQsaOk) return status;
  // Without a target or a place for its values, only the weights, the rebuilt colour and the
  // residual are worked out.
  if (target && (targetOut || rowOut)) {
    // The regression corrects colour values only.
    status = regression && targetOut
                 ? AnchoredTarget(source, target, count, indices, weights, colour, regression, targetOut)
                 : QsaWeightedPatchSum(target, count, indices, weights, targetOut, rowOut);
    // Rows have no regression path, so beside an anchored colour they need their own plain sum.
    // Without a regression the call above has already filled both.
    if (status == kQsaOk && regression && targetOut && rowOut)
      status = QsaWeightedPatchSum(target, count, indices, weights, nullptr, rowOut);
    if (status != kQsaOk) return status;
  }
  if (rebuiltOut) {
    // Copies all kQsaColorValues, so the caller's colour must be that long even for a
    // three-channel space.
    std::copy(colour, colour + kQsaColorValues, rebuiltOut);
    // Turns the offset back into a colour. For colour 10 and patches 12 and 14 the rows are 2 and
    // 4; weights 1 and 0 give mix 2 and the rebuilt colour 12.
    for (int k = 0; k < c; ++k) rebuiltOut[k] += mix[k];
  }
  if (residualOut) *residualOut = r;
  return kQsaOk;
}

QsaStatus QsaWeightedPatchSum(const QsaMeasData* target, int32_t count, const int32_t* indices,
                              const double* weights, double* out, double* rowOut) {
  if ((!out && !rowOut) || count <= 0) return kQsaOk;
  // A row spans all the set's stored channels, which need not equal the number of colour channels.
  const int rowLength = target ? target->channels : 0;
  QsaWorkArray<double> row(rowOut ? rowLength : 0);
  if (rowOut && rowLength > 0 && !row) return kQsaOutOfMemory;
  if (out) std::fill(out, out + kQsaColorValues, 0.0);
  if (rowOut) std::fill(rowOut, rowOut + rowLength, 0.0);
  // A single neighbour counts fully: its weight is taken as 1 without reading weights, and all
  // kQsaColorValues are carried over. Several are truly mixed, so 20 and 40 with weights 0.25 and
  // 0.75 give 35.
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
  // The unnamed pointer parameter is ignored; only the row and the residual are asked for.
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
  // The test is strict, so a residual equal to the threshold counts as outside. Use the answer
  // only together with a kQsaOk status.
  if (inside) *inside = r < threshold ? 1 : 0;
  return status;
}

QsaStatus QsaHullResidual(const QsaMeasData* set, const double* colour, double* residualOut) {
  // The set serves as its own target, but with no target output only the residual of the weights
  // is computed.
  return QsaInvertDeviceModel(set, set, colour, nullptr, nullptr, residualOut);
}

QsaStatus QsaLeaveOneOutResidual(QsaMeasData* set, int16_t i, double* nearestOut, double* residualOut) {
  double saved[kQsaColorValues] = {}, stand[kQsaColorValues] = {};
  QsaStatus status = QsaMeasDataGetPatch(set, i, saved);
  if (status != kQsaOk) return status;
  // Patch i is overwritten with a copy of another patch. A duplicate adds nothing to the hull, so
  // the patch is taken out in effect while count and indices stay as they are. Patch 0 borrows
  // from patch 1, so the set needs at least two patches.
  status = QsaMeasDataGetPatch(set, i == 0 ? 1 : 0, stand);
  if (status == kQsaOk) status = QsaMeasDataSetPatch(set, i, stand);
  if (status == kQsaOk && nearestOut) {
    int16_t index = 0;
    status = QsaFindNearestPatch(set, saved, &index, nearestOut);
  }
  if (status == kQsaOk) status = QsaHullResidual(set, saved, residualOut);
  // Runs after failures too, so the set gets its patch back. Until then the set is altered and
  // must not be read elsewhere.
  QsaMeasDataSetPatch(set, i, saved);
  return status;
}

QsaStatus QsaPrinterModelDerivative(const QsaMeasData* source, const QsaMeasData* target,
                                    const double* colour, double* valuesOut, double* jacobianOut) {
  (void)colour;
  if (!source || !target || !valuesOut || !jacobianOut) return kQsaBadArgument;
  // No derivative is computed: valid arguments get this status and both outputs stay untouched.
  return kQsaUnsupportedOperation;
}

QsaStatus QsaStoreModelResidual(const QsaPrinterModel* model, double* array, int32_t index) {
  // A null model or array is passed over and still answers kQsaOk; the index is the caller's to
  // keep within the array.
  if (model && array) array[index] = model->residual;
  return kQsaOk;
}
