/*
 * Builds the tables of a reduced-chart printer model, later stages predicted from earlier ones.
 * Coarse stages take chart patches straight onto their nodes; the refined stage is filled from
 * them and overwritten by patches again; the fine stage interpolates the refined one, and the
 * final table samples the fine stage with a grey residual and, for CMYK, the black model. The
 * builders share the model record, so a stage's table must exist before the next builder runs. The
 * refined builder also fills the probes and black curves that QsaApplyBlackModel reads.
 * TableLookup turns stored words back into normalised colours along the way.
 */
#include "engine/printer/reduced_chart_stages.h"

#include <algorithm>
#include <cmath>

#include "cmm/world/step_models.h"
#include "colorlib/numeric/numeric_kernel.h"
#include "engine/builders/lut_step.h"
#include "framework/core/memory.h"

namespace {

// 65280 is 255 x 256, so an 8-bit L times 256 and a normalised L times this constant land on the
// same scale.
constexpr double kLightWords = 65280;  // L* 100 in the legacy 16-bit encoding
constexpr double kChromaWords = 65535;

// A stage table under a LUT step, evaluated in normalised units.
class TableLookup {
 public:
  // A constructor cannot return a status, so it is kept for the caller. At dereferences the step,
  // so status() must be kQsaOk before At is used.
  TableLookup(const uint16_t* table, int inputs, int grid) : inputs_(inputs) {
    status_ = QsaNewLutStep(&step_, inputs, 3, grid, table);
  }
  ~TableLookup() { QsaFreeLutStep(step_); }
  // The object owns its step; a copy would free the same step a second time.
  TableLookup(const TableLookup&) = delete;
  TableLookup& operator=(const TableLookup&) = delete;
  QsaStatus status() const { return status_; }
  // v: 0..1 per input; out: L / 65280, a / 65535, b / 65535.
  void At(const double* v, double* out) const {
    double at[kQsaMaxLutInputs] = {};
    for (int i = 0; i < inputs_; ++i) at[i] = std::clamp(v[i], 0.0, 1.0);
    QsaClutInterpolate(&step_->model.lut, at, out);
    // The interpolation scales the three outputs alike by 65535, but L = 1 is stored as 65280. The
    // factor restores it: 65280 / 65535 is 0.9961, and times 65535 / 65280 it is 1 again.
    out[0] *= kChromaWords / kLightWords;
  }

 private:
  QsaWorldStep* step_ = nullptr;
  QsaStatus status_;
  int inputs_;
};

// Returns three zeroed words per node, or null when memory runs out. The zeros matter in the
// coarse stages, where a node that no patch reaches keeps them. The builders assign the result
// over the model's slot, so a table already there must be released first.
uint16_t* NewTable(size_t nodes) {
  auto* table = static_cast<uint16_t*>(QsaAllocMemory(nodes * 3 * sizeof(uint16_t)));
  if (table) std::fill(table, table + nodes * 3, uint16_t(0));
  return table;
}

// 3 steps over 4 channels give 81 nodes, 17 steps over 3 channels 4913.
size_t NodeCount(int steps, int dims) {
  size_t nodes = 1;
  for (int d = 0; d < dims; ++d) nodes *= size_t(steps);
  return nodes;
}

// The node's grid indexes, first dimension slowest.
void NodeIndexes(size_t node, int steps, int dims, int* index) {
  // Peels off the fastest dimension first: with 3 steps and 4 dimensions, node 32 gives (1, 0, 1,
  // 2), since 27 + 3 + 2 = 32.
  for (int d = dims - 1; d >= 0; --d) {
    index[d] = int(node % size_t(steps));
    node /= size_t(steps);
  }
}

// Normalised colour into stage words (L x 65280, a and b x 65535).
void StoreNormalised(const double* colour, uint16_t* words) {
  // The clamp keeps the conversion to 16 bits in range. The cast truncates, so an a of 0.5 becomes
  // 32767.
  words[0] = uint16_t(std::clamp(colour[0], 0.0, 1.0) * kLightWords);
  words[1] = uint16_t(std::clamp(colour[1], 0.0, 1.0) * kChromaWords);
  words[2] = uint16_t(std::clamp(colour[2], 0.0, 1.0) * kChromaWords);
}

// CIELAB into stage words through the 8-bit encoding.
void StoreLab(const double* lab, uint16_t* words) {
  double eight[3];
  QsaReducedEncode8Bit(lab, eight);
  // a* 0 encodes to 128 and is stored as 32768; an a* of 127 or more is held at 255 and stored as
  // 65280.
  words[0] = uint16_t(std::min(eight[0] * 256, kLightWords));
  words[1] = uint16_t(std::min(eight[1] * 256, kChromaWords));
  words[2] = uint16_t(std::min(eight[2] * 256, kChromaWords));
}

// The node a patch lies on: every coordinate within 0.05 of a grid index.
bool OnNode(const double* values, int dims, int steps, double top, size_t* node) {
  size_t index = 0;
  for (int d = 0; d < dims; ++d) {
    // With 3 steps and a top of 100, a value of 52 gives x = 1.04 and counts as node index 1,
    // while 53 gives 1.06 and is rejected. The tolerance is in grid steps, so it shrinks in device
    // units as the grid grows.
    const double x = (steps - 1) * values[d] / top;
    const double nearest = std::round(x);
    if (std::fabs(x - nearest) > 0.05) return false;
    index = index * size_t(steps) + size_t(std::clamp(int(nearest), 0, steps - 1));
  }
  *node = index;
  return true;
}

// Fits the two opposite curves of a coarse stage, device level to grid index and back, with both
// axes scaled to 0..1. One pair serves all its channels, scaled by the first channel's maximum.
// When one allocation fails, the other curve stays in the model, to be released with it.
QsaStatus StageCurves(int stage, QsaReducedChartModel* m) {
  const int steps = m->stepsPerStage[stage];
  double levels[kQsaReducedMaxLevels], indexes[kQsaReducedMaxLevels];
  for (int j = 0; j < steps; ++j) {
    levels[j] = m->stageLevels[stage][j] / m->deviceMaximum[0];
    indexes[j] = m->stageIndexes[stage][j] / (steps - 1);
  }
  m->gridToDevice[stage] = static_cast<double*>(QsaAllocMemory(sizeof(double) * kQsaReducedCurveLength));
  m->deviceToGrid[stage] = static_cast<double*>(QsaAllocMemory(sizeof(double) * kQsaReducedCurveLength));
  if (!m->gridToDevice[stage] || !m->deviceToGrid[stage]) return kQsaOutOfMemory;
  QsaStatus status = QsaSplineCurveFill(steps, indexes, levels, kQsaReducedCurveLength, m->gridToDevice[stage], 255, 1);
  if (status == kQsaOk)
    status = QsaSplineCurveFill(steps, levels, indexes, kQsaReducedCurveLength, m->deviceToGrid[stage], 255, 1);
  return status;
}

// Compares doubles for equality, so a patch must carry exactly the nominal values. The last of
// several matches wins. The pointer is into chart and holds only while the vector is unchanged.
const QsaReducedPatch* FindExact(const std::vector<QsaReducedPatch>& chart, double c, double m, double y, double k) {
  const QsaReducedPatch* found = nullptr;
  for (const QsaReducedPatch& p : chart)
    if (p.device[0] == c && p.device[1] == m && p.device[2] == y && p.device[3] == k) found = &p;
  return found;
}

// The colour of (100, 100, 100, 100) from the solid cyan, cyan with black,
// the three-colour black and the black ink.
QsaReducedPatch EstimateFullInk(const std::vector<QsaReducedPatch>& chart, QsaReducedChartModel* m) {
  // A missing patch counts as CIELAB (0, 0, 0), so the estimate loses that patch's share instead
  // of failing.
  const QsaReducedPatch none{};
  const QsaReducedPatch* c = FindExact(chart, 100, 0, 0, 0);
  const QsaReducedPatch* ck = FindExact(chart, 100, 0, 0, 100);
  const QsaReducedPatch* cmy = FindExact(chart, 100, 100, 100, 0);
  const QsaReducedPatch* k = FindExact(chart, 0, 0, 0, 100);
  const double* lc = (c ? c : &none)->lab;
  const double* lck = (ck ? ck : &none)->lab;
  const double* lcmy = (cmy ? cmy : &none)->lab;
  const double* lk = (k ? k : &none)->lab;
  QsaReducedPatch estimate{{100, 100, 100, 100}, {}};
  // The second term scales the three-colour black by how much black ink darkens solid cyan. With
  // lightnesses K 20, CMY 25, CK 15 and C 60 it is 16 + 0.2 x 25 x 15 / 60 = 17.25. A cyan
  // lightness of 0 drops the term and avoids the division.
  estimate.lab[0] = 0.8 * lk[0] + (lc[0] > 0 ? 0.2 * lcmy[0] * lck[0] / lc[0] : 0);
  estimate.lab[1] = 0.9 * lk[1] + 0.1 * lcmy[1];
  estimate.lab[2] = 0.9 * lk[2] + 0.1 * lcmy[2];
  QsaReducedEncode8Bit(estimate.lab, m->cmykEstimate);
  return estimate;
}

// Colour of the coarse stages at device values (0..255): RGB stage 0, CMYK
// the K slices blended.
void PredictFromCoarse(const QsaReducedChartModel* m, const TableLookup* const* slices, const double* v,
                       double* out) {
  const bool cmyk = m->deviceChannels == 4;
  const auto mapped = [&](int stage, double* at) {
    // Each coarse stage has its own device-to-grid curve, so the position must be mapped anew for
    // every slice that is read.
    for (int c = 0; c < 3; ++c) at[c] = m->deviceToGrid[stage][int(std::lround(std::min(v[c], 255.0)))] / 255;
  };
  double at[3];
  if (!cmyk) {
    mapped(0, at);
    slices[0]->At(at, out);
    return;
  }
  // With four stages there is one interval, w = 255. K = 127.5 gives i = 0 and t = 0.5, an even
  // mix of both slices; K = 255 gives i = 1 and returns before a slice past the end is read. The
  // caller passes two slices, so one interval is the most this can serve.
  const int slicesBelow = m->stageCount - 3;
  const double w = 255.0 / slicesBelow;
  const int i = std::min(int(v[3] / w), slicesBelow);
  mapped(i, at);
  slices[i]->At(at, out);
  if (i >= slicesBelow) return;
  double upper[3];
  mapped(i + 1, at);
  slices[i + 1]->At(at, upper);
  const double t = std::clamp((v[3] - i * w) / w, 0.0, 1.0);
  for (int c = 0; c < 3; ++c) out[c] = (1 - t) * out[c] + t * upper[c];
}

// The refined stage's probes, the black ink's curves and the paper.
QsaStatus BlackCurvesFromRefined(QsaReducedChartModel* m) {
  // Reads the refined table through a lookup, so it must run after the patches have been stored
  // there. Slots 4 to 6 of blackCurves must already be allocated, since the splines are written
  // straight into them.
  const int r = m->stageCount - 2;
  const TableLookup lookup(m->stageTable[r], 4, m->stepsPerStage[r]);
  if (lookup.status() != kQsaOk) return lookup.status();
  const double probes[4][4] = {{1, 1, 1, 0}, {1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 1}};
  for (int p = 0; p < 5; ++p) {
    double colour[3];
    // Probe 4, the paper, is the same point as probe 2, no ink at all.
    lookup.At(probes[p == 4 ? 2 : p], colour);
    m->stageProbes[p][0] = colour[0] * 255;
    m->stageProbes[p][1] = colour[1] * 255 - 127.5;
    m->stageProbes[p][2] = colour[2] * 255 - 127.5;
  }
  const double* paper = m->stageProbes[4];
  const int count = m->rampCounts[3];
  for (int v = 0; v < 3; ++v) {
    double ys[kQsaReducedMaxRamp];
    // The ramp colours are stored less the white; adding the refined stage's paper makes L
    // absolute again, while a and b stay signed around 0, the units in which QsaApplyBlackModel
    // adds them.
    for (int i = 0; i < count; ++i) ys[i] = m->rampColours[3][i][v] + paper[v] / 255;
    const QsaStatus status =
        QsaSplineCurveFill(count, m->rampLevels[3], ys, kQsaReducedCurveLength, m->blackCurves[4 + v], 255, 1);
    if (status != kQsaOk) return status;
  }
  m->paperColour[0] = paper[0] / 255;
  m->paperColour[1] = (paper[1] + 127.5) / 255;
  m->paperColour[2] = (paper[2] + 127.5) / 255;
  return kQsaOk;
}

// Normalised colour into black-model units and back.
void ToBlackUnits(const double* colour, double* out) {
  out[0] = colour[0] * 255;
  out[1] = colour[1] * 255 - 127.5;
  out[2] = colour[2] * 255 - 127.5;
}
void FromBlackUnits(const double* colour, double* out) {
  out[0] = colour[0] / 255;
  out[1] = (colour[1] + 127.5) / 255;
  out[2] = (colour[2] + 127.5) / 255;
}

// Node device values on 0..255 for a grid of steps points.
void NodeValues(const int* index, int dims, int steps, double* v) {
  // Three steps give 0, 127.5 and 255. The grid needs at least two points, or this divides by
  // zero.
  for (int d = 0; d < dims; ++d) v[d] = std::min(index[d] * 255.0 / (steps - 1), 255.0);
}

// Per output grid index, what the grey curves want at (v, v, v) less what
// the fine stage gives there.
void GreyResidual(const QsaReducedChartModel* m, const TableLookup& fine, std::vector<double>* residual) {
  const int g = m->outputGrid;
  for (int h = 0; h < g; ++h) {
    const double v = h * 255.0 / (g - 1);
    // The position goes in without a device-to-grid curve because the fine stage's nodes are
    // evenly spaced in device values.
    const double at[4] = {v / 255, v / 255, v / 255, 0};
    double colour[3];
    fine.At(at, colour);
    const int index = int(std::lround(v));
    for (int c = 0; c < 3; ++c)
      (*residual)[size_t(h) * 3 + c] = m->greyCurves[c][index] + m->whiteColour[c] - colour[c];
  }
}

// The weight of the grey residual: 1 on the grey axis, 0 at a spread of R.
double GreyWeight(const double* v, double reach) {
  const double mean = (v[0] + v[1] + v[2]) / 3;
  // This is the root of the summed squares, not of their mean. For (128, 128, 98) the mean is 118
  // and s = sqrt(600) = 24.5; with a reach of 50 the weight is 0.51 to the power 0.7, about 0.62.
  const double s = std::sqrt((v[0] - mean) * (v[0] - mean) + (v[1] - mean) * (v[1] - mean) +
                             (v[2] - mean) * (v[2] - mean));
  return s < reach ? std::pow(1 - s / reach, 0.7) : 0.0;
}

// One node of the final table in normalised units.
void FinalNode(const QsaReducedChartModel* m, const TableLookup& fine, const std::vector<double>& residual,
               const int* index, double yellowNeighbourA, double* colour) {
  const int n = m->deviceChannels, g = m->outputGrid;
  double v[4] = {};
  NodeValues(index, n, g, v);
  // With neutral black the fine stage is read at K = 0 and the black model supplies the whole
  // effect of K at the end.
  const bool neutralBlack = n == 4 && m->blackMode != 2;
  double at[4] = {v[0] / 255, v[1] / 255, v[2] / 255, neutralBlack ? 0 : v[3] / 255};
  fine.At(at, colour);
  // With chromatic black, a and b stay as the fine stage gives them at the node's own K; the
  // lightness alone is replaced, by the black model applied to the same C, M, Y without black.
  if (n == 4 && m->blackMode == 2) {
    double paperSide[3], black[3];
    at[3] = 0;
    fine.At(at, paperSide);
    ToBlackUnits(paperSide, black);
    QsaApplyBlackModel(m, black, v[3]);
    colour[0] = black[0] / 255;
  }
  // Touches one node, full red and green without blue. If its a* is above 0 while the next node
  // towards blue is below about 5, a is pulled towards green: 0.51 becomes 0.469, or a* 2.6
  // becomes -7.9.
  if (n == 3 && index[0] == g - 1 && index[1] == g - 1 && index[2] == 0 && colour[1] > 0.5 &&
      yellowNeighbourA < 0.52)
    colour[1] *= 0.92;
  const double w = GreyWeight(v, n == 3 ? 50 : 100);
  // The residual is looked up by the first channel's index; on the grey axis the three indexes
  // agree and the weight is 1, so the grey curves are met there.
  for (int c = 0; c < 3; ++c) colour[c] += w * residual[size_t(index[0]) * 3 + c];
  // Black comes after the residual because the residual was worked out at K = 0 and belongs to the
  // colour before black darkens it.
  if (neutralBlack && v[3] > 0) {
    double black[3];
    ToBlackUnits(colour, black);
    QsaApplyBlackModel(m, black, v[3]);
    FromBlackUnits(black, colour);
  }
}

}  // namespace

// Sets up and frees a LUT step on every call, so loops over many points are better served by one
// TableLookup. On a failure out is left as it was.
QsaStatus QsaInterpolateReducedTable(const uint16_t* table, int inputs, int grid, const double* v, double* out) {
  if (!table || !v || !out) return kQsaBadArgument;
  const TableLookup lookup(table, inputs, grid);
  if (lookup.status() == kQsaOk) lookup.At(v, out);
  return lookup.status();
}

// CMYK coarse stages are three-dimensional slices at a fixed K, so the node index leaves K out.
// Nodes are written in patch order, and a later patch on the same node replaces an earlier one.
QsaStatus QsaBuildCoarseStage(const std::vector<QsaReducedPatch>& chart, int stage, QsaReducedChartModel* m) {
  const bool cmyk = m->deviceChannels == 4;
  const int steps = m->stepsPerStage[stage], dims = cmyk ? 3 : m->deviceChannels;
  const double top = m->deviceMaximum[0];
  m->stageTable[stage] = NewTable(NodeCount(steps, dims));
  if (!m->stageTable[stage]) return kQsaOutOfMemory;
  QsaStatus status = StageCurves(stage, m);
  std::vector<QsaReducedPatch> patches(chart);
  // Stage 0 wants just the side effect, cmykEstimate; the stage for full K also takes the estimate
  // as a patch, placed last so that it decides its node.
  if (cmyk && stage == 0) EstimateFullInk(chart, m);
  if (cmyk && stage == 1) patches.push_back(EstimateFullInk(chart, m));
  double levels[kQsaReducedMaxLevels], indexes[kQsaReducedMaxLevels];
  for (int j = 0; j < steps; ++j) {
    levels[j] = m->stageLevels[stage][j] / top;
    indexes[j] = m->stageIndexes[stage][j] / (steps - 1);
  }
  // With four stages, stage 0 takes the patches at K = 0 and stage 1 those at K = 100, within one
  // unit.
  const double sliceK = stage * 100.0 / std::max(m->stageCount - 3, 1);
  for (const QsaReducedPatch& p : patches) {
    if (status != kQsaOk) break;
    if (cmyk && std::fabs(p.device[3] - sliceK) > 1) continue;
    double mapped[4];
    std::copy(p.device, p.device + dims, mapped);
    // Turns the device values in place into grid positions, still on the 0..top scale that OnNode
    // expects.
    status = QsaSplineCurveFill(steps, levels, indexes, dims, mapped, top, 0);
    size_t node = 0;
    if (status == kQsaOk && OnNode(mapped, dims, steps, top, &node)) StoreLab(p.lab, m->stageTable[stage] + node * 3);
  }
  return status;
}

QsaStatus QsaBuildRefinedStage(const std::vector<QsaReducedPatch>& chart, QsaReducedChartModel* m) {
  const int r = m->stageCount - 2, n = m->deviceChannels, steps = m->stepsPerStage[r];
  const bool cmyk = n == 4;
  const size_t nodes = NodeCount(steps, n);
  m->stageTable[r] = NewTable(nodes);
  if (!m->stageTable[r]) return kQsaOutOfMemory;
  const TableLookup slice0(m->stageTable[0], 3, m->stepsPerStage[0]);
  // For RGB this is a second view of stage 0, which PredictFromCoarse does not read.
  const TableLookup slice1(cmyk ? m->stageTable[1] : m->stageTable[0], 3, m->stepsPerStage[cmyk ? 1 : 0]);
  if (slice0.status() != kQsaOk || slice1.status() != kQsaOk) return kQsaOutOfMemory;
  const TableLookup* slices[2] = {&slice0, &slice1};
  for (size_t node = 0; node < nodes; ++node) {
    int index[4];
    double v[4] = {}, colour[3];
    NodeIndexes(node, steps, n, index);
    NodeValues(index, n, steps, v);
    PredictFromCoarse(m, slices, v, colour);
    StoreNormalised(colour, m->stageTable[r] + node * 3);
  }
  for (const QsaReducedPatch& p : chart) {
    // For CMYK, measured colours replace predictions just where K is below 1; nodes with black
    // keep the blend of the slices.
    if (cmyk && p.device[3] >= 1) continue;
    double values[4] = {p.device[0], p.device[1], p.device[2], 0};
    size_t node = 0;
    if (OnNode(values, n, steps, m->deviceMaximum[0], &node)) StoreLab(p.lab, m->stageTable[r] + node * 3);
  }
  return cmyk ? BlackCurvesFromRefined(m) : QsaStatus(kQsaOk);
}

// Reads the refined table as it stands, so black nodes written there afterwards do not reach this
// stage.
QsaStatus QsaBuildFineStage(QsaReducedChartModel* m) {
  const int f = m->stageCount - 1, r = f - 1, n = m->deviceChannels, steps = m->stepsPerStage[f];
  const size_t nodes = NodeCount(steps, n);
  m->stageTable[f] = NewTable(nodes);
  m->gridToDevice[f] = static_cast<double*>(QsaAllocMemory(sizeof(double) * kQsaReducedCurveLength));
  m->deviceToGrid[f] = static_cast<double*>(QsaAllocMemory(sizeof(double) * kQsaReducedCurveLength));
  if (!m->stageTable[f] || !m->gridToDevice[f] || !m->deviceToGrid[f]) return kQsaOutOfMemory;
  // Identity curves, since this grid is even in device values; code that maps through the last
  // stage's curve then needs no special case.
  for (int i = 0; i < kQsaReducedCurveLength; ++i) m->gridToDevice[f][i] = m->deviceToGrid[f][i] = i;
  const TableLookup refined(m->stageTable[r], n, m->stepsPerStage[r]);
  if (refined.status() != kQsaOk) return refined.status();
  for (size_t node = 0; node < nodes; ++node) {
    int index[4];
    double v[4] = {}, colour[3];
    NodeIndexes(node, steps, n, index);
    NodeValues(index, n, steps, v);
    for (int d = 0; d < n; ++d) v[d] /= 255;
    refined.At(v, colour);
    StoreNormalised(colour, m->stageTable[f] + node * 3);
  }
  return kQsaOk;
}

// Needs the probes and black curves from QsaBuildRefinedStage, and blackMode set. K = 0 nodes are
// read but not changed, so the order of nodes does not affect the result.
QsaStatus QsaBuildBlackNodes(QsaReducedChartModel* m) {
  const double parameters[8] = {1.0, 0.9, 1.5, 1.5, 14, 0.8, 0.8, 0};
  std::copy(parameters, parameters + 8, m->blackParameters);
  const int r = m->stageCount - 2, steps = m->stepsPerStage[r];
  uint16_t* table = m->stageTable[r];
  const size_t nodes = NodeCount(steps, 4);
  for (size_t node = 0; node < nodes; ++node) {
    int x[4];
    NodeIndexes(node, steps, 4, x);
    // On three steps this picks the C, M, Y indexes (1, 2, 0), (2, 1, 0), (1, 1, 1) and (2, 2, 2).
    // Bare paper, (0, 0, 0), is left out.
    const bool dark = (x[0] == 1 && x[1] == 2 && x[2] == 0) || (x[0] == 2 && x[1] == 1 && x[2] == 0) ||
                      (x[0] >= 1 && x[0] == x[1] && x[1] == x[2]);
    if (!dark || x[3] < 1) continue;
    // K is the fastest dimension, so stepping back by its index reaches K = 0.
    const uint16_t* paperSide = table + (node - size_t(x[3])) * 3;  // the same C, M, Y at K = 0
    double colour[3] = {paperSide[0] / kLightWords * 255, paperSide[1] / kChromaWords * 255 - 127.5,
                        paperSide[2] / kChromaWords * 255 - 127.5};
    QsaApplyBlackModel(m, colour, x[3] * 255.0 / (steps - 1));
    double normalised[3];
    FromBlackUnits(colour, normalised);
    StoreNormalised(normalised, table + node * 3);
  }
  return kQsaOk;
}

void QsaApplyBlackModel(const QsaReducedChartModel* m, double* colour, double k) {
  const double* curveL = m->blackCurves[4];
  const double* p = m->blackParameters;
  const int at = std::clamp(int(std::lround(k)), 0, kQsaReducedCurveLength - 1);
  // The share of the paper's lightness that the black ink leaves at this K, at most 1. A curve
  // starting at 0 or below means no darkening.
  const double l = curveL[0] > 0 ? std::min(curveL[at] / curveL[0], 1.0) : 1.0;
  const double a = colour[1], b = colour[2];
  const double chroma = std::sqrt(a * a + b * b);
  // Between chroma 0 and p[4] the exponent runs from p[5] to p[6]. Both are 0.8 in
  // QsaBuildBlackNodes, so l = 0.25 leaves 0.25 to the power 0.8, about 0.33, and a lightness of
  // 200 becomes 66.
  const double e = chroma > p[4] ? p[6] : p[5] + chroma / p[4] * (p[6] - p[5]);
  const double lightness = colour[0];
  colour[0] = std::pow(std::max(l, 0.0), e) * lightness;
  if (m->blackMode == 2) return;
  const double dark = m->stageProbes[0][0], paper = m->stageProbes[4][0];
  const double f = paper != dark ? std::clamp((lightness - dark) / (paper - dark), 0.0, 1.0) : 0.0;
  const double j = std::min(chroma / 70, 1.0);
  // The exponent runs from 1 for dark or grey colours down to 0.9 for light, saturated ones, which
  // therefore keep more chroma: 0.287 instead of 0.25 at l = 0.25.
  const double factor = std::pow(std::max(l, 0.0), 1 - 0.1 * std::pow(f, 1.5) * std::pow(j, 1.5));
  // The black ink's own tint at this K.
  colour[1] = (a - m->stageProbes[4][1]) * factor + m->blackCurves[5][at];
  // The curve already contains the paper's tint, so that tint is taken off the colour first and
  // not counted twice.
  colour[2] = (b - m->stageProbes[4][2]) * factor + m->blackCurves[6][at];
}

// Needs the fine stage, the grey curves and the white colour, and for CMYK the black curves and
// probes. outputGrid must be at least 2, as node spacing divides by one less.
QsaStatus QsaBuildFinalTable(QsaReducedChartModel* m) {
  const int f = m->stageCount - 1, n = m->deviceChannels, g = m->outputGrid;
  const size_t nodes = NodeCount(g, n);
  m->finalTable = NewTable(nodes);
  if (!m->finalTable) return kQsaOutOfMemory;
  const TableLookup fine(m->stageTable[f], n, m->stepsPerStage[f]);
  if (fine.status() != kQsaOk) return fine.status();
  std::vector<double> residual(size_t(g) * 3);
  GreyResidual(m, fine, &residual);
  double yellowNeighbour[3] = {};
  const double nearYellow[3] = {1, 1, 1.0 / (g - 1)};
  if (n == 3) fine.At(nearYellow, yellowNeighbour);
  for (size_t node = 0; node < nodes; ++node) {
    int index[4];
    double colour[3];
    NodeIndexes(node, g, n, index);
    FinalNode(m, fine, residual, index, yellowNeighbour[1], colour);
    uint16_t* words = m->finalTable + node * 3;
    words[0] = uint16_t(std::clamp(colour[0], 0.0, 1.0) * kLightWords);
    // With 65536, a neutral 0.5 is stored as exactly 32768. The cap at 65535 is then needed,
    // because 1.0 would give 65536, which does not fit a word.
    const double chromaScale = n == 3 ? 65536.0 : kChromaWords;
    words[1] = uint16_t(std::min(std::clamp(colour[1], 0.0, 1.0) * chromaScale, kChromaWords));
    words[2] = uint16_t(std::min(std::clamp(colour[2], 0.0, 1.0) * chromaScale, kChromaWords));
  }
  return kQsaOk;
}
