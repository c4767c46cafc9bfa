#include "cmm/transform/matrix_shaper.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "cmm/transform/matrix_shaper_tables.h"
#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/color_space_codes.h"

namespace {

// out_o = m[o][0..2] · in + m[o][3], both in linear light on 0..1.
using Affine = double[3][4];

// How far a grid node may lie from the fitted matrix: the chain rounds
// to 16-bit words between its steps, which a destination matrix with
// large entries magnifies to about ten units; clipping inside the chain
// or a curve in it lies far beyond.
constexpr double kFitTolerance = 16.0 / 65535;

const QsaMatrixTrcModel* OuterModel(const QsaColorWorld* world, bool first) {
  const QsaWorldStep& step = world->steps[first ? 0 : world->stepCount - 1];
  const int32_t kind = first ? kQsaStepMatrixToPcs : kQsaStepMatrixToDevice;
  if (step.kind != kind || !step.model.matrixTrc.outerCurves) return nullptr;
  return &step.model.matrixTrc;
}

bool IsMatrixChain(const QsaColorWorld* world, const QsaLutTransform* lut) {
  return world && lut && world->stepCount >= 2 && world->inputSpace == kQsaSigRGB &&
         world->outputSpace == kQsaSigRGB && lut->inputChannels == 3 && lut->outputChannels == 3 &&
         OuterModel(world, true) && OuterModel(world, false);
}

// Node m's input in linear light, as the grid fill gave it.
void NodeInput(const QsaLutTransform* lut, size_t m, double* u) {
  const uint32_t n = lut->gridPoints, last = n - 1;
  for (int c = 2; c >= 0; --c, m /= n) u[c] = double(((m % n) * 65535 + last / 2) / last) / 65535;
}

// Least squares over the nodes whose output channel o is clear of the
// clipping at either end (and of the rounding just inside it).
constexpr uint16_t kClearOfClipping = 256;

bool FitChannel(const QsaLutTransform* lut, int o, double* row) {
  double ata[16] = {}, aty[4] = {};
  for (size_t m = 0; m < QsaLutTransformNodeCount(lut); ++m) {
    const uint16_t y = lut->grid[m * 3 + size_t(o)];
    if (y < kClearOfClipping || y > 65535 - kClearOfClipping) continue;
    double a[4] = {0, 0, 0, 1};
    NodeInput(lut, m, a);
    for (int i = 0; i < 4; ++i) {
      aty[i] += a[i] * y / 65535;
      for (int j = 0; j < 4; ++j) ata[4 * i + j] += a[i] * a[j];
    }
  }
  double inverse[16];
  if (QsaMatrixInvert(4, ata, inverse) != kQsaOk) return false;
  QsaMatrixTimesVector(4, inverse, aty, row);
  return true;
}

bool FitsEveryNode(const QsaLutTransform* lut, const Affine& f) {
  for (size_t m = 0; m < QsaLutTransformNodeCount(lut); ++m) {
    double u[3];
    NodeInput(lut, m, u);
    for (int o = 0; o < 3; ++o) {
      const double model = QsaClamp(f[o][0] * u[0] + f[o][1] * u[1] + f[o][2] * u[2] + f[o][3], 0, 1);
      if (std::fabs(model - lut->grid[m * 3 + size_t(o)] / 65535.0) > kFitTolerance) return false;
    }
  }
  return true;
}

bool FitAffine(const QsaLutTransform* lut, Affine& f) {
  for (int o = 0; o < 3; ++o)
    if (!FitChannel(lut, o, f[o])) return false;
  return FitsEveryNode(lut, f);
}

// A chain of just the two matrix steps is their product, with the scale
// of the XYZ words between them (written over 0..2, read over 0..1.99997).
// Where the grid agrees with it, it is taken instead of the fit, whose
// rounding would otherwise show where a destination curve of a pure power
// magnifies a coefficient that should be nought.
bool ProductOfSteps(const QsaColorWorld* world, const QsaLutTransform* lut, Affine& f) {
  if (world->stepCount != 2) return false;
  const double* from = world->steps[0].model.matrixTrc.matrix;
  const double* to = world->steps[1].model.matrixTrc.matrix;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c)
      f[r][c] = (to[3 * r] * from[c] + to[3 * r + 1] * from[3 + c] + to[3 * r + 2] * from[6 + c]) * 1.99997 / 2;
    f[r][3] = 0;
  }
  return FitsEveryNode(lut, f);
}

float FromBits(uint32_t b) {
  float x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

// Octaves below 1 down to the one where a curve's first step lies.
QsaOctaveTable Octaves(double firstStep, int most, int shift) {
  const int count = firstStep > 0 ? std::clamp(int(std::ceil(-std::log2(firstStep))), 1, most) : most;
  QsaOctaveTable t;
  t.lowest = std::ldexp(1.0f, -count);
  t.shift = shift;
  t.base = QsaFloatBits(t.lowest) >> shift;
  return t;
}

size_t Buckets(const QsaOctaveTable& t) { return (QsaFloatBits(1.0f) >> t.shift) - t.base + 1; }

double BucketStart(const QsaOctaveTable& t, size_t b) { return FromBits(uint32_t((t.base + b) << t.shift)); }

// The linear light from which the destination code is k, 1 <= k <= 255:
// the curve at k - 0.5 codes (none beyond); false unless they rise.
bool CodeThresholds(const QsaCurveSet* curve, double (&thresholds)[258]) {
  thresholds[0] = -std::numeric_limits<double>::infinity();
  thresholds[256] = thresholds[257] = std::numeric_limits<double>::infinity();
  for (int k = 1; k <= 255; ++k) {
    thresholds[k] = QsaTrcEvaluate(curve, (k - 0.5) / 255);
    if (!(thresholds[k] > thresholds[k - 1])) return false;
  }
  return true;
}

// The entry of a bucket whose first code is code and whose code is one
// higher from threshold on when that lies inside (see QsaOctaveTable).
uint32_t CodeEntry(uint32_t startBits, int code, double threshold, bool inside) {
  float at = float(threshold);
  if (double(at) < threshold) at = std::nextafter(at, 2.0f);
  const uint32_t step = inside ? QsaFloatBits(at) - startBits : 0x10000;
  return (uint32_t(code) << 16) + 0x10000 - step - startBits;
}

// False where a bucket would hold two steps of the code.
bool CodeTable(const QsaCurveSet* curve, QsaOctaveTable* t, std::vector<uint32_t>* codes) {
  double thresholds[258];
  if (!CodeThresholds(curve, thresholds)) return false;
  *t = Octaves(thresholds[1], 40, kQsaCodeShift);
  codes->resize(Buckets(*t));
  int code = 0;
  for (size_t b = 0; b < codes->size(); ++b) {
    const double start = BucketStart(*t, b), end = BucketStart(*t, b + 1);
    while (thresholds[code + 1] <= start) ++code;
    if (thresholds[code + 2] < end) return false;
    const uint32_t startBits = uint32_t((t->base + b) << t->shift);
    (*codes)[b] = CodeEntry(startBits, code, thresholds[code + 1], thresholds[code + 1] < end);
  }
  return true;
}

void WordTable(const QsaCurveSet* curve, QsaOctaveTable* t, std::vector<float>* words) {
  *t = Octaves(QsaTrcEvaluate(curve, 0.5 / 65535), 60, kQsaWordShift);
  const size_t n = Buckets(*t);
  words->resize(n + 1);
  for (size_t b = 0; b < n; ++b)
    (*words)[b] = float(65535 * QsaClamp(QsaTrcInverse(curve, std::min(BucketStart(*t, b), 1.0)), 0, 1));
  (*words)[n] = (*words)[n - 1];
}

const QsaCurveSet* Curve(const QsaMatrixTrcModel* m, int c) { return c == 0 ? &m->red : c == 1 ? &m->green : &m->blue; }

void ShareTables(const QsaMatrixTrcModel* in, const Affine& f, QsaMatrixShaper* s) {
  s->shares.assign(3 * 256 * 4, 0.0f);
  for (int c = 0; c < 3; ++c)
    for (int v = 0; v < 256; ++v) {
      const double linear = QsaTrcEvaluate(Curve(in, c), v / 255.0);
      for (int o = 0; o < 3; ++o)
        s->shares[size_t((c * 256 + v) * 4 + o)] = float(f[o][c] * linear + (c == 0 ? f[o][3] : 0));
    }
}

void CurveTables(const QsaMatrixTrcModel* in, const Affine& f, QsaMatrixShaper* s) {
  for (int c = 0; c < 3; ++c) {
    s->curves[c].resize(kQsaCurveSteps + 2);
    for (int i = 0; i <= kQsaCurveSteps; ++i)
      s->curves[c][size_t(i)] = float(QsaTrcEvaluate(Curve(in, c), double(i) / kQsaCurveSteps));
    s->curves[c][kQsaCurveSteps + 1] = s->curves[c][kQsaCurveSteps];
    for (int o = 0; o < 3; ++o) s->columns[c][o] = float(f[o][c]);
    s->columns[c][3] = 0;
    s->offset[c] = float(f[c][3]);
  }
  s->offset[3] = 0;
}

// Output channels whose table equals an earlier one's read that one.
template <typename T>
void ShareEqualTables(const std::vector<T> (&store)[3], const T* (&tables)[3]) {
  for (int o = 0; o < 3; ++o) {
    tables[o] = store[o].data();
    for (int e = 0; e < o; ++e)
      if (store[e] == store[o]) tables[o] = tables[e];
  }
}

bool OutputTables(const QsaMatrixTrcModel* out, QsaMatrixShaper* s) {
  for (int o = 0; o < 3; ++o) {
    if (s->bytes == 2) WordTable(Curve(out, o), &s->octaves[o], &s->wordStore[o]);
    else if (!CodeTable(Curve(out, o), &s->octaves[o], &s->codeStore[o])) return false;
  }
  ShareEqualTables(s->codeStore, s->codes);
  ShareEqualTables(s->wordStore, s->words);
  return true;
}

}  // namespace

QsaStatus QsaMatrixShaperNew(const QsaColorWorld* world, const QsaLutTransform* lut, QsaMatrixShaper** out) {
  if (!out) return kQsaBadArgument;
  *out = nullptr;
  Affine f, product;
  if (!IsMatrixChain(world, lut) || !FitAffine(lut, f)) return kQsaOk;
  if (ProductOfSteps(world, lut, product)) std::memcpy(f, product, sizeof f);
  auto* s = new (std::nothrow) QsaMatrixShaper{};
  if (!s) return kQsaOutOfMemory;
  s->bytes = int(lut->bytesPerChannel);
  try {
    if (s->bytes == 1) ShareTables(OuterModel(world, true), f, s);
    else CurveTables(OuterModel(world, true), f, s);
    if (OutputTables(OuterModel(world, false), s)) {
      *out = s;
      return kQsaOk;
    }
  } catch (const std::bad_alloc&) {
    delete s;
    return kQsaOutOfMemory;
  }
  delete s;
  return kQsaOk;
}

void QsaMatrixShaperFree(QsaMatrixShaper* shaper) { delete shaper; }
