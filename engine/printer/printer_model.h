#pragma once
// The printer model: maps a colour given in the space of one measurement
// data set (the source set) to the values of another set of the same patch
// order (the target set) by local interpolation over the measured patches.
// With the device set as source and the CIE set as target it is the
// printer's forward model; the other way round it finds device values for a
// colour.  Colours are ten doubles of which the source space's channels are
// used; distances are squared Euclidean distances in source units.
#include <cstdint>

#include "colorlib/measure/meas_data.h"
#include "engine/models/local_regression_model.h"
#include "framework/core/status.h"

class TGamutMapping;
struct TsmDataSetInfo;
struct TsmMeasData;

// Room a caller provides for the indices of a neighbour selection.
constexpr int kQsaNeighbourRoom = 128;
// Most neighbours the visible-neighbour selection returns.
constexpr int kQsaMaxVisibleNeighbours = 100;
// Squared distance below which a colour counts as equal to a patch.
constexpr double kQsaPatchHitDistance = 1.2e-6;

struct QsaPrinterModel {
  QsaMeasData* source;          // not owned
  QsaMeasData* target;          // not owned, same patch order as source
  TGamutMapping* gamutMapping;  // not owned, may be null
  QsaLocalRegressionModel* regression;  // owned; only for a device source and a CIE target
  double residual;              // of the last evaluation through the node callback
  // Description blocks of engine sets (null for plain sets: the defaults
  // of a block, which switch every correction off).  Not owned.
  const TsmDataSetInfo* sourceInfo;
  const TsmDataSetInfo* targetInfo;
};

// The switches of a description block that the evaluation reads, by their
// use here.  A null block gives those of a block without set: all off.
struct QsaPrinterSetSwitches {
  int32_t emphasisEnabled;
  int32_t correctionEnabled;
  double emphasisChromaLow, emphasisChromaHigh, emphasisExponent, emphasisGain;
  int32_t hueWindowsEnabled;
  double blackLiftChroma, blackLiftExponent;
  int32_t narrowChromaRamp;
  QsaColorRec referenceColor;
};
QsaPrinterSetSwitches QsaGetPrinterSetSwitches(const TsmDataSetInfo* info);

using QsaNeighbourSelector = QsaStatus (*)(const QsaMeasData* set, const double* colour, int32_t* count,
                                           int32_t* indices);

// The selector every operation of the model uses.  It is fixed for the
// life of the module and keeps no state between calls, so no result
// depends on an earlier calculation.
QsaNeighbourSelector QsaGetNeighbourSelector();

// 20003 for a null out pointer, 21002 when memory is short.
QsaStatus QsaNewPrinterModel(QsaPrinterModel** out);
// Frees the regression model and the record (not the sets nor the mapping).
QsaStatus QsaFreePrinterModel(QsaPrinterModel* model);
// Stores the sets and the mapping and rebuilds the one-layer global
// regression from source to target; a regression that cannot be built
// (any source but an RGB or CMYK set, any target but a CIE set) leaves the
// model on plain weighted sums.  20003 when the model or a set is null.
QsaStatus QsaSetupPrinterModel(QsaPrinterModel* model, QsaMeasData* source, QsaMeasData* target,
                               TGamutMapping* mapping);
// The same for engine sets: the model also reads their description blocks.
QsaStatus QsaSetupPrinterModel(QsaPrinterModel* model, TsmMeasData* source, TsmMeasData* target,
                               TGamutMapping* mapping);
// The same for plain sets with blocks kept beside them (either may be null).
QsaStatus QsaSetupPrinterModel(QsaPrinterModel* model, QsaMeasData* source, const TsmDataSetInfo* sourceInfo,
                               QsaMeasData* target, const TsmDataSetInfo* targetInfo, TGamutMapping* mapping);

// The default selector: of the (at most) 100 nearest patches, those not
// hidden behind a nearer one as seen from the colour, in increasing
// distance; a patch within 1.2e-6 is returned alone.  indices needs room
// for kQsaNeighbourRoom entries.  Always 0 unless a patch cannot be read.
QsaStatus QsaSelectVisibleNeighbours(const QsaMeasData* set, const double* colour, int32_t* count,
                                     int32_t* indices);

// Non-negative weights summing to 1 that best rebuild the colour from the
// neighbour patches, applied to the target patches (target may be null
// when only the rebuilt colour or residual is wanted).  With a regression
// model and targetOut, the neighbours correct the model's prediction
// locally.  rebuiltOut (ten values) and residualOut (squared) are written
// only on success; rowOut receives the full target row (spectra).
QsaStatus QsaInterpolateFromNeighbours(const QsaMeasData* source, const QsaMeasData* target, int32_t count,
                                       const int32_t* indices, const double* colour, double* targetOut,
                                       double* rebuiltOut, double* residualOut,
                                       QsaLocalRegressionModel* regression, double* rowOut);
// out (ten values) = sum of w_i times target patch i; rowOut the same over
// full rows.  One neighbour is copied.
QsaStatus QsaWeightedPatchSum(const QsaMeasData* target, int32_t count, const int32_t* indices,
                              const double* weights, double* out, double* rowOut);

// Neighbour selection on source, then the interpolation without regression.
QsaStatus QsaInvertDeviceModel(const QsaMeasData* source, const QsaMeasData* target, const double* colour,
                               double* targetOut, double* rebuiltOut, double* residualOut);
// The interpolated full row of the target set (for sets of more than ten
// channels, e.g. spectra).  The fifth argument is not used.
QsaStatus QsaInterpolateTargetRow(const QsaMeasData* source, const QsaMeasData* target, const double* colour,
                                  double* rowOut, void* unused, double* residualOut);
QsaStatus QsaFindDeviceColor(const QsaMeasData* source, const QsaMeasData* target, const double* colour,
                             double* targetOut);
QsaStatus QsaFindDeviceRow(const QsaMeasData* source, const QsaMeasData* target, const double* colour,
                           double* rowOut);
// inside = 1 when the squared residual is below threshold.  20003 when a
// set or targetOut is null.
QsaStatus QsaInvertDeviceModelChecked(const QsaMeasData* source, const QsaMeasData* target,
                                      const double* colour, double* targetOut, double threshold,
                                      int32_t* inside);
// Squared distance of the colour from the hull of the set's patches (0
// inside).
QsaStatus QsaHullResidual(const QsaMeasData* set, const double* colour, double* residualOut);
// How well patch i is rebuilt from the others: nearestOut the squared
// distance to the nearest other patch, residualOut the squared hull
// residual.  The set is unchanged afterwards, also on failure.
QsaStatus QsaLeaveOneOutResidual(QsaMeasData* set, int16_t i, double* nearestOut, double* residualOut);
// No analytic derivative exists: 2002 (20003 when a pointer is null).
QsaStatus QsaPrinterModelDerivative(const QsaMeasData* source, const QsaMeasData* target,
                                    const double* colour, double* valuesOut, double* jacobianOut);
// array[index] = model->residual.  Returns 0.
QsaStatus QsaStoreModelResidual(const QsaPrinterModel* model, double* array, int32_t index);
