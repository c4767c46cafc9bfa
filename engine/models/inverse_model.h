#pragma once
// The LUT model of scanners and cameras: a polynomial model for the
// overall response and a correction interpolated from the chart's own
// residuals, so that the chart's colours are met closely while the model
// stays smooth between them.  Device values RGB 0..255, colours XYZ.
#include <cstdint>

#include "colorlib/measure/meas_data.h"
#include "engine/models/local_regression_model.h"
#include "engine/models/polynomial_model.h"

struct QsaInverseModel {
  QsaPolynomialModel* global;  // null until built
  int32_t count;               // patches kept
  double* position;            // count x 3 curve-linearised device values
  double* residual;            // count x 3 XYZ: measured less the global model
  double smoothing;            // the correction is divided by 1 + smoothing
  int32_t neighbours;          // patches that take part at one device colour
};

// The model fitting's choices beyond smoothing and neighbours.
struct QsaInverseModelBuild {
  double smoothing = 0;
  int neighbours = 25;
  QsaProgressCallback progress = nullptr;
  void* user = nullptr;
  double progressStart = 0, progressEnd = 1;
  bool camera = false;
};

// An empty model; null when out of memory.
QsaInverseModel* QsaNewInverseModel();
void QsaFreeInverseModel(QsaInverseModel* model);

// Builds (or rebuilds) the model from an 'RGB ' device set and its
// colours.  20003 null arguments, 20703 sets of different sizes, 20704 for
// another device space, 20002 when the progress answer is not 0.
QsaStatus QsaBuildInverseModel(QsaMeasData* deviceSet, QsaMeasData* cieSet, QsaInverseModel* model,
                               const QsaInverseModelBuild& build);

// The colour of the device values in space (the range-limited global
// model plus the correction); 20003 for a model not built.
QsaStatus QsaEvaluateInverseModel(const double* device, icColorSpaceSignature space, double* out,
                                  const QsaInverseModel* model);
