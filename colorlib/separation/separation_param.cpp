/*
 * Turns a cyan, magenta and yellow triple into four inks by the method a record selects.
 * QsaSeparationParamSeparate derives a black from the smallest and largest input, passes it to
 * QsaSeparateCore and, for some methods, repeats that step with a black read from the user's
 * curve. Setting up a record runs the same separation on greys, first to sample the method's own
 * black as the curve's base, then to find the ink-limit reduction. So the order matters: fields
 * first, then the curve, then the reduction.
 */
#include "colorlib/separation/separation_param.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "colorlib/numeric/numeric_kernel.h"
#include "framework/core/memory.h"

namespace {

constexpr int kTypeCount = 20;
// Indexed by the record's type, so the order must match the kQsaSep values and the length
// kTypeCount.
const char* const kTypeNames[kTypeCount] = {
    "Simple", "PS",         "TC40",       "UCR",        "GCR1", "GCR2",  "GCR3",  "GCR4",  "MaxK",  "Quellix",
    "DuplexCK", "DuplexMK", "DuplexYK", "TriplexCMK", "TriplexCYK", "TriplexMYK", "NoK", "Test1", "Test2", "Test3"};

// One preset without widthK or a curve; QsaSeparationParamSetPredefined supplies width 1 and no
// points.
struct Predefined {
  int16_t type;
  double startK, maxC, maxM, maxY, maxK;
};
const Predefined kPredefined[kQsaPredefinedSeparations] = {
    {kQsaSepGCR2, 0, 90, 70, 65, 95},    {kQsaSepUCR, 60, 100, 100, 100, 100},
    {kQsaSepGCR4, 5, 60, 45, 40, 95},    {kQsaSepGCR4, 40, 55, 60, 45, 100},
    {kQsaSepGCR3, 40, 100, 100, 100, 100}, {kQsaSepGCR4, 0, 100, 100, 100, 85},
    {kQsaSepMaxK, 5, 100, 100, 100, 100}, {kQsaSepGCR2, 0, 40, 60, 60, 100}};

// A record allocated from the memory layer, set to the defaults.
QsaSeparationParam* Allocate() {
  void* block = QsaAllocMemory(sizeof(QsaSeparationParam));
  if (!block) return nullptr;
  // The initialisers are positional and follow the field order of QsaSeparationParam; a new field
  // in the middle shifts them.
  return new (block) QsaSeparationParam{kQsaSepSimple, 0, 1, 100, 100, 100, 100, nullptr, {0, 0, 0}};
}

toneCurveSet* NewCurve() {
  void* block = QsaAllocMemory(sizeof(toneCurveSet));
  return block ? new (block) toneCurveSet{} : nullptr;
}

// The block goes back without a destructor call, so toneCurveSet must not gain a member that needs
// one.
void FreeCurve(toneCurveSet* curve) { QsaFreeMemory(curve); }

void Core(const QsaSeparationParam& p, double x1, double x2, double x3, double k, double* out) {
  QsaSeparateCore(x1, x2, x3, k, p.maxC, p.maxM, p.maxY, p.maxK, &p.limit, out);
}

// The grey level g at which a separation without black first comes
// closest to startK in its smallest colour ink.
double StartLevel(const QsaSeparationParam& p) {
  double smallest = kQsaInfinite;
  int level = 90;
  // Ends at the first rise of the distance: distances 3, 1, 2 at g = 0, 1, 2 give level 1, while
  // equal neighbours let the search go on. Without a rise the level is 90. The result therefore
  // lies in 0..90, which keeps the divisor 100 - start in GcrBlack at 10 or more.
  for (int g = 0; g <= 90; ++g) {
    double out[4];
    // Black 0 and a null limit keep this independent of p.limit, which ComputeLimitReduction is
    // still changing while it calls down to here.
    QsaSeparateCore(g, g, g, 0, p.maxC, p.maxM, p.maxY, p.maxK, nullptr, out);
    const double v = std::fabs(p.startK - std::min({out[0], out[1], out[2]}));
    if (v > smallest) {
      level = g - 1;
      break;
    }
    smallest = v;
  }
  return level;
}

// Black as a ramp from the start level to 100, bent by a power. widthK divides the exponent
// between the smallest input m and the largest input mx: at 1 only mx counts, so saturated colours
// get more black than a grey with the same m; at 0 only m counts. With start 0, widthK 1, exponent
// 3, maxK 100 and m = mx = 50, the ramp c is 0.5, g is 0.5 * 0.125 = 0.0625 and the black is 8.75.
double GcrBlack(const QsaSeparationParam& p, double exponent, double m, double mx) {
  const double start = StartLevel(p);
  const double mn = m / 100, mxn = mx / 100;
  const double c = QsaClamp((100 * mn - start) / (100 - start), 0, 1);
  double g = c;
  if (mn > 0 && (1 - p.widthK) * exponent > 0) g = c * std::pow(mn, (1 - p.widthK) * exponent);
  if (mxn > 0 && p.widthK * exponent > 0) g *= std::pow(mxn, p.widthK * exponent);
  // The added term is 0 at both ends of the ramp and at most 0.025, at c = 0.5, so it lifts the
  // middle without moving the start or the full black.
  return QsaClamp((g + 0.1 * (c - c * c)) * p.maxK, 0, 100);
}

// Two or three inks taken straight from the inputs, black from one of
// them, colour inks reduced when the total ink limit is exceeded.
void SeparateDirect(const QsaSeparationParam& p, const double x[3], double* out) {
  // For each type: which input feeds C, M, Y (-1 for none) and which K.
  struct Route {
    int c, m, y, k;
  };
  // Rows follow the type values from kQsaSepDuplexCK to kQsaSepTriplexMYK. In each row black comes
  // from an input that feeds no colour ink.
  static const Route kRoutes[6] = {{0, -1, -1, 2}, {-1, 1, -1, 2}, {-1, -1, 2, 1},
                                   {0, 1, -1, 2},  {0, -1, 2, 1},  {-1, 1, 2, 0}};
  const Route& r = kRoutes[p.type - kQsaSepDuplexCK];
  out[0] = r.c < 0 ? 0 : x[r.c];
  out[1] = r.m < 0 ? 0 : x[r.m];
  out[2] = r.y < 0 ? 0 : x[r.y];
  out[3] = p.maxK * x[r.k] / 100;
  const double total = QsaSeparationParamTotalInkLimit(&p);
  const double colour = out[0] + out[1] + out[2];
  // Black is kept and the colour inks share what is left. With limits 50, 50, 0, 100 the total is
  // 200; inputs of 100 for a CMK triplex give 100 + 100 + 100, so both colours are scaled by (200
  // - 100) / 200 to 50. The test colour > 0 avoids a division by zero.
  if (colour + out[3] > total && colour > 0)
    for (int i = 0; i < 3; ++i) out[i] *= (total - out[3]) / colour;
}

// A curve needs two points to be used. The test methods reach this check too, but their black
// stays uncurved.
bool UsesBlackCurve(const QsaSeparationParam& p) {
  return p.blackCurve && p.blackCurve->pointCount[0] >= 2 &&
         ((p.type >= kQsaSepUCR && p.type <= kQsaSepMaxK) || p.type == kQsaSepNoK);
}

// Runs the method's black through the user's curve: the black is located
// on the base curve and the edited curve gives the new black there.
void ApplyBlackCurve(const QsaSeparationParam& p, double x1, double x2, double x3, double* out) {
  const toneCurveSet& curve = *p.blackCurve;
  // Works on a copy, because the reset below would otherwise destroy the user's control points.
  const auto onBase = std::make_unique<toneCurveSet>(curve);
  onBase->pointCount[0] = 2;
  onBase->pointX[0][0] = 0;
  onBase->pointX[0][1] = 100;
  onBase->ResetPoints(-1);
  const double grey = onBase->Invert(out[3], 0);
  // The colour inks are computed again as well, since they depend on the amount of black.
  Core(p, x1, x2, x3, curve.Evaluate(grey, 0), out);
}

// Searches the greys for the largest reduction needed to meet the total ink limit. Needs the final
// fields and black curve, because it measures real separations.
void ComputeLimitReduction(QsaSeparationParam& p) {
  // Cleared first because the separations run by test read p.limit through Core; valid stays 0
  // until the search is done.
  p.limit = {0, 0, 0};
  const double total = QsaSeparationParamTotalInkLimit(&p);
  // Four inks of at most 100 each cannot exceed 400, so the cleared limit is left in place.
  if (total >= 400) return;
  int best = 0;
  auto test = [&](int g) {
    double out[4];
    QsaSeparationParamSeparate(&p, g, g, g, out);
    const double sum = out[0] + out[1] + out[2] + out[3];
    if (sum <= total) return;
    const double grey = (out[0] + out[1] + out[2]) / 3;
    const double n = QsaSeparationNeutrality(out[0], out[1], out[2], grey);
    // Greys of low neutrality are skipped, which also keeps the division below from more than
    // doubling the result.
    if (n <= 0.5) return;
    // The share of ink to remove, divided by the neutrality: a sum of 360 against a limit of 300
    // at neutrality 1 gives 1 - 300 / 360, about 0.167.
    const double u = (1 - total / sum) / n;
    if (u > p.limit.reduction) {
      p.limit.reduction = u;
      p.limit.grey = grey;
      best = g;
    }
  };
  for (int g = 0; g <= 100; g += 10) test(g);
  // Steps of 10 find the rough place, steps of 1 refine it. The range is fixed before the second
  // loop, so later changes of best do not move it.
  if (p.limit.reduction != 0) {
    const int from = std::max(0, best - 5), to = std::min(100, best + 5);
    for (int g = from; g <= to; ++g) test(g);
  }
  p.limit.reduction = std::min(p.limit.reduction, 0.8);
  // Set even when no grey exceeded the limit; the reduction is then 0.
  p.limit.valid = 1;
}

}  // namespace

QsaSeparationParam* QsaSeparationParamNew() { return Allocate(); }

QsaSeparationParam* QsaSeparationParamCopy(const QsaSeparationParam* param) {
  QsaSeparationParam* copy = Allocate();
  if (!copy || !param) return copy;
  *copy = *param;
  // The assignment above also copied the pointer. It must be cleared, or both records would own
  // one curve and free it twice.
  copy->blackCurve = nullptr;
  if (param->blackCurve) {
    copy->blackCurve = NewCurve();
    if (!copy->blackCurve) {
      QsaFreeMemory(copy);
      return nullptr;
    }
    *copy->blackCurve = *param->blackCurve;
  }
  return copy;
}

void QsaSeparationParamFree(QsaSeparationParam* param) {
  if (!param) return;
  FreeCurve(param->blackCurve);
  QsaFreeMemory(param);
}

double QsaSeparationParamTotalInkLimit(const QsaSeparationParam* param) {
  return param->maxC + param->maxM + param->maxY + param->maxK;
}

QsaStatus QsaSeparationParamSetup(QsaSeparationParam* param, int16_t type, double startK, double widthK, double maxC,
                                  double maxM, double maxY, double maxK, int32_t n, const double* xs,
                                  const double* ys) {
  if (!param) return kQsaBadArgument;
  param->type = type;
  param->startK = startK;
  param->widthK = widthK;
  param->maxC = maxC;
  param->maxM = maxM;
  param->maxY = maxY;
  param->maxK = maxK;
  // A bad curve argument does not stop the setup: the new fields stay, any previous curve is kept,
  // and the reduction is still computed before the status is returned.
  const QsaStatus status = QsaSeparationParamSetCurve(n, param, xs, ys);
  ComputeLimitReduction(*param);
  return status;
}

// Leaves param->limit as it was; QsaSeparationParamSetup computes that afterwards.
QsaStatus QsaSeparationParamSetCurve(int32_t n, QsaSeparationParam* param, const double* xs, const double* ys) {
  if (!param || n < 0 || n > kQsaToneCurveMaxPoints || (n > 0 && (!xs || !ys))) return kQsaBadArgument;
  toneCurveSet* curve = param->blackCurve;
  if (n == 0) {
    FreeCurve(curve);
    param->blackCurve = nullptr;
    return kQsaOk;
  }
  if (!curve && !(curve = NewCurve())) return kQsaOutOfMemory;
  // The base curve is the method's own black, computed without any curve.
  param->blackCurve = nullptr;
  curve->Init(kQsaSigGray, n, 0);
  for (int i = 0; i < kQsaToneCurveBaseSamples; ++i) {
    // Sample 0 is grey 0 and sample 99 is grey 100.
    const double g = i * 100.0 / 99;
    double out[4];
    QsaSeparationParamSeparate(param, g, g, g, out);
    curve->base[0][i] = out[3];
  }
  // Attached again before the points are set, so the record owns the curve whatever status
  // SetPoints returns.
  param->blackCurve = curve;
  return curve->SetPoints(0, n, xs, ys);
}

QsaStatus QsaSeparationParamSetPredefined(QsaSeparationParam* param, int32_t index) {
  if (!param || index >= kQsaPredefinedSeparations) return kQsaBadArgument;
  if (index < 0) return kQsaOk;
  const Predefined& p = kPredefined[index];
  // Preset 0 has limits 90 + 70 + 65 + 95 = 320, so its setup also computes a limit reduction;
  // preset 4 adds up to 400 and gets none.
  return QsaSeparationParamSetup(param, p.type, p.startK, 1, p.maxC, p.maxM, p.maxY, p.maxK, 0, nullptr, nullptr);
}

QsaStatus QsaSeparationParamGet(const QsaSeparationParam* param, int16_t* type, double* startK, double* widthK,
                                double* limits, int32_t* n, double* xs, double* ys) {
  if (!param) return kQsaBadArgument;
  if (type) *type = param->type;
  if (startK) *startK = param->startK;
  if (widthK) *widthK = param->widthK;
  if (limits) {
    limits[0] = param->maxC;
    limits[1] = param->maxM;
    limits[2] = param->maxY;
    limits[3] = param->maxK;
  }
  if (n) {
    const toneCurveSet* curve = param->blackCurve;
    const int32_t count = curve ? curve->pointCount[0] : 0;
    // A capacity of 3 for a curve of 5 points copies 3 and reports 5, so the caller can tell that
    // points are missing. A zero or negative *n copies nothing.
    const int32_t copied = std::min({*n, count, int32_t{kQsaToneCurveMaxPoints}});
    for (int32_t i = 0; i < copied; ++i) {
      if (xs) xs[i] = curve->pointX[0][i];
      if (ys) ys[i] = curve->pointY[0][i];
    }
    *n = count;
  }
  return kQsaOk;
}

QsaStatus QsaSeparationParamFromSettings(QsaSeparationParam* param, const QsaPropertyTree* tree) {
  if (!param) return kQsaBadArgument;
  const QsaPropertyTree* settings = QsaGetSubTree(tree, "Separation");
  if (!settings) return kQsaCancelled;
  param->type = static_cast<int16_t>(QsaGetIntegerProperty(settings, "SepID", kQsaSepGCR3));
  param->startK = QsaGetDoubleProperty(settings, "StartK", 0);
  param->widthK = QsaGetDoubleProperty(settings, "WidthK", 1);
  param->maxK = QsaGetDoubleProperty(settings, "MaxK", 95);
  // What MaxCMYK leaves after black is divided equally among the colours, so maxK must be read
  // first: with neither key present, (360 - 95) / 3 gives about 88.3 each.
  const double colourDefault = std::max(0.0, (QsaGetDoubleProperty(settings, "MaxCMYK", 360) - param->maxK) / 3);
  param->maxC = QsaGetDoubleProperty(settings, "MaxC", colourDefault);
  param->maxM = QsaGetDoubleProperty(settings, "MaxM", colourDefault);
  param->maxY = QsaGetDoubleProperty(settings, "MaxY", colourDefault);
  FreeCurve(param->blackCurve);
  param->blackCurve = nullptr;
  return kQsaOk;
}

void QsaSeparationParamName(const QsaSeparationParam* param, char* text, size_t size, bool withLimits) {
  if (!text || size == 0) return;
  text[0] = 0;
  if (!param) return;
  const char* name = param->type >= 0 && param->type < kTypeCount ? kTypeNames[param->type] : "Untitled";
  const auto whole = [](double x) { return static_cast<int>(x); };
  if (param->type == kQsaSepNoK) {
    std::snprintf(text, size, "%s-%d", name, whole(param->maxC + param->maxM + param->maxY));
  } else if (withLimits) {
    // The factor 100.5 makes up for truncation: 0.29 * 100 is slightly below 29 in binary and
    // would print 28, while a width of 1 still prints 100.
    std::snprintf(text, size, "%s-%d-%d-%d/%d/%d/%d", name, whole(param->startK), whole(param->widthK * 100.5),
                  whole(param->maxC), whole(param->maxM), whole(param->maxY), whole(param->maxK));
  } else {
    std::snprintf(text, size, "%s-%d-%d-%d", name, whole(param->startK), whole(param->widthK * 100.5),
                  whole(QsaSeparationParamTotalInkLimit(param)));
  }
}

void QsaSeparationParamSeparate(const QsaSeparationParam* param, double x1, double x2, double x3, double* out) {
  if (!param) {
    QsaSeparateDefault(x1, x2, x3, out);
    return;
  }
  const QsaSeparationParam& p = *param;
  const double m = std::min({x1, x2, x3});
  const double mx = std::max({x1, x2, x3});
  // Cases that return are finished; cases that break go on to the black curve check at the end. A
  // new method has to choose between the two.
  switch (p.type) {
    case kQsaSepPS:
      // The common part moves fully into black: (60, 40, 30) becomes 30, 10, 0 with black 30.
      out[0] = x1 - m;
      out[1] = x2 - m;
      out[2] = x3 - m;
      out[3] = m;
      return;
    case kQsaSepTC40: {
      const double g = m / 100;
      const double h = 0.7 * g + 0.9 * g * g - 0.6 * g * g * g;
      // Negative where black h exceeds g, so the colours can also grow: at m = 80, h is 0.8288 and
      // each ink gains 2.88. An input of 100 would then pass 100, hence the clamps.
      const double r = 100 * (g - h);
      out[0] = QsaClamp(x1 - r, 0, 100);
      out[1] = QsaClamp(x2 - r, 0, 100);
      out[2] = QsaClamp(x3 - r, 0, 100);
      out[3] = QsaClamp(100 * h, 0, 100);
      return;
    }
    case kQsaSepUCR:
    case kQsaSepGCR1:
    case kQsaSepGCR2:
    case kQsaSepGCR3:
    case kQsaSepGCR4:
      // The exponent falls from 5 for UCR to 1 for GCR4, and a lower exponent gives more black.
      Core(p, x1, x2, x3, GcrBlack(p, 5 - (p.type - kQsaSepUCR), m, mx), out);
      break;
    case kQsaSepMaxK:
    case kQsaSepTest1:
    case kQsaSepTest3:
      // Below the start level the line is negative, and the clamp turns that into no black.
      Core(p, x1, x2, x3, QsaClamp(QsaLerp(StartLevel(p), 0, 100, 100, m), 0, 100), out);
      break;
    case kQsaSepTest2:
      Core(p, x1, x2, x3, m * mx / 100, out);
      break;
    case kQsaSepNoK:
      Core(p, x1, x2, x3, 0, out);
      break;
    case kQsaSepDuplexCK:
    case kQsaSepDuplexMK:
    case kQsaSepDuplexYK:
    case kQsaSepTriplexCMK:
    case kQsaSepTriplexCYK:
    case kQsaSepTriplexMYK: {
      const double x[3] = {x1, x2, x3};
      SeparateDirect(p, x, out);
      return;
    }
    // Simple, Quellix and unknown type values end here and ignore the record's limits and curve.
    default:
      QsaSeparateDefault(x1, x2, x3, out);
      return;
  }
  if (UsesBlackCurve(p)) ApplyBlackCurve(p, x1, x2, x3, out);
}
