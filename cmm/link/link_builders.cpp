// The device-link builders that search the destination device node by
// node: CMYK to CMYK keeping the source's black, CMYK to RGB and RGB to
// RGB.  Poorly matched nodes are smoothed afterwards, and a link that is
// almost everywhere exact becomes the identity.
#include <algorithm>
#include <cmath>
#include <vector>

#include "cmm/link/black_generation.h"
#include "cmm/link/grid_correction.h"
#include "cmm/link/grid_smoothing.h"
#include "cmm/link/link_builders.h"
#include "cmm/link/link_solvers.h"
#include "colorlib/numeric/numeric_kernel.h"
#include "framework/core/memory.h"

namespace {

constexpr int kSmoothPasses = 28;

double Chroma(const double* lab) { return std::hypot(lab[1] - 128, lab[2] - 128); }

// The device value of grid index i: steps of 256 / (gridPoints - 1), the
// last one shorter.
double NodeValue(const QsaLinkBuild* b, int i) { return std::min(i * 256.0 / (b->gridPoints - 1), 255.0); }

// The grid, the smoothing weights and the count of exact nodes of a build.
struct SolvedGrid {
  QsaLinkBuild* b;
  int64_t nodes;
  double* weights = nullptr;
  int64_t exact = 0;

  explicit SolvedGrid(QsaLinkBuild* build) : b(build), nodes(QsaICCLinkNodeCount(build)) {}
  ~SolvedGrid() { QsaFreeMemory(weights); }

  QsaStatus Allocate() {
    b->stepShrink = 0.8f;
    b->toleranceScale = 1;
    b->gridValues = static_cast<double*>(QsaAllocMemory(size_t(nodes * b->outputChannels) * sizeof(double)));
    if (!b->gridValues) return kQsaLinkGridMemory;
    weights = static_cast<double*>(QsaAllocMemory(size_t(nodes) * sizeof(double)));
    return weights ? kQsaOk : kQsaLinkWeightsMemory;
  }
  void Inputs(int64_t node, double* v) const {
    int index[kQsaMaxLutInputs] = {};
    QsaICCLinkNodeIndices(b, node, index);
    for (int d = 0; d < b->inputChannels; ++d) v[d] = NodeValue(b, index[d]);
  }
  // The node's result: device values limited to 0..255, their 16-bit form
  // scale x v x 257 + offset truncated.
  void Store(int64_t node, const QsaLinkSolve& s, double scale, double offset) {
    for (int c = 0; c < b->outputChannels; ++c) {
      const double v = QsaClamp(s.device[c], 0, 255);
      b->gridValues[node * b->outputChannels + c] = v;
      b->grid16[node * b->outputChannels + c] = uint16_t(std::trunc(scale * v * 257 + offset));
    }
    weights[node] = s.error > 1 ? 1 : 0;
    exact += s.exact != 0;
  }
  bool MostlyExact() const { return exact > int64_t(0.9 * double(nodes)); }
  // Every node its own input values.
  void WriteIdentity() {
    double v[kQsaMaxLutInputs] = {};
    for (int64_t node = 0; node < nodes; ++node) {
      Inputs(node, v);
      for (int c = 0; c < b->outputChannels; ++c) {
        b->gridValues[node * b->outputChannels + c] = v[c];
        b->grid16[node * b->outputChannels + c] = uint16_t(std::trunc(v[c] * 257 + 0.5));
      }
    }
  }
  QsaStatus Smooth() {
    std::vector<double> limits(size_t(b->outputChannels), 65535.0);
    QsaLutSmoothSet set{b->grid16, weights, b->inputChannels, b->outputChannels, b->gridPoints, limits.data()};
    if (QsaStatus s = QsaICCSmoothLutGrid(&set, kSmoothPasses)) return s;
    return QsaICCGridFrom16(int32_t(nodes * b->outputChannels), b);
  }
};

QsaLinkSolve NewSolve(const QsaLinkBuild* b, const double* lab, double chroma) {
  QsaLinkSolve s{};
  std::copy(lab, lab + 3, s.targetLab);
  s.error = 100000;
  s.tolerance = (1.1 - lab[0] / 255) * b->toleranceScale;
  s.chroma = chroma;
  s.replaceScaleA = s.replaceScaleB = 1;
  return s;
}

// Chroma expansion of the perceptual and saturation intents (chroma: that
// of lab).
void ExpandChroma(const QsaLinkBuild* b, double* lab, double chroma) {
  if (b->intent != 0 && b->intent != 2) return;
  const double f = b->chromaFactor[std::min(int(std::trunc(chroma + 0.5)), 199)];
  lab[1] = 128 + f * (lab[1] - 128);
  lab[2] = 128 + f * (lab[2] - 128);
}

// The source's black-to-white lightness range onto 98 % of the
// destination's, fully at the neutral axis and fading out by the chroma
// limit.
void MapLightness(const QsaLinkBuild* b, double* lab, double chroma) {
  const double d = 0.98 * b->destinationBlackL;
  const double mapped =
      d + (b->destinationWhiteL - d) * (lab[0] - b->sourceBlackL) / (b->sourceWhiteL - b->sourceBlackL);
  const double weight = QsaICCLinkNeutralFade(chroma, b->lightnessChromaLimit);
  lab[0] = QsaClamp(lab[0] + weight * (mapped - lab[0]), 0, 255);
}

// A dark yellow-black node that missed by more than 20 is solved again
// aiming 20 units lighter; the better of the two stays.
QsaStatus RetryDarkYellow(QsaLinkBuild* b, const double* v, QsaLinkSolve* s) {
  if (!(s->error > 20 && v[2] > 240 && v[3] > 175 && v[0] == 0 && v[1] == 0)) return kQsaOk;
  const QsaLinkSolve first = *s;
  s->targetLab[0] = first.targetLab[0] + 20;
  s->error = 100000;
  b->stepFactor = 1;
  if (QsaStatus st = QsaICCSolveBlackPreserving(s, b, false)) return st;
  if (s->error > first.error) {
    const double lastError = s->error;
    *s = first;
    s->error = lastError;  // the weight follows the last solve
  }
  return kQsaOk;
}

QsaStatus SolveCmykNode(QsaLinkBuild* b, const double* v, QsaLinkSolve* s) {
  double lab[3];
  if (QsaStatus st = QsaICCLinkDeviceToLab(b->sourceToLab, v, 4, lab)) return st;
  const double chroma = Chroma(lab);
  if (b->intent == 0 || b->intent == 2) {
    MapLightness(b, lab, chroma);
    ExpandChroma(b, lab, chroma);
  }
  *s = NewSolve(b, lab, chroma);
  std::copy(v, v + 4, s->startDevice);
  const bool local = b->outputChannels > 3 && v[3] > 0 && v[0] < 20 && v[1] < 20 && v[2] < 20;
  b->stepFactor = 1;
  if (QsaStatus st = QsaICCSolveBlackPreserving(s, b, local)) return st;
  return RetryDarkYellow(b, v, s);
}

// Lab of a CMYK node decoded as whole 8-bit units (integer division by 257).
QsaStatus WholeUnitLab(const QsaLinkBuild* b, const double* v, double* lab) {
  uint16_t w[kQsaMaxChannels];
  if (QsaStatus st = QsaICCLinkDeviceToWords(b->sourceToLab, v, 4, w)) return st;
  for (int i = 0; i < 3; ++i) lab[i] = double(int64_t(std::floor(w[i] * kQsaLinkLabScale + 0.5)) / 257);
  return kQsaOk;
}

// The destination's own table as the start of the search.
QsaStatus TableStart(const QsaLinkBuild* b, const double* lab, double* device) {
  uint16_t w[kQsaMaxChannels] = {};
  for (int i = 0; i < 3; ++i) w[i] = uint16_t(QsaClamp(std::trunc(lab[i] / kQsaLinkLabScale * 257), 0, 65535));
  if (QsaICCSingleMatchProc(w, w, b->labToDestination, 2) != kQsaOk) return kQsaLinkConversionFailed;
  for (int c = 0; c < 3; ++c) device[c] = w[c] / 257;  // integer division
  return kQsaOk;
}

QsaStatus SolveCmykToRgbNode(QsaLinkBuild* b, const double* v, QsaLinkSolve* s) {
  double lab[3];
  if (QsaStatus st = WholeUnitLab(b, v, lab)) return st;
  const double chroma = Chroma(lab);
  ExpandChroma(b, lab, chroma);
  *s = NewSolve(b, lab, chroma);
  if (QsaStatus st = TableStart(b, lab, s->startDevice)) return st;
  b->stepFactor = 1;
  return QsaICCSolveDevice(s, b);
}

QsaStatus SolveRgbNode(QsaLinkBuild* b, const double* v, QsaLinkSolve* s) {
  double lab[3];
  if (QsaStatus st = QsaICCLinkDeviceToLab(b->sourceToLab, v, 3, lab)) return st;
  const double chroma = Chroma(lab);
  ExpandChroma(b, lab, chroma);
  *s = NewSolve(b, lab, chroma);
  std::copy(v, v + 3, s->startDevice);
  b->stepFactor = 1;
  return QsaICCSolveDevice(s, b);
}

using NodeSolver = QsaStatus (*)(QsaLinkBuild*, const double*, QsaLinkSolve*);

QsaStatus SolveEveryNode(SolvedGrid& grid, NodeSolver solve, double scale, double offset,
                         QsaLinkProgressProc progress, int32_t user) {
  if (QsaStatus st = grid.Allocate()) return st;
  double v[kQsaMaxLutInputs] = {};
  for (int64_t node = 0; node < grid.nodes; ++node) {
    if (QsaStatus st = QsaICCLinkReportProgress(grid.b, node, progress, user)) return st;
    grid.Inputs(node, v);
    QsaLinkSolve s{};
    if (QsaStatus st = solve(grid.b, v, &s)) return st;
    grid.Store(node, s, scale, offset);
  }
  return kQsaOk;
}

bool Usable(const QsaLinkBuild* b, int in, int out) {
  return b && b->grid16 && b->chromaFactor && b->gridPoints >= 2 && b->inputChannels == in &&
         b->outputChannels == out;
}

}  // namespace

QsaStatus QsaICCBuildCmykToCmykLink(QsaLinkBuild* b, QsaLinkProgressProc progress, int32_t user) {
  if (!Usable(b, 4, 4)) return kQsaBadArgument;
  for (double& p : b->darkestPoint) p = 255;
  if (b->intent == 0 || b->intent == 2) b->lightnessChromaLimit = 160;
  SolvedGrid grid(b);
  if (QsaStatus st = SolveEveryNode(grid, SolveCmykNode, 0.99609375, 0, progress, user)) return st;
  if (grid.MostlyExact()) {
    grid.WriteIdentity();
    return kQsaOk;
  }
  if (QsaStatus st = grid.Smooth()) return st;
  if (b->blackAxisClean) QsaICCCleanBlackAxis(b);
  if (b->darkBlackRamp) QsaICCRampDarkBlack(b);
  if (b->cornerFix) QsaICCFixCorners(b);
  return b->blackGenerationMode ? QsaICCApplyBlackGeneration(b) : QsaStatus(kQsaOk);
}

QsaStatus QsaICCBuildCmykToRgbLink(QsaLinkBuild* b, QsaLinkProgressProc progress, int32_t user) {
  if (!Usable(b, 4, 3)) return kQsaBadArgument;
  SolvedGrid grid(b);
  if (QsaStatus st = SolveEveryNode(grid, SolveCmykToRgbNode, 0.99609375, 0.5, progress, user)) return st;
  if (QsaStatus st = grid.Smooth()) return st;
  if (b->greyFix) QsaICCFixBlackAxis(b);
  if (b->shadowFix) QsaICCFixBlackShadows(b);
  if (b->cornerFix) QsaICCFixCorners(b);
  return kQsaOk;
}

QsaStatus QsaICCBuildRgbToRgbLink(QsaLinkBuild* b, QsaLinkProgressProc progress, int32_t user) {
  if (!Usable(b, 3, 3)) return kQsaBadArgument;
  SolvedGrid grid(b);
  if (QsaStatus st = SolveEveryNode(grid, SolveRgbNode, 1, 0.5, progress, user)) return st;
  if (grid.MostlyExact()) {
    grid.WriteIdentity();
    return kQsaOk;
  }
  if (QsaStatus st = grid.Smooth()) return st;
  if (b->greyFix) QsaICCFixNeutralAxis(b);
  if (b->shadowFix) QsaICCFixNeutralShadows(b);
  if (b->cornerFix) QsaICCFixCorners(b);
  return kQsaOk;
}
