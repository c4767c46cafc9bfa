#pragma once
// Channel curves: each channel of a colour shaped by one of ten curve
// kinds, forwards or inverse.  The LUT writer shapes its input and output
// tables with them and the colour-matching engine applies them to colours.
#include <cstdint>

#include "colorlib/spaces/color_space_codes.h"

inline constexpr int kQsaCurveChannels = 10;
inline constexpr int kQsaCurveMaxPoints = 256;

// Curve kinds.
enum : int16_t {
  kQsaCurveIdentity = 0,
  kQsaCurvePoints = 1,         // piecewise linear through the points
  kQsaCurveGamma = 2,          // input range, power, output range
  kQsaCurveLogChroma = 3,      // logarithmic on every channel but the first
  kQsaCurveExpChroma = 4,      // kind 3's inverse
  kQsaCurveLogXYZ = 5,         // logarithmic relative to the D50 white
  kQsaCurveExpXYZ = 6,         // kind 5's inverse
  kQsaCurveThreshold = 7,
  kQsaCurveContrast = 8,
  kQsaCurvePointsInverse = 9,  // kind 1 the other way round
};

struct QsaChannelCurvePoints {
  int16_t pointCount[kQsaCurveChannels];  // at most 256
  // Points of channel c on the normalised scale 0..1, x ascending.
  double x[kQsaCurveChannels][kQsaCurveMaxPoints];
  double y[kQsaCurveChannels][kQsaCurveMaxPoints];
};

struct QsaChannelCurveParams {
  double inLow[kQsaCurveChannels];
  double inHigh[kQsaCurveChannels];
  double outLow[kQsaCurveChannels];
  double outHigh[kQsaCurveChannels];
  double param[kQsaCurveChannels];
};

struct QsaChannelCurveRec {
  int16_t kind;          // 0..9
  int16_t channelCount;  // channels described
  int16_t flagWord;      // 0: ink linearisation; 1: reduced-chart tone curves, which the inverse printer fill leaves out
  int16_t reducedChart;  // 1: reduced-chart curves whose chart-data correction is not wanted
  QsaChannelCurvePoints points;  // kinds 1 and 9
  QsaChannelCurveParams params;  // kinds 2 to 8
};

// Sets kind and channel count and, when given, copies channelCount
// parameters into params.param (at most ten).  Returns 0.
QsaStatus QsaChannelCurveSet(QsaChannelCurveRec* record, int16_t kind, int16_t channelCount, const double* param);

// One channel's curve; a null record gives y = x.  20707 (y not written)
// for a kind outside 0..9.
QsaStatus QsaChannelCurveForward(const QsaChannelCurveRec* record, icColorSpaceSignature space, int channel,
                                 double x, double* y);
QsaStatus QsaChannelCurveInverse(const QsaChannelCurveRec* record, icColorSpaceSignature space, int channel,
                                 double x, double* y);

// The curves of channels 0 .. channels(space) - 1; the first failure stops
// the run and is returned.
QsaStatus QsaColorApplyChannelCurves(const QsaChannelCurveRec* record, icColorSpaceSignature space,
                                     const double* values, double* out);
QsaStatus QsaColorApplyInverseChannelCurves(const QsaChannelCurveRec* record, icColorSpaceSignature space,
                                            const double* values, double* out);

// The contrast curve C(t, k) = t + (t - t^2) 4k on 0..1 (k held to
// -0.25..0.25) and its inverse.
double QsaContrastCurve(double t, double k);
double QsaContrastCurveInverse(double t, double k);
