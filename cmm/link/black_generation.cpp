/*
 * Replaces part of the cyan, magenta and yellow in a CMYK link grid with black.
 * QsaICCApplyBlackGeneration runs the pass: it prepares levels and curves, sends each node of
 * gridValues through one of two replacement functions into grid16, and frees the tables. The
 * preparation steps build on each other, from levels to curves, then the replacement scale, then
 * the black limit. All of them share their state in QsaLinkBuild, where ink levels run from 0 to
 * 255.
 */
#include "cmm/link/black_generation.h"

#include <algorithm>
#include <cmath>

#include "colorlib/numeric/numeric_kernel.h"
#include "framework/core/memory.h"

namespace {

constexpr int kCurveSize = 256;
constexpr int kNeutralRows = 11;
// Each row pairs equal C, M and Y percentages with the black that matches them: 50 percent of each
// ink stands for 54 percent black.
constexpr double kNeutralTable[kNeutralRows][4] = {
    {0, 0, 0, 0},     {10, 10, 10, 11}, {20, 20, 20, 22}, {30, 30, 30, 32}, {40, 40, 40, 43}, {50, 50, 50, 54},
    {60, 60, 60, 64}, {70, 70, 70, 74}, {80, 80, 80, 84}, {90, 90, 90, 93}, {100, 100, 100, 100}};

double* Doubles(size_t count) { return static_cast<double*>(QsaAllocMemory(count * sizeof(double))); }

// Truncates, so callers that want the nearest entry add 0.5 first. Clamping keeps values beyond
// the ends on the first or last entry.
int CurveIndex(double v) { return std::clamp(int(std::trunc(v)), 0, kCurveSize - 1); }

const double* Curve(const double* curves, int c) { return curves + size_t(c) * kCurveSize; }

// The spline through the neutral table with column from as x and column
// to as y, 256 values on 0..255.
QsaStatus NeutralCurve(const double* table, int from, int to, double* curve) {
  double xs[kNeutralRows], ys[kNeutralRows];
  // The x knots must rise. Every column of the neutral table does, so the same code serves both
  // directions, ink to black and black to ink.
  for (int r = 0; r < kNeutralRows; ++r) xs[r] = table[4 * r + from] / 100, ys[r] = table[4 * r + to] / 100;
  return QsaSplineCurveFill(kNeutralRows, xs, ys, kCurveSize, curve, 255, 1);
}

// The smallest black equivalent of the C, M and Y of in.
double NeutralBlack(const QsaLinkBuild* b, const double* in) {
  double g = 1e300;
  // The weakest ink decides, because only the grey that all three inks share can be replaced by
  // black.
  for (int c = 0; c < 3; ++c) g = std::min(g, Curve(b->cmyToKCurves, c)[CurveIndex(in[c] + 0.5)]);
  return g;
}

// out = in; false when the node's neutral black is at or below the start
// level, else the amount u of black that replaces its grey.
bool Replaceable(const double* in, const QsaLinkBuild* b, double* out, double* u) {
  // Copied before the test, so a false return still leaves a complete, unchanged node. With a
  // start level of 51, a neutral black of 151 and a scale of 0.8, u is 80.
  std::copy(in, in + 4, out);
  const double g = NeutralBlack(b, in);
  if (!(g > b->startLevel)) return false;
  *u = std::trunc((g - b->startLevel) * b->replaceScale + 0.5);
  return true;
}

QsaStatus SetLevelsAndTable(QsaLinkBuild* b) {
  b->neutralTable = Doubles(kNeutralRows * 4);
  if (!b->neutralTable) return kQsaLinkNeutralTableMemory;
  for (int r = 0; r < kNeutralRows; ++r)
    for (int c = 0; c < 4; ++c) b->neutralTable[4 * r + c] = kNeutralTable[r][c];
  b->channelScale[0] = b->channelScale[1] = b->channelScale[2] = 1;
  b->blackScale = 1;
  for (double& t : b->channelThreshold) t = 244.8;
  // Mode 2 takes colours of higher chroma into the neutral fade than the other modes do.
  b->neutralChromaLimit = b->blackGenerationMode == 2 ? 18 : 10;
  // Percentages become levels on the 0 to 255 scale: 50 percent is 127.5.
  b->startLevel = b->blackGenerationStart * 2.55;
  b->maximumBlackLevel = b->maximumBlack * 2.55;
  b->totalInkLevel = b->totalInkLimit * 2.55;
  return kQsaOk;
}

QsaStatus FillCurves(QsaLinkBuild* b) {
  const size_t size = size_t(b->outputChannels) * kCurveSize;
  b->kToCmyCurves = Doubles(size);
  if (!b->kToCmyCurves) return kQsaLinkBlackCurveMemory;
  b->cmyToKCurves = Doubles(size);
  if (!b->cmyToKCurves) return kQsaLinkColorantCurveMemory;
  for (int c = 0; c < 3; ++c) {
    // The first call gives black as a function of ink and the second gives ink as a function of
    // black. They share the table and differ only in the order of the columns.
    if (QsaStatus s = NeutralCurve(b->neutralTable, c, 3, b->cmyToKCurves + c * kCurveSize)) return s;
    if (QsaStatus s = NeutralCurve(b->neutralTable, 3, c, b->kToCmyCurves + c * kCurveSize)) return s;
  }
  return kQsaOk;
}

void ComputeReplaceScale(QsaLinkBuild* b) {
  const double* p = b->darkestPoint;
  const double u = std::trunc(NeutralBlack(b, p) - b->startLevel + 0.5);
  // Set before the early return, so a darkest point with less than one level of replaceable black
  // ends with no replacement.
  b->replaceScale = 0;
  if (u < 1) return;
  double s = 0;
  for (int c = 0; c < 3; ++c) s += Curve(b->kToCmyCurves, c)[CurveIndex(u)] * b->channelScale[c];
  // Divides the ink above the total limit by the ink that full replacement would remove. With C +
  // M + Y at 720, maximum black 229.5, a limit of 765 and s = 615, the scale is 184.5 / 615 = 0.3.
  // A darkest point already under the limit gives a negative value, which becomes 0.
  const double scale = s > 0 ? (p[0] + p[1] + p[2] + b->maximumBlackLevel - b->totalInkLevel) / s : 1;
  b->replaceScale = std::max(scale, 0.0);
}

// When the darkest point's black would pass the maximum, a curve that
// bends the black down to it.  Its knots rise only for a black above
// 165.75; below that the curve is a straight line to the maximum.
QsaStatus MakeBlackLimit(QsaLinkBuild* b) {
  double out[4];
  // Needs the replacement scale, and a blackLimitCurve that is still null, so that the result is
  // the black before any limit.
  QsaICCReplaceGreyLimited(b->darkestPoint, b, out, 0);
  const double k = out[3];
  if (!(k > b->maximumBlackLevel)) return kQsaOk;
  // One entry for each whole level up to k: a black of 230.6 gives 231 entries, with 230 as the
  // last index. The cap keeps the count within int16_t.
  b->blackLimitCount = int16_t(std::min(std::trunc(k) + 1, 32767.0));
  b->blackLimitCurve = Doubles(size_t(b->blackLimitCount));
  if (!b->blackLimitCurve) return kQsaLinkBlackLimitMemory;
  const double top = b->maximumBlackLevel / 255;
  // The first three knots lie on the identity, as 0.6 * 255 = 153 and 0.65 * 255 = 165.75. Blacks
  // up to there pass almost unchanged, and only the part above is bent down to the maximum.
  const double xs[4] = {0, 153 / k, 165.75 / k, 1}, ys[4] = {0, 0.6, 0.65, top};
  if (k > 165.75 && QsaSplineCurveFill(4, xs, ys, b->blackLimitCount, b->blackLimitCurve, 255, 1) == kQsaOk)
    return kQsaOk;
  for (int i = 0; i < b->blackLimitCount; ++i)
    b->blackLimitCurve[i] = b->blackLimitCount > 1 ? 255 * top * i / (b->blackLimitCount - 1) : 0;
  return kQsaOk;
}

// The black of a replaced node through the limit curve; with endGuard a
// negative curve value at the curve's end gives the maximum black (in
// device units, as every level of the pass).
double LimitBlack(const QsaLinkBuild* b, int index, bool endGuard) {
  // A node may get more black than the darkest point did, and it then takes the last entry.
  index = std::clamp(index, 0, b->blackLimitCount - 1);
  const double v = b->blackLimitCurve[index];
  if (endGuard && v < 0 && index >= b->blackLimitCount - 4) return b->maximumBlackLevel;
  return v;
}

void FreeTables(QsaLinkBuild* b) {
  // The null pointers matter as well as the freeing: a null blackLimitCurve tells the replacement
  // functions that there is no limit.
  for (double** table : {&b->kToCmyCurves, &b->cmyToKCurves, &b->neutralTable, &b->blackLimitCurve}) {
    QsaFreeMemory(*table);
    *table = nullptr;
  }
  b->blackLimitCount = 0;
}

QsaStatus ReplaceNodes(QsaLinkBuild* b) {
  const int64_t nodes = QsaICCLinkNodeCount(b);
  for (int64_t node = 0; node < nodes; ++node) {
    const double* in = b->gridValues + node * b->outputChannels;
    uint16_t w[kQsaMaxChannels];
    // A failed conversion ends the pass at once, with the earlier nodes already written to grid16.
    if (QsaStatus s = QsaICCLinkDeviceToWords(b->destinationToLab, in, 4, w)) return s;
    // Brings 16-bit words to 0..255, where 128 is neutral: 32896 / 257 = 128. Chroma is then the
    // distance from (128, 128).
    const double a = w[1] / 257, bb = w[2] / 257;  // integer divisions
    const double chroma = std::sqrt((a - 128) * (a - 128) + (bb - 128) * (bb - 128));
    double out[4];
    if (b->blackGenerationMode == 1) QsaICCReplaceGrey(in, b, out, chroma);
    else QsaICCReplaceGreyLimited(in, b, out, chroma);
    // Multiplying by 257 maps 255 to 65535 exactly. The clamp catches inks that the subtraction
    // took below zero.
    for (int c = 0; c < 4; ++c)
      b->grid16[node * b->outputChannels + c] = uint16_t(QsaClamp(std::trunc(out[c] * 257), 0, 65535));
  }
  return kQsaOk;
}

}  // namespace

QsaStatus QsaICCPrepareBlackGeneration(QsaLinkBuild* b) {
  if (!b || b->outputChannels < 3) return kQsaBadArgument;
  // Allows repeated preparation without a leak, and removes an old limit curve before
  // MakeBlackLimit measures the darkest point.
  FreeTables(b);
  if (QsaStatus s = SetLevelsAndTable(b)) return s;
  if (QsaStatus s = FillCurves(b)) return s;
  ComputeReplaceScale(b);
  return MakeBlackLimit(b);
}

QsaStatus QsaICCReplaceGrey(const double in[4], QsaLinkBuild* b, double out[4], double chroma) {
  double u = 0;
  if (!Replaceable(in, b, out, &u)) return kQsaOk;
  // The fade scales both the ink removed and the black added, so the exchange stays balanced as
  // chroma grows.
  const double weight = QsaICCLinkNeutralFade(chroma, b->neutralChromaLimit);
  for (int c = 0; c < 3; ++c) out[c] -= Curve(b->kToCmyCurves, c)[CurveIndex(u)] * b->channelScale[c] * weight;
  out[3] += weight * u * b->blackScale;
  if (b->blackLimitCurve) out[3] = LimitBlack(b, int(std::trunc(out[3] + 0.5)), false);
  return kQsaOk;
}

QsaStatus QsaICCReplaceGreyLimited(const double in[4], QsaLinkBuild* b, double out[4], double chroma) {
  double u = 0;
  if (!Replaceable(in, b, out, &u)) return kQsaOk;
  const double weight = QsaICCLinkNeutralFade(chroma, b->neutralChromaLimit);
  for (int c = 0; c < 3; ++c) {
    // Unlike QsaICCReplaceGrey, the fade applies only to inks above their threshold. The other
    // inks are reduced in full, and the black below is added in full whatever the chroma.
    const double share = in[c] > b->channelThreshold[c] ? weight : 1;
    out[c] -= Curve(b->kToCmyCurves, c)[CurveIndex(u)] * b->channelScale[c] * share;
  }
  out[3] += u * b->blackScale;
  if (b->blackLimitCurve) out[3] = LimitBlack(b, int(std::trunc(out[3])), true);
  return kQsaOk;
}

QsaStatus QsaICCApplyBlackGeneration(QsaLinkBuild* b) {
  if (!b || !b->grid16 || !b->gridValues) return kQsaBadArgument;
  if (b->outputChannels > 4) return kQsaLinkTooManyChannels;
  if (b->blackGenerationMode == 3) return kQsaUnsupportedOperation;
  // A link with fewer than four channels has no black to generate, so it succeeds with its grid
  // unchanged.
  if (b->outputChannels < 4) return kQsaOk;
  QsaStatus status = QsaICCPrepareBlackGeneration(b);
  if (!status) status = ReplaceNodes(b);
  // Runs after a failure too, as a preparation that stops halfway leaves the tables it had already
  // allocated.
  FreeTables(b);
  return status;
}
