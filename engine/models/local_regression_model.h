#pragma once
// The layered local-regression device model: device values pass through
// per-channel tone curves, then a blend of regression layers predicts the
// colour (RGB to XYZ, CMYK to Lab).  The first layer is a global fit; each
// further layer is a small polynomial fitted with Gaussian weights around
// the patch the model so far predicts worst.
#include <cstdint>

#include "colorlib/adapt/channel_curves.h"
#include "colorlib/measure/meas_data.h"
#include "engine/numerics/basis_functions.h"
#include "engine/numerics/least_squares.h"

constexpr int kQsaLayerCentreValues = 32;

struct QsaRegressionLayer {
  int32_t termCount;
  double centre[kQsaLayerCentreValues];  // curve-linearised device values
  double width;                          // k of exp(-k d^2); 0 for the global layer
  QsaBasisFunction* terms;               // into the list's term pool
  double* coefficients;                  // outDims rows of termCount values
};

struct QsaRegressionLayerList {
  int32_t inDims;
  int32_t outDims;
  int32_t count;
  int32_t termsUsed;
  int32_t coefficientsUsed;
  int32_t capacity;
  int32_t termCapacity;
  int32_t coefficientCapacity;
  QsaRegressionLayer* layerArray;
  QsaBasisFunction* termPool;
  double* coefficientPool;
  double* blendWeights;
};

// A block of QsaAllocMemory that begins with its curves.
struct QsaLocalRegressionModel {
  QsaChannelCurveRec curves;
  icColorSpaceSignature inputSpace;   // 'RGB ' or 'CMYK' once built
  icColorSpaceSignature outputSpace;  // 'XYZ ' or 'Lab ' once built
  QsaRegressionLayerList* layers;
};

// (user value, progress as a fraction times 65535); non-zero ends the work.
using QsaProgressCallback = QsaStatus (*)(void* user, int progress);

QsaLocalRegressionModel* QsaNewLocalRegressionModel();
void QsaFreeLocalRegressionModel(QsaLocalRegressionModel* model);

// The build's choices: the curve method (smooth, and the switches f, g, h,
// l of the RGB curve fit) and the progress report.
struct QsaLocalRegressionBuild {
  double radius = 0;  // width limit as a fraction of the range; 0: the default
  int maxLayers = 1;
  QsaProgressCallback progress = nullptr;
  void* user = nullptr;
  float progressStart = 0;
  float progressEnd = 1;
  int smooth = 0;
  int f = 0, g = 0, h = 0, l = 0;
};

// Builds the model in place from an 'RGB ' or 'CMYK' device set and its
// measurements: the global layer, then local layers up to maxLayers in all.  20003 null arguments, 20703 sets of different sizes, 20704
// for other device spaces or a non-CIE measurement set; a progress answer
// other than 0 ends the build with that value.
QsaStatus QsaBuildLocalRegressionModel(QsaMeasData* deviceSet, QsaMeasData* cieSet, QsaLocalRegressionModel* model,
                                       const QsaLocalRegressionBuild& build);

// The forward-model callback: the colour (of source) is predicted in space.
QsaStatus QsaEvaluateLocalRegressionModel(icColorSpaceSignature source, const double* values,
                                          icColorSpaceSignature space, double* out, void* model);

// Replaces every patch by its prediction and relabels the set.  Returns 0.
QsaStatus QsaApplyLocalRegressionModelToSet(QsaMeasData* set, const QsaLocalRegressionModel* model);

// Patch-by-patch differences of B from A (grey-weighted for CIE spaces,
// squared distances otherwise): the worst (first of equals, index -1 when
// all are 0) and the sum.  20003 null sets, 20111 different sizes, 20704
// different non-CIE spaces.
QsaStatus QsaCompareDataSets(const QsaMeasData* a, const QsaMeasData* b, int16_t* worstIndex, double* worst,
                             double* sum);
// The squared dE*ab of two colours of space, weighted up to six times
// between near-neutral colours.
double QsaGreyWeightedDifference(icColorSpaceSignature space, const double* colour1, const double* colour2);

// The layer list.
QsaStatus QsaInitRegressionLayerList(QsaRegressionLayerList* list, int inDims, int outDims, int capacity,
                                     int maxTermsPerLayer);
QsaStatus QsaAddRegressionLayer(int termCount, const QsaBasisFunction* terms, QsaRegressionLayerList* list);
QsaStatus QsaFitLastRegressionLayer(const double* centre, double width, int count, QsaFitInputCallback input,
                                    void* inputSet, QsaFitTargetCallback target, void* targetSet,
                                    QsaRegressionLayerList* list);
double QsaRegressionLayerWeight(int sample, int output, const double* input, const double* target, void* list);
// Blend weight of every layer at the linearised point x.
void QsaRegressionBlendWeights(QsaRegressionLayerList* list, const double* x);
QsaStatus QsaEvaluateRegressionLayers(QsaRegressionLayerList* list, const double* x, double* out);
// The first three or four values of patch i of the set (context).
QsaStatus QsaSampleValues3(int sample, double* out, void* set);
QsaStatus QsaSampleValues4(int sample, double* out, void* set);
