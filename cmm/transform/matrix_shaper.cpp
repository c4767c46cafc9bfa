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

// How far a sampled node may lie from the fitted matrix: the chain rounds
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

// The chain at a lattice of grid nodes (every step-th along each input):
// the nodes' inputs and outputs in linear light on 0..1.
struct Samples {
  std::vector<double> in, out;  // three values a sample
  size_t Count() const { return in.size() / 3; }
};

// The node word of index g of a grid of n points, as the grid fill gives it.
uint16_t NodeWord(uint32_t g, uint32_t n) { return uint16_t((g * 65535 + (n - 1) / 2) / (n - 1)); }

// Every (n - 1) / 8th node: 9 a side (fewer for grids of 3 or 5 points),
// the corners among them.
QsaStatus SampleChain(const QsaColorWorld* world, uint32_t n, Samples* samples) {
  const uint32_t step = n > 9 ? (n - 1) / 8 : 1, side = (n - 1) / step + 1;
  samples->in.reserve(3 * side * side * side);
  samples->out.reserve(3 * side * side * side);
  for (uint32_t r = 0; r < n; r += step)
    for (uint32_t g = 0; g < n; g += step)
      for (uint32_t b = 0; b < n; b += step) {
        uint16_t words[kQsaMaxChannels] = {NodeWord(r, n), NodeWord(g, n), NodeWord(b, n)}, result[kQsaMaxChannels] = {};
        if (QsaStatus status = QsaICCMatchInnerProc(words, result, world, 2)) return status;
        for (int c = 0; c < 3; ++c) {
          samples->in.push_back(words[c] / 65535.0);
          samples->out.push_back(result[c] / 65535.0);
        }
      }
  return kQsaOk;
}

// Least squares over the samples whose output channel o is clear of the
// clipping at either end (and of the rounding just inside it).
constexpr double kClearOfClipping = 256.0 / 65535;

bool FitChannel(const Samples& s, int o, double* row) {
  double ata[16] = {}, aty[4] = {};
  for (size_t k = 0; k < s.Count(); ++k) {
    const double y = s.out[3 * k + size_t(o)];
    if (y < kClearOfClipping || y > 1 - kClearOfClipping) continue;
    const double a[4] = {s.in[3 * k], s.in[3 * k + 1], s.in[3 * k + 2], 1};
    for (int i = 0; i < 4; ++i) {
      aty[i] += a[i] * y;
      for (int j = 0; j < 4; ++j) ata[4 * i + j] += a[i] * a[j];
    }
  }
  double inverse[16];
  if (QsaMatrixInvert(4, ata, inverse) != kQsaOk) return false;
  QsaMatrixTimesVector(4, inverse, aty, row);
  return true;
}

double Apply(const Affine& f, int o, const double* u) {
  return QsaClamp(f[o][0] * u[0] + f[o][1] * u[1] + f[o][2] * u[2] + f[o][3], 0, 1);
}

bool FitsEverySample(const Samples& s, const Affine& f) {
  for (size_t k = 0; k < s.Count(); ++k)
    for (int o = 0; o < 3; ++o)
      if (std::fabs(Apply(f, o, &s.in[3 * k]) - s.out[3 * k + size_t(o)]) > kFitTolerance) return false;
  return true;
}

bool FitAffine(const Samples& s, Affine& f) {
  for (int o = 0; o < 3; ++o)
    if (!FitChannel(s, o, f[o])) return false;
  return FitsEverySample(s, f);
}

// A chain of just the two matrix steps is their product, with the scale
// of the XYZ words between them (written over 0..2, read over 0..1.99997).
// Where the samples agree with it, it is taken instead of the fit, whose
// rounding would otherwise show where a destination curve of a pure power
// magnifies a coefficient that should be nought.
bool ProductOfSteps(const QsaColorWorld* world, const Samples& s, Affine& f) {
  if (world->stepCount != 2) return false;
  const double* from = world->steps[0].model.matrixTrc.matrix;
  const double* to = world->steps[1].model.matrixTrc.matrix;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c)
      f[r][c] = (to[3 * r] * from[c] + to[3 * r + 1] * from[3 + c] + to[3 * r + 2] * from[6 + c]) * 1.99997 / 2;
    f[r][3] = 0;
  }
  return FitsEverySample(s, f);
}

// The grid of the table transform from the matrix: every node in linear
// light through it, rounded to the word.
void FillGrid(QsaLutTransform* lut, const Affine& f) {
  const uint32_t n = lut->gridPoints;
  uint16_t* node = lut->grid;
  for (uint32_t r = 0; r < n; ++r)
    for (uint32_t g = 0; g < n; ++g)
      for (uint32_t b = 0; b < n; ++b, node += 3) {
        const double u[3] = {NodeWord(r, n) / 65535.0, NodeWord(g, n) / 65535.0, NodeWord(b, n) / 65535.0};
        for (int o = 0; o < 3; ++o) node[o] = QsaScaleToWord(Apply(f, o, u), 0, 1);
      }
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

QsaStatus QsaMatrixShaperNew(const QsaColorWorld* world, QsaLutTransform* lut, QsaMatrixShaper** out) {
  if (!out) return kQsaBadArgument;
  *out = nullptr;
  if (!IsMatrixChain(world, lut)) return kQsaOk;
  Affine f, product;
  Samples samples;
  if (QsaStatus status = SampleChain(world, lut->gridPoints, &samples)) return status;
  if (!FitAffine(samples, f)) return kQsaOk;
  if (ProductOfSteps(world, samples, product)) std::memcpy(f, product, sizeof f);
  auto* s = new (std::nothrow) QsaMatrixShaper{};
  if (!s) return kQsaOutOfMemory;
  s->bytes = int(lut->bytesPerChannel);
  try {
    if (s->bytes == 1) ShareTables(OuterModel(world, true), f, s);
    else CurveTables(OuterModel(world, true), f, s);
    if (OutputTables(OuterModel(world, false), s)) {
      FillGrid(lut, f);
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
