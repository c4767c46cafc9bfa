#pragma once
// The calibration optimiser's model of a display: per-channel tone curves
// sampled at 101 drive levels and the matrices between linear RGB and XYZ.
// The wizard core builds and fits it (wizard/core/vx_display_model.h).
#include <cstdint>

struct DisplayModel {
  static constexpr int kCurvePoints = 101;

  double level[kCurvePoints];  // drive levels 0, 0.01, ..., 1
  double red[kCurvePoints];    // each level raised to the channel's gamma
  double green[kCurvePoints];
  double blue[kCurvePoints];
  // Columns: the primaries' XYZ / 100.
  double rgbToXyz[3][3];
  // Inverse of the matrix whose columns are the primaries' XYZ / 100.
  double xyzToRgb[3][3];

  // Linear RGB of the colour (a full primary gives 100 in its channel);
  // nothing is written for a null output.  Answers 0.
  int32_t XYZToRGB(const double xyz[3], double* rgb) const;
  // For each channel the drive level (0 to 255) whose tone-curve value is
  // the linear value: inverse interpolation inside the curve (its first
  // crossing), linear scaling below its first point; at or above the
  // curve's highest value the first level that gives it when the curve
  // reaches it before its last point (the panel clips there), else the
  // channel's effective gamma; negative values give 0.  Nothing for a null
  // output.
  void LinearToDevice(const double linear[3], double* device) const;

 private:
  double ChannelToLevel(const double* curve, double value) const;
};
