#pragma once
// The display model behind a monitor profile's tables: the measured black,
// the additive model of the light above it (matrix and tone curves) and a
// correction for what does not add up on the screen (channels that leak
// into each other, a white segment, a white below the sum of its
// primaries).  The correction is the chart's differences from the additive
// model in CIELAB, interpolated over the device cube by a smoothed cubic
// radial-basis function of the cube roots of the channels' responses, so
// that the model meets the chart where the screen is not additive and
// stays the additive model where it is.
#include <vector>

#include "engine/models/polynomial_model.h"

struct TsmMonitorModel {
  const QsaPolynomialModel* additive = nullptr;  // device levels to XYZ above black
  double black[3] = {0, 0, 0};                   // XYZ
  double white[3] = {0, 0, 0};                   // the additive white, CIELAB's reference
  double scale[3] = {1, 1, 1};                   // per component: the model's white becomes D50
  std::vector<double> centres;                   // n x 3 positions of the chart's patches
  std::vector<double> weights;                   // (n + 4) x 3: n kernel weights, then the affine part
};

// The model of the additive part over the black, without correction,
// scaled to D50 at device white.  20003 for a null additive model.
QsaStatus TsmSetUpMonitorModel(const QsaPolynomialModel* additive, const double* black, TsmMonitorModel* out);

// Adds the correction fitted to the chart (device levels, measured XYZ on
// the additive model's scale, count patches).  A chart of fewer than
// eight patches, or too many to solve for, keeps the additive model.
QsaStatus TsmCorrectMonitorModel(const double* device, const double* xyz, int count, TsmMonitorModel* model);

// The additive part's matrix on the final scale (rows X, Y, Z; columns
// red, green, blue).
void TsmMonitorModelMatrix(const TsmMonitorModel& model, double* matrix);

// XYZ (white D50 on the 0..100 scale) of the linear channel values 0..1.
void TsmMonitorModelXYZ(const TsmMonitorModel& model, const double* linear, double* xyz);

// The linear channel values (within 0..1) whose colour is closest to xyz:
// the additive inverse refined by Newton steps.
void TsmInvertMonitorModelXYZ(const TsmMonitorModel& model, const double* xyz, double* linear);
