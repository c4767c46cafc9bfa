#pragma once
// The camera table models: a blend per node of a smooth polynomial model
// (near-neutral colours) and a LUT model (saturated colours), the LUT
// model being the inverse model or a set of local polynomial models, one
// per optimisation colour plus a global one, held inside the chart's gamut.
// The LUT model knows only the chart: a colour beyond the chart's reach
// follows the polynomial model.
#include <cstdint>

#include "engine/api/tsm_session.h"
#include "engine/builders/input_builder.h"
#include "engine/gamut/gamut_compressor.h"
#include "engine/gamut/point_set_ops.h"
#include "engine/models/inverse_model.h"
#include "engine/models/polynomial_model.h"

struct TsmMixedModel {
  QsaPolynomialModel* polynomial;  // null: polynomial side off
  QsaInverseModel* inverse;        // used when the LUT side is on without colour models
  bool lutSide;
  double lowerChroma;  // a
  double upperChroma;  // b
  int16_t optimisationCount;
  int16_t modelCount;  // colour models + 1 global (0: none)
  QsaPolynomialModel** models;
  double* centres;  // 3 per colour model
  QsaGamutCompressor* compressor;
  TsmGamutSearch* reach;  // the chart's hull in Lab (null: the LUT side holds everywhere)
  const QsaChannelCurveRec* colourCurves;  // the colour models' channel curves (null: fitted to the chart)
};

// The share of the LUT side for the two sides' Lab colours: 0 up to chroma
// a, 1 from b, linear between (the chroma being the root mean square of
// both colours' a*, b* over two).
double TsmMixedBlendShare(const double* polynomialLab, const double* lutLab, double a, double b);

// The share the LUT side keeps at a colour whose polynomial side lies a
// distance (dE*ab) beyond the chart's hull: 1 on the hull, falling
// smoothly to 0 at kTsmChartReach.
constexpr double kTsmChartReach = 8;
double TsmChartReachShare(double distance);

// The chart's hull of a colour set in Lab; null when it spans no volume.
TsmGamutSearch* TsmChartReach(const QsaMeasData* colours);

// The blended colour of the device values in space; 20003 with no side on.
QsaStatus TsmMixedModelEval(const double* device, icColorSpaceSignature space, double* out,
                            const TsmMixedModel* model);

// The colour models' weight of a colour at squared distance q from its
// centre (doubled for an individual colour), and the global model's.
double TsmMultiMatrixColourWeight(double q, bool individual);
double TsmMultiMatrixGlobalWeight(double lightness, double weightsBefore);

// Colour lists of ".DCOptimizeColorsTC" (or the six defaults) and
// ".DCIndividualColorsTC", the gamut compressor when asked, then one
// model per colour and the global model.
QsaStatus TsmMultiMatrixSetup(TsmMixedModel* model, TsmSession* session, bool restrictGamut, QsaMeasData* gamut);
QsaStatus TsmMultiMatrixFit(TsmMixedModel* model, TsmSession* session, QsaMeasData* colours, double start,
                            double end, bool camera);
QsaStatus TsmMultiMatrixEval(double* lab, const double* device, const TsmMixedModel* model);
QsaStatus TsmMultiMatrixFree(TsmMixedModel* model);

// The mixed table method: a perceptual and a colorimetric pass.
QsaStatus TsmInputLutsMixed(TsmSession* session, const TsmInputOptions& options);
