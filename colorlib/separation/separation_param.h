#pragma once
// CMYK separations: how a colour given as cyan, magenta and yellow (0..100,
// no black) becomes four printing inks.  The record chooses the black
// generation method, its ink limits and an optional user-edited black
// curve; the printer wizards keep it as settings and hand it to the
// profile engine.
#include <cstddef>
#include <cstdint>

#include "colorlib/separation/tone_curve_set.h"
#include "colorlib/spaces/simple_separation.h"
#include "framework/core/property_tree.h"

// Separation methods (the type field).
enum : int16_t {
  kQsaSepSimple = 0,
  kQsaSepPS = 1,
  kQsaSepTC40 = 2,
  kQsaSepUCR = 3,
  kQsaSepGCR1 = 4,
  kQsaSepGCR2 = 5,
  kQsaSepGCR3 = 6,
  kQsaSepGCR4 = 7,
  kQsaSepMaxK = 8,
  kQsaSepQuellix = 9,
  kQsaSepDuplexCK = 10,
  kQsaSepDuplexMK = 11,
  kQsaSepDuplexYK = 12,
  kQsaSepTriplexCMK = 13,
  kQsaSepTriplexCYK = 14,
  kQsaSepTriplexMYK = 15,
  kQsaSepNoK = 16,
  kQsaSepTest1 = 17,
  kQsaSepTest2 = 18,
  kQsaSepTest3 = 19,
};

inline constexpr int kQsaPredefinedSeparations = 8;

// One fixed block of the memory layer; create, copy and free it only with
// the functions below, which own the black curve.
struct QsaSeparationParam {
  int16_t type;
  double startK;  // grey level at which black starts
  double widthK;  // width of the black ramp, 0..1
  double maxC, maxM, maxY, maxK;
  // Channel 0 of a 'GRAY' set of 2..32 control points; owned, may be null.
  toneCurveSet* blackCurve;
  // The neutral ink-limit reduction, computed by QsaSeparationParamSetup
  // when the total ink limit is below 400.
  QsaSeparationLimit limit;
};

// Type 0, startK 0, widthK 1, all limits 100, no curve; null when out of
// memory.
QsaSeparationParam* QsaSeparationParamNew();
// A new record with the same fields and its own copy of the black curve; a
// null param gives a new default record.
QsaSeparationParam* QsaSeparationParamCopy(const QsaSeparationParam* param);
void QsaSeparationParamFree(QsaSeparationParam* param);

double QsaSeparationParamTotalInkLimit(const QsaSeparationParam* param);

// Stores the fields, sets the black curve from n points and computes the
// neutral ink-limit reduction.  Returns the curve's status.
QsaStatus QsaSeparationParamSetup(QsaSeparationParam* param, int16_t type, double startK, double widthK, double maxC,
                                  double maxM, double maxY, double maxK, int32_t n, const double* xs,
                                  const double* ys);
// n = 0 removes the black curve; n from 1 to 32 builds it over the
// method's own black as base curve, with the n points (xs, ys) in place of
// its first control points.  20003 for a null param, n outside 0..32 or
// missing points (the curve then unchanged); 21002 when out of memory.
QsaStatus QsaSeparationParamSetCurve(int32_t n, QsaSeparationParam* param, const double* xs, const double* ys);
// 20003 for a null param or an index above 7; a negative index changes
// nothing.
QsaStatus QsaSeparationParamSetPredefined(QsaSeparationParam* param, int32_t index);
// Every output is optional.  limits receives C, M, Y, K.  When n is given,
// up to *n (at most 32) control points are copied into xs and ys and *n
// becomes the curve's point count (0 without a curve).  20003 for a null
// param.
QsaStatus QsaSeparationParamGet(const QsaSeparationParam* param, int16_t* type, double* startK, double* widthK,
                                double* limits, int32_t* n, double* xs, double* ys);
// Reads the sub-tree "Separation" of tree (20002 when it has none); the
// record loses its black curve and its derived values are kept.
QsaStatus QsaSeparationParamFromSettings(QsaSeparationParam* param, const QsaPropertyTree* tree);
// The type's name with the limits, e.g. "GCR2-0-100-320" or, withLimits,
// "GCR2-0-100-90/70/65/95", cut to fit size bytes; empty for a null param.
void QsaSeparationParamName(const QsaSeparationParam* param, char* text, size_t size, bool withLimits);
// The four inks of (x1, x2, x3); a null param separates with the default
// method.
void QsaSeparationParamSeparate(const QsaSeparationParam* param, double x1, double x2, double x3, double* out);
