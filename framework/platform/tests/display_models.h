#pragma once
// Display models for tests: power-law tone curves on the model's 101
// levels and a given XYZ to linear RGB matrix.
#include <cmath>

#include "framework/platform/display_model.h"

inline DisplayModel MakeDisplayModel(const double gammas[3], const double xyzToRgb[3][3]) {
  DisplayModel model{};
  double* curves[3] = {model.red, model.green, model.blue};
  for (int i = 0; i < DisplayModel::kCurvePoints; ++i) {
    model.level[i] = i / 100.0;
    for (int c = 0; c < 3; ++c) curves[c][i] = std::pow(model.level[i], gammas[c]);
  }
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) model.xyzToRgb[r][c] = xyzToRgb[r][c];
  return model;
}
