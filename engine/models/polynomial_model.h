#pragma once
// The polynomial device model of three-channel devices: device values
// (0..255) are normalised, passed through one tone curve per channel and
// fed to up to 19 basis terms; X, Y and Z are linear combinations of them.
#include <cstdint>

#include "colorlib/adapt/channel_curves.h"
#include "colorlib/measure/meas_data.h"
#include "engine/models/channel_curve_fitting.h"
#include "engine/numerics/basis_functions.h"

constexpr int kQsaPolynomialMaxTerms = 19;

// The default XYZ-to-RGB matrix of the gamma estimate.
inline constexpr double QsaPolynomialDefaultXYZToRGB[9] = {1.87331082, -0.532184,  -0.3411269,  //
                                                           -0.9663548, 1.99979324, -0.0334385,  //
                                                           0.05715978, -0.1182875, 1.06112777};

// A block of QsaAllocMemory; it begins with its curves, so a model pointer
// serves wherever a channel-curve record is expected.
struct QsaPolynomialModel {
  QsaChannelCurveRec curves;
  int16_t termCount;
  QsaBasisFunction terms[kQsaPolynomialMaxTerms];
  double coefficients[3 * kQsaPolynomialMaxTerms];  // rows X, Y, Z; row stride termCount
  QsaMeasData* deviceSet;  // set while a fit runs
  QsaMeasData* cieSet;
};

// Identity curves and the terms first..last of the table (each held to
// 0..18); null when last < first or memory is short.
QsaPolynomialModel* QsaNewPolynomialModel(int16_t first, int16_t last);
void QsaFreePolynomialModel(QsaPolynomialModel* model);

// Fits the coefficients.  Weighted: chroma weights, or distance weights
// around reference (a Lab triple) when given, with the rows of three terms
// constrained to the D50 white, which the device values whiteDrive (0..255,
// full drive when null) give, unless held is false (no white is then held);
// not weighted: lightness weights.  A failed attempt drops the last three
// terms and retries while more than six remain.  20003 null arguments,
// 20703 sets of different sizes, 20104 a white that the curves take to 0
// in a channel.
QsaStatus QsaFitPolynomialModel(QsaMeasData* deviceSet, QsaMeasData* cieSet, QsaPolynomialModel* model,
                                bool weighted, const double* reference, const double* whiteDrive = nullptr,
                                bool held = true);
QsaStatus QsaFitPolynomialModelUnweighted(QsaMeasData* deviceSet, QsaMeasData* cieSet, QsaPolynomialModel* model);

// Fitting callbacks (context: the model).
QsaStatus QsaPolynomialModelSampleInput(int sample, double* out, void* model);
QsaStatus QsaPolynomialModelSampleTarget(int sample, double* out, void* model);
double QsaPolynomialModelLightnessWeight(int sample, int output, const double* input, const double* target,
                                         void* model);
double QsaPolynomialModelChromaWeight(int sample, int output, const double* input, const double* target,
                                      void* model);
double QsaPolynomialModelReferenceWeight(int sample, int output, const double* reference, const double* target,
                                         void* model);

// ln(1 + 12 v) / ln 13 for v > 0, 10 v otherwise.
double QsaLogLightness(double v);

// Normalised, curve-linearised device values x0, x1, x2.
QsaStatus QsaPolynomialModelPrepareInput(const QsaPolynomialModel* model, const double* device, double* prepared);

// The predicted colour in space; with damp, XYZ below 0 or beyond 1.5
// white is first pulled towards three quarters of the white.
QsaStatus QsaEvaluatePolynomialModelEx(double* out, double r, double g, double b, icColorSpaceSignature space,
                                       const QsaPolynomialModel* model, bool damp);
QsaStatus QsaEvaluatePolynomialModel(double r, double g, double b, icColorSpaceSignature space, double* out,
                                     const QsaPolynomialModel* model);
// The predicted XYZ colour of r, g, b.
inline QsaStatus QsaPolynomialModelXYZ(const QsaPolynomialModel* model, double r, double g, double b, double* xyz) {
  return QsaEvaluatePolynomialModel(r, g, b, kQsaSigXYZ, xyz, model);
}
// The prepared values x0, x1, x2 (space ignored).
QsaStatus QsaLinearizePolynomialModelInput(double r, double g, double b, icColorSpaceSignature space, double* out,
                                           const QsaPolynomialModel* model);
// Damps an XYZ colour in place (see QsaEvaluatePolynomialModelEx).
void QsaDampPolynomialModelXYZ(double* xyz);

// The forward-model callback form (the source space is ignored; the first
// three values are the device values).
QsaStatus QsaPolynomialModelForward(icColorSpaceSignature source, const double* values,
                                    icColorSpaceSignature space, double* out, void* model);
QsaStatus QsaPolynomialModelForwardDamped(icColorSpaceSignature source, const double* values,
                                          icColorSpaceSignature space, double* out, void* model);

// Options of QsaCreatePolynomialModel: estimated gammas, channel curves
// fitted by the method the curve options choose, or curves given (which
// the model copies; the curve options then still choose the weighting).
struct QsaPolynomialModelOptions {
  bool estimateGammas = false;
  bool constantTerm = false;
  QsaCurveFitOptions curves;
  const QsaChannelCurveRec* given = nullptr;
  // The device values (0..255) a weighted fit holds at the D50 white (see
  // QsaFitPolynomialModel), unless holdWhite is false: a white whose device
  // values do not show its light (clipped) is held nowhere.
  double whiteDrive[3] = {255, 255, 255};
  bool holdWhite = true;
};

// Creates a model of terms 1..3 (0..3 with constantTerm), sets its curves
// (estimated gammas or fitted channel curves) and fits it (weighted when
// smooth is not 0).  *out receives the model, or null on failure.
QsaStatus QsaCreatePolynomialModel(QsaMeasData* deviceSet, QsaMeasData* cieSet, QsaPolynomialModel** out,
                                   const QsaPolynomialModelOptions& options, const double* reference);

// Power curves from gammas estimated on the sets (offset 0.01).
QsaStatus QsaSetPolynomialModelGammaCurves(QsaMeasData* deviceSet, QsaMeasData* cieSet, QsaPolynomialModel* model);

// XYZ of full red, green and blue, without damping.
QsaStatus QsaPolynomialModelPrimaries(const QsaPolynomialModel* model, double* red, double* green, double* blue);
// Fits a temporary model of terms 0..6 and answers its primaries.
QsaStatus QsaFitPrimariesModel(QsaMeasData* deviceSet, QsaMeasData* cieSet, double* red, double* green,
                               double* blue);
// RGB (0..255) to XYZ matrix of the primaries model and its inverse.
QsaStatus QsaPrimariesMatrixFromData(QsaMeasData* deviceSet, QsaMeasData* cieSet, double* matrix, double* inverse);
// A 3 x 3 matrix fitted with power curves of gammas (or sampled curves
// from points), rows divided by the white and, with normaliseRows, by
// their sums.  Without gammas: QsaPrimariesMatrixFromData.
QsaStatus QsaFitDeviceMatrix(QsaMeasData* deviceSet, QsaMeasData* cieSet, const double* gammas, bool normaliseRows,
                             int16_t pointCount, const double* points, double* matrix);
