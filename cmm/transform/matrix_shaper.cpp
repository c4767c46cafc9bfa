#include "cmm/transform/matrix_shaper.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <new>

#include "cmm/transform/matrix_shaper_tables.h"
#include "cmm/world/black_point.h"
#include "cmm/world/step_models.h"
#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/color_space_codes.h"
#include "colorlib/spaces/tristimulus.h"

namespace {

// out_o = m[o][0..2] · in + m[o][3], both in linear light on 0..1.
using Affine = double[3][4];

// The node word of index g of a grid of n points, as the grid fill gives it.
uint16_t NodeWord(uint32_t g, uint32_t n) { return uint16_t((g * 65535 + (n - 1) / 2) / (n - 1)); }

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

// An affine map of XYZ with the white's Y at 1: out = m·in + t.
struct XyzMap {
  double m[9];
  double t[3];
};

// g after f.
XyzMap Then(const XyzMap& f, const XyzMap& g) {
  XyzMap h;
  QsaMatrixMultiply(3, g.m, f.m, h.m);
  QsaMatrixTimesVector(3, g.m, f.t, h.t);
  for (int i = 0; i < 3; ++i) h.t[i] += g.t[i];
  return h;
}

// A matrix times scale, without offset.
XyzMap MatrixMap(const double* m, double scale) {
  XyzMap h{};
  for (int k = 0; k < 9; ++k) h.m[k] = m[k] * scale;
  return h;
}

// The map of an affine function f of XYZ on the 0..100 scale (in place),
// read off it at black and at the three unit colours: the world's own
// scalings, which are affine by their make.
template <typename F>
XyzMap MapOf(F f) {
  XyzMap h;
  double black[3] = {0, 0, 0};
  f(black);
  for (int c = 0; c < 3; ++c) {
    double unit[3] = {0, 0, 0};
    unit[c] = 100;
    f(unit);
    for (int r = 0; r < 3; ++r) h.m[3 * r + c] = (unit[r] - black[r]) / 100;
  }
  for (int r = 0; r < 3; ++r) h.t[r] = black[r] / 100;
  return h;
}

bool WhiteScaled(int16_t intent) { return intent == kQsaIntentAbsolute || intent == kQsaIntentAbsolutePerceptual; }

// Whether the world moves the step's PCS between the version 2 and
// version 4 perceptual black (left out where its neighbour's cancels it).
bool BlackAdjusted(const QsaColorWorld* world, const QsaWorldStep& step) {
  const QsaMatrixTrcModel& m = step.model.matrixTrc;
  return m.legacyVersion && m.perceptual && !(world->singleProfile || step.blackAdjustPaired);
}

// What the world does to the XYZ of a matrix step to the PCS after its
// matrix: the perceptual black, the adaptation towards the next profile,
// the scaling to the media white or from the black point.
XyzMap AfterMatrix(const QsaColorWorld* world, const QsaWorldStep& step) {
  const bool perceptual = step.intent == kQsaIntentPerceptual || step.intent == kQsaIntentAbsolutePerceptual;
  const bool adapted = step.adaptationCorrected && !perceptual;
  return MapOf([&](double* xyz) {
    if (BlackAdjusted(world, step)) QsaICCPerceptualBlackXYZ(true, xyz);
    if (adapted) QsaMatrixTimesVector(3, step.adaptation, xyz, xyz);
    if (WhiteScaled(step.intent)) QsaXYZScaleByWhites(QsaD50White, xyz, step.mediaWhite, xyz);
    else if (step.intent == kQsaIntentRelativeBpc) QsaICCScaleFromBlackPoint(kQsaSigXYZ, xyz, xyz, step.blackPoint);
  });
}

// What the world does to the XYZ of a matrix step to the device before
// its matrix: the scaling from the media white or to the black point, the
// perceptual black.
XyzMap BeforeMatrix(const QsaColorWorld* world, const QsaWorldStep& step) {
  return MapOf([&](double* xyz) {
    if (WhiteScaled(step.intent)) QsaXYZScaleByWhites(step.mediaWhite, xyz, QsaD50White, xyz);
    else if (step.intent == kQsaIntentRelativeBpc) QsaICCScaleToBlackPoint(kQsaSigXYZ, xyz, xyz, step.blackPoint);
    if (BlackAdjusted(world, step)) QsaICCPerceptualBlackXYZ(false, xyz);
  });
}

void ToAffine(const XyzMap& h, Affine& f) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) f[r][c] = h.m[3 * r + c];
    f[r][3] = h.t[r];
  }
}

double Apply(const Affine& f, int o, const double* u) {
  return QsaClamp(f[o][0] * u[0] + f[o][1] * u[1] + f[o][2] * u[2] + f[o][3], 0, 1);
}

// Whether nothing of the step stands between its matrix and the PCS: no
// scaling by white or black point, and no perceptual black adjustment of
// its own (a version 2 step's meets its neighbour's and the two cancel).
bool PlainStep(const QsaColorWorld* world, const QsaWorldStep& step) {
  const int16_t intent = step.intent;
  if (intent != kQsaIntentPerceptual && intent != kQsaIntentRelative && intent != kQsaIntentSaturation) return false;
  const bool grey = step.kind == kQsaStepGreyToPcs || step.kind == kQsaStepGreyToDevice;
  const uint32_t legacy = grey ? step.model.grey.legacyVersion : step.model.matrixTrc.legacyVersion;
  return intent != kQsaIntentPerceptual || !legacy || world->singleProfile || step.blackAdjustPaired;
}

// A chain of two matrix steps in linear light, whatever the signs of the
// colorants and whatever the intent: the source's matrix, what the world
// does to XYZ between the two (all affine), the destination's matrix; the
// XYZ words between them are written over 0..2 and read over 0..1.99997.
// The pixels clip in the destination's linear light alone, where the
// chain also clips a PCS value below zero (a colour beyond the
// destination, which the clipping there gives the same way, save for a
// colorant's small negative share).
bool ChainOfSteps(const QsaColorWorld* world, Affine& f) {
  if (world->stepCount != 2) return false;
  const QsaWorldStep& from = world->steps[0];
  const QsaWorldStep& to = world->steps[1];
  XyzMap h = Then(MatrixMap(from.model.matrixTrc.matrix, 1.99997 / 2), AfterMatrix(world, from));
  h = Then(Then(h, BeforeMatrix(world, to)), MatrixMap(to.model.matrixTrc.matrix, 1));
  ToAffine(h, f);
  return true;
}

// Whether a destination curve never falls, as the output tables that
// invert it take it: a table the world indexed for its inverse, a rising
// line or power, a parametric function whose pieces rise and meet without
// a fall.
bool NeverFalls(const QsaCurveSet* curve) {
  const double* v = curve->values;
  if (curve->parametricType) {
    const int type = curve->parametricType - 1;
    if (!(v[0] > 0 && (type == 0 || v[1] >= 0) && (type < 3 || v[3] >= 0))) return false;
    if (type < 3) return true;
    const double below = v[3] * v[4] + (type == 4 ? v[6] : 0);
    const double above = std::pow(std::max(v[1] * v[4] + v[2], 0.0), v[0]) + (type == 4 ? v[5] : 0);
    return below <= above;
  }
  switch (curve->entries[0]) {
    case 0: return true;
    case 1: return v[0] > 0;
    case 2: return v[1] >= v[0];
    default: return curve->inverseIndex != nullptr;
  }
}

const QsaCurveSet* Curve(const QsaMatrixTrcModel* m, int c) { return c == 0 ? &m->red : c == 1 ? &m->green : &m->blue; }

bool CurvesNeverFall(const QsaMatrixTrcModel* m) {
  return NeverFalls(Curve(m, 0)) && NeverFalls(Curve(m, 1)) && NeverFalls(Curve(m, 2));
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

// Octaves below 1 down to the one where a curve's first step lies.
QsaOctaveTable Octaves(double firstStep, int most, int shift) {
  const int count = firstStep > 0 ? std::clamp(int(std::ceil(-std::log2(firstStep))), 1, most) : most;
  QsaOctaveTable t;
  t.lowest = std::ldexp(1.0f, -count);
  t.shift = shift;
  t.base = QsaFloatBits(t.lowest) >> shift;
  t.nudge = 0;
  return t;
}

size_t Buckets(const QsaOctaveTable& t) { return ((QsaFloatBits(1.0f) + t.nudge) >> t.shift) - t.base + 1; }

uint32_t StartBits(const QsaOctaveTable& t, size_t b) { return uint32_t(((t.base + b) << t.shift) - t.nudge); }

double BucketStart(const QsaOctaveTable& t, size_t b) { return QsaFloatFromBits(StartBits(t, b)); }

// The least single-precision value at or above x.
float FloatAtOrAbove(double x) {
  const float at = float(x);
  return double(at) < x ? std::nextafter(at, 2.0f) : at;
}

// Where a destination curve that is flat at its foot (an extended-range
// or log encoding) starts to rise: the last word whose light is the
// curve's lowest.  A light at that level or below is given that word, as
// the other engine's inverse gives it (the highest word of a flat run,
// which a flat top ends at 65535 by itself).
uint32_t RisingFrom(const QsaCurveSet* curve) {
  const double low = QsaTrcEvaluate(curve, 0);
  uint32_t lo = 0, hi = 65535;
  while (lo < hi) {
    const uint32_t mid = (lo + hi + 1) / 2;
    if (QsaTrcEvaluate(curve, mid / 65535.0) <= low) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}

// The first word of a destination curve's flat top (65535 without one):
// a light just below the top lies before it, not across the flat run.
uint32_t TopFrom(const QsaCurveSet* curve) {
  const double high = QsaTrcEvaluate(curve, 1);
  uint32_t lo = 0, hi = 65535;
  while (lo < hi) {
    const uint32_t mid = (lo + hi) / 2;
    if (QsaTrcEvaluate(curve, mid / 65535.0) >= high) hi = mid;
    else lo = mid + 1;
  }
  return lo;
}

// The light at k - 0.5 codes, or where the curve jumps up between that
// and k (from a flat foot) the light of the first word past the jump:
// a light below it stays on the foot, as the other engine's inverse
// keeps it.
double Threshold(const QsaCurveSet* curve, int k) {
  const double below = QsaTrcEvaluate(curve, (k - 1) / 255.0), half = QsaTrcEvaluate(curve, (k - 0.5) / 255);
  if (half > below) return half;
  uint32_t lo = uint32_t(std::ceil((k - 0.5) * 257)), hi = uint32_t(257 * k);
  while (lo < hi) {
    const uint32_t mid = (lo + hi) / 2;
    if (QsaTrcEvaluate(curve, mid / 65535.0) > below) hi = mid;
    else lo = mid + 1;
  }
  return QsaTrcEvaluate(curve, lo / 65535.0);
}

// The linear light from which the destination code is k, 1 <= k <= 255:
// the curve at k - 0.5 codes (none beyond, nor before its foot ends);
// false unless they rise below the curve's top.
bool CodeThresholds(const QsaCurveSet* curve, double (&thresholds)[258]) {
  const long from = std::lround(RisingFrom(curve) / 257.0);
  const double top = QsaTrcEvaluate(curve, 1);
  thresholds[0] = -std::numeric_limits<double>::infinity();
  thresholds[256] = thresholds[257] = std::numeric_limits<double>::infinity();
  for (int k = 1; k <= 255; ++k) {
    thresholds[k] = k <= from ? -std::numeric_limits<double>::infinity() : Threshold(curve, k);
    const bool flatTop = thresholds[k] >= top && thresholds[k] == thresholds[k - 1];
    if (k > from + 1 && !(thresholds[k] > thresholds[k - 1]) && !flatTop) return false;
  }
  return true;
}

// The entry of a bucket whose first code is code and whose code is one
// higher from threshold on when that lies inside (see QsaOctaveTable).
uint32_t CodeEntry(uint32_t startBits, int code, double threshold, bool inside) {
  const uint32_t step = inside ? QsaFloatBits(FloatAtOrAbove(threshold)) - startBits : 0x10000;
  return (uint32_t(code) << 16) + 0x10000 - step - startBits;
}

// The code table with buckets of shift; false where a bucket would hold
// two steps of the code.
bool CodeTable(const QsaCurveSet* curve, int shift, QsaOctaveTable* t, std::vector<uint32_t>* codes) {
  double thresholds[258];
  if (!CodeThresholds(curve, thresholds)) return false;
  const double* rising = std::find_if(thresholds + 1, thresholds + 256, [](double v) { return std::isfinite(v); });
  *t = Octaves(rising < thresholds + 256 ? *rising : 1, 40, shift);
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

// The light of a tabulated curve's longest run of equal entries between
// its foot and its top, as a float rounded up (0 without one): the words
// of light below it end at the run's first word, from it on they start at
// its last (the highest word of a flat run, as the other engine's inverse
// gives it).
float InteriorFlatLevel(const QsaCurveSet* curve) {
  const int32_t n = curve->parametricType ? 0 : curve->entries[0];
  const double* t = curve->values;
  double level = 0;
  for (int32_t i = 1, longest = 0; i + 1 < n;) {
    int32_t j = i;
    while (j + 1 < n && t[j + 1] == t[i]) ++j;
    if (j - i > longest && t[i] > t[0] && t[i] < t[n - 1]) longest = j - i, level = t[i];
    i = j + 1;
  }
  return FloatAtOrAbove(level);
}

// Words at the start and end of each bucket; a flat run's level on an
// edge (see kQsaWordShift), or else the first rising word's light after a
// flat foot: a light below it stays on the foot, as the other engine's
// inverse keeps it, however far a curve jumps up from there.
void WordTable(const QsaCurveSet* curve, QsaOctaveTable* t, std::vector<float>* words) {
  const double from = RisingFrom(curve), to = TopFrom(curve);
  *t = Octaves(QsaTrcEvaluate(curve, (from + 0.5) / 65535), 60, kQsaWordShift);
  const double risen = QsaTrcEvaluate(curve, std::min(from + 1, 65535.0) / 65535);
  float edge = InteriorFlatLevel(curve);
  if (edge == 0 && from > 0) edge = FloatAtOrAbove(risen);
  if (edge >= t->lowest) t->nudge = (0u - QsaFloatBits(edge)) & ((1u << t->shift) - 1);
  const auto word = [&](double x) {
    return float(x < risen ? from : QsaClamp(65535 * QsaTrcInverse(curve, std::min(x, 1.0)), from, to));
  };
  const size_t n = Buckets(*t);
  words->resize(2 * n);
  for (size_t b = 0; b < n; ++b) {
    const double start = BucketStart(*t, b), end = BucketStart(*t, b + 1);
    float& first = (*words)[2 * b];
    float& last = (*words)[2 * b + 1];
    first = word(start);
    last = word(end == double(edge) ? double(std::nextafter(edge, 0.0f)) : end);
    // A bucket across 1 (a nudged one) reaches the top's word at 1, its
    // fraction of the bucket's bit patterns.
    const double toOne = (QsaFloatBits(1.0f) - StartBits(*t, b)) * std::ldexp(1.0, -t->shift);
    if (start < 1 && end > 1) last = float(first + (word(1) - first) / toOne);
  }
}

// Column c of the matrix f (and row c's offset) for the 16-bit loops.
void MatrixColumns(const Affine& f, int c, QsaMatrixShaper* s) {
  for (int o = 0; o < 3; ++o) s->columns[c][o] = float(f[o][c]);
  s->columns[c][3] = 0;
  s->offset[c] = float(f[c][3]);
}

void ShareTables(const QsaMatrixTrcModel* in, const Affine& f, QsaMatrixShaper* s) {
  s->shares.assign(3 * 256 * 4, 0.0f);
  for (int c = 0; c < 3; ++c)
    for (int v = 0; v < 256; ++v) {
      const double linear = QsaTrcEvaluate(Curve(in, c), v / 255.0);
      for (int o = 0; o < 3; ++o)
        s->shares[size_t((c * 256 + v) * 4 + o)] = float(f[o][c] * linear + (c == 0 ? f[o][3] : 0));
    }
}

// The matrix of 16-bit sources by columns, and its offset.
void Columns(const Affine& f, QsaMatrixShaper* s) {
  for (int c = 0; c < 3; ++c) MatrixColumns(f, c, s);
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

// The code tables of the three channels at the coarsest buckets that hold
// no two steps of a code (a curve rolling off towards its top steps
// closer than 256 an octave); false where even the finest do.
bool CodeTables(const QsaMatrixTrcModel* out, QsaMatrixShaper* s) {
  for (int shift = kQsaCodeShift; shift >= kQsaFinestCodeShift; --shift) {
    int o = 0;
    while (o < 3 && CodeTable(Curve(out, o), shift, &s->octaves[o], &s->codeStore[o])) ++o;
    if (o == 3) return true;
  }
  return false;
}

// The code tables of 8-bit RGB sources, else (the Lab ways, 16 bits, a
// curve no code table holds) the word tables.
void OutputTables(const QsaMatrixTrcModel* out, QsaMatrixShaper* s) {
  s->widened = s->bytes == 1 && !s->fromLab && !CodeTables(out, s);
  if (s->widened)
    for (std::vector<uint32_t>& codes : s->codeStore) codes.clear();
  for (int o = 0; o < 3 && (s->bytes == 2 || s->fromLab || s->widened); ++o)
    WordTable(Curve(out, o), &s->octaves[o], &s->wordStore[o]);
  ShareEqualTables(s->codeStore, s->codes);
  ShareEqualTables(s->wordStore, s->words);
}

// The D50 white of the PCS over 0..1.
constexpr double kD50White[3] = {0.9642, 1.0, 0.8249};

// The first step of a 16-bit world that is an RGB matrix profile's step
// or an XYZ grey profile's followed by the conversion from XYZ to Lab;
// null for any other world.
const QsaWorldStep* StepBeforeLab(const QsaColorWorld* world, uint16_t bytes) {
  if (!world || (bytes != 1 && bytes != 2) || world->stepCount != 2 || world->outputSpace != kQsaSigLab) return nullptr;
  const QsaWorldStep& first = world->steps[0];
  const QsaWorldStep& last = world->steps[1];
  const bool matrix = first.kind == kQsaStepMatrixToPcs && world->inputSpace == kQsaSigRGB;
  const bool grey = bytes == 2 && first.kind == kQsaStepGreyToPcs && first.model.grey.pcs == kQsaSigXYZ &&
                    world->inputSpace == kQsaSigGray;
  const QsaPcsConversion& conversion = last.model.conversion;
  if (!(matrix || grey) || last.kind != kQsaStepPcsConversion || conversion.fromSpace != kQsaSigXYZ ||
      conversion.toSpace != kQsaSigLab)
    return nullptr;
  return &first;
}

const QsaCurveSet* StepCurve(const QsaWorldStep& step, int c) {
  return step.kind == kQsaStepGreyToPcs ? &step.model.grey.grey : Curve(&step.model.matrixTrc, c);
}

// The linear light of every word of each input channel, filled as pixels
// reach it (see QsaLightTable); channels with equal curves share a table.
void LightTables(const QsaWorldStep& step, int channels, QsaMatrixShaper* s) {
  for (int c = 0; c < channels; ++c) {
    const QsaCurveSet* curve = StepCurve(step, c);
    int same = -1;
    for (int e = 0; e < c && same < 0; ++e)
      if (QsaCurvesEqual(curve, 0, StepCurve(step, e), 0)) same = e;
    if (same >= 0) {
      s->light[c] = s->light[same];
      continue;
    }
    s->lightStore[c] = std::make_unique<QsaLightTable>(*curve, step.kind == kQsaStepGreyToPcs);
    s->light[c] = s->lightStore[c].get();
  }
}

// The step's own matrix (a grey step's: the white's column).
XyzMap StepMatrix(const QsaWorldStep& step) {
  if (step.kind != kQsaStepGreyToPcs) return MatrixMap(step.model.matrixTrc.matrix, 1);
  XyzMap h{};
  for (int o = 0; o < 3; ++o) h.m[3 * o] = kD50White[o];
  return h;
}

// The matrix step of a world of 16-bit pixels from Lab that is an RGB
// matrix profile's step after Lab (taken to XYZ as the step reads it);
// null for any other world.
const QsaWorldStep* StepAfterLab(const QsaColorWorld* world, uint16_t bytes) {
  if (!world || (bytes != 1 && bytes != 2) || world->stepCount != 2 || world->inputSpace != kQsaSigLab ||
      world->outputSpace != kQsaSigRGB)
    return nullptr;
  const QsaWorldStep& first = world->steps[0];
  const QsaWorldStep& last = world->steps[1];
  const QsaPcsConversion& conversion = first.model.conversion;
  if (first.kind != kQsaStepPcsConversion || conversion.fromSpace != kQsaSigLab ||
      (conversion.toSpace != kQsaSigLab && conversion.toSpace != kQsaSigXYZ) || last.kind != kQsaStepMatrixToDevice)
    return nullptr;
  return &last;
}

// A new shaper filled by fill(shaper) into *out, or none where fill finds
// no such form (false); 21002 without memory.
QsaStatus MakeShaper(QsaMatrixShaper** out, const std::function<bool(QsaMatrixShaper*)>& fill) {
  auto* s = new (std::nothrow) QsaMatrixShaper{};
  if (!s) return kQsaOutOfMemory;
  try {
    if (fill(s)) {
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

}  // namespace

QsaStatus QsaMatrixShaperNew(const QsaColorWorld* world, QsaLutTransform* lut, QsaMatrixShaper** out) {
  if (!out) return kQsaBadArgument;
  *out = nullptr;
  if (!IsMatrixChain(world, lut)) return kQsaOk;
  // The chain is affine in linear light whatever the intent; the output
  // tables invert destination curves that never fall (others keep the
  // table).
  Affine f;
  if (!CurvesNeverFall(OuterModel(world, false)) || !ChainOfSteps(world, f)) return kQsaOk;
  return MakeShaper(out, [&](QsaMatrixShaper* s) {
    s->bytes = int(lut->bytesPerChannel);
    s->inputChannels = 3;
    OutputTables(OuterModel(world, false), s);
    if (s->bytes == 1 && !s->widened) {
      ShareTables(OuterModel(world, true), f, s);
    } else {
      LightTables(world->steps[0], 3, s);
      Columns(f, s);
    }
    FillGrid(lut, f);
    return true;
  });
}

QsaStatus QsaMatrixShaperToLabNew(const QsaColorWorld* world, uint16_t bytes, QsaMatrixShaper** out) {
  if (!out) return kQsaBadArgument;
  *out = nullptr;
  const QsaWorldStep* step = StepBeforeLab(world, bytes);
  if (!step) return kQsaOk;
  const int channels = step->kind == kQsaStepGreyToPcs ? 1 : 3;
  // A matrix step is its own matrix and what the world does to XYZ after
  // it, whatever the signs of its colorants and the intent; a grey step
  // with white or black-point scaling keeps the table.
  const bool grey = step->kind == kQsaStepGreyToPcs;
  if (grey && !PlainStep(world, *step)) return kQsaOk;
  Affine f;
  ToAffine(grey ? StepMatrix(*step) : Then(StepMatrix(*step), AfterMatrix(world, *step)), f);
  // Into X, Y and Z over the white's.
  for (int o = 0; o < 3; ++o)
    for (double& v : f[o]) v /= kD50White[o];
  return MakeShaper(out, [&](QsaMatrixShaper* s) {
    s->bytes = bytes;
    s->inputChannels = channels;
    s->lab = true;
    LightTables(*step, channels, s);
    Columns(f, s);
    return true;
  });
}

QsaStatus QsaMatrixShaperFillGrid(const QsaMatrixShaper* shaper, QsaLutTransform* lut) {
  if (!shaper || !lut || !(shaper->lab || shaper->fromLab) || lut->bytesPerChannel != uint32_t(shaper->bytes) ||
      lut->inputChannels != shaper->inputChannels || lut->outputChannels != 3)
    return kQsaBadArgument;
  const uint32_t n = lut->gridPoints, channels = uint32_t(shaper->inputChannels);
  const size_t nodes = QsaLutTransformNodeCount(lut);
  std::vector<uint16_t> words(nodes * channels);
  for (size_t k = 0; k < nodes; ++k)
    for (uint32_t c = channels, rest = uint32_t(k); c-- > 0; rest /= n) words[k * channels + c] = NodeWord(rest % n, n);
  lut->hasInputTables = lut->hasOutputTables = 0;
  QsaMatrixShaperWords(shaper, int32_t(nodes), words.data(), lut->grid);
  return kQsaOk;
}

QsaStatus QsaMatrixShaperFromLabNew(const QsaColorWorld* world, uint16_t bytes, QsaMatrixShaper** out) {
  if (!out) return kQsaBadArgument;
  *out = nullptr;
  const QsaWorldStep* step = StepAfterLab(world, bytes);
  if (!step || !CurvesNeverFall(&step->model.matrixTrc)) return kQsaOk;
  const QsaMatrixTrcModel& model = step->model.matrixTrc;
  // X, Y and Z over the white's taken to the PCS scale, what the world
  // does to XYZ before the step's matrix, and that matrix: X, Y and Z
  // beyond the PCS words' range are not clipped there (the destination's
  // linear light is).
  XyzMap white{};
  for (int c = 0; c < 3; ++c) white.m[4 * c] = kD50White[c];
  Affine f;
  ToAffine(Then(Then(white, BeforeMatrix(world, *step)), MatrixMap(model.matrix, 1)), f);
  return MakeShaper(out, [&](QsaMatrixShaper* s) {
    s->bytes = bytes;
    s->inputChannels = 3;
    s->fromLab = true;
    Columns(f, s);
    OutputTables(&model, s);
    return true;
  });
}

void QsaMatrixShaperFree(QsaMatrixShaper* shaper) { delete shaper; }
