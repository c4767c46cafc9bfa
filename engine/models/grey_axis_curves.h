#pragma once
// The grey-axis method of the RGB channel curves: for a ramp of neutral
// greys, the device values that the measured chart needs (found by the
// printer model's inversion), read back as grey per device value.  With
// its model, a fitted matrix-and-gamma model carries the bulk of the
// device's response and the inversion only its remainder.
#include "colorlib/measure/meas_data.h"

// The matrix-and-gamma model of the method: device RGB (0..255) of a
// colour = 255 (inverse x XYZ / D50), each positive channel raised to
// 1 / gamma.  A zero record predicts black.
struct QsaGreyAxisModel {
  double inverse[9];
  double gammas[3];
};

// The model's device RGB of a colour of the given space.  The status of
// the conversion into XYZ.
QsaStatus QsaPredictDeviceRGB(const QsaGreyAxisModel* model, icColorSpaceSignature space, const double* colour,
                              double* out);

// Writes n values per curve at the given positions (ascending on 0..1):
// the grey (0..1 of D50) whose device value in that channel is the
// position.  withModel fits the model first (and hands it out through
// model when given); extrapolate replaces the part above the device value
// of white by a quadratic tail instead of normalising the curve.  20003
// for a null set or curve, the statuses of the model fit, the matrix
// inversion, the inversion and the clean-up otherwise.
QsaStatus QsaFitGreyAxisCurves(QsaMeasData* deviceSet, QsaMeasData* cieSet, int n, const double* positions,
                               double* red, double* green, double* blue, bool withModel, bool extrapolate,
                               QsaGreyAxisModel* model = nullptr);
