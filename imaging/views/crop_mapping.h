#pragma once
// The straightening of a chart marked by four corners on a scan: a
// projective map from the unit square onto the corner quadrilateral, a
// colour document that reads the scan through it as an upright grid, and
// the patch averaging of a chart from the marked quadrilateral.
#include <cstdint>

#include "colorlib/measure/meas_data.h"
#include "imaging/formats/color_document.h"

// Maps the unit square onto the corners P0 (bottom-left, at (0, 0)), P1
// (bottom-right), P2 (top-right) and P3 (top-left); the owner sets the
// corners, Compute derives the homogeneous points H0..H3.
class CropMapping {
 public:
  virtual ~CropMapping() = default;
  // (u, v) in the unit square to the point of the quadrilateral.
  virtual void Apply(double* u, double* v) const;
  // The status of inverting the matrix of P0, P1, P2 (kQsaSingularMatrix
  // when the three are collinear).
  virtual QsaStatus Compute();

  double h[4][3] = {};
  double p[4][2] = {};
};

// An upright width x height grid over an image document, sampled through
// the corner map.  Neither the image nor the mapping is owned.
class TMappedColorObject : public THandleColor {
 public:
  // corners: column and row of P0, then of P1, P2 and P3, in image pixels.
  TMappedColorObject(THandleColor* image, const int32_t* corners, CropMapping* mapping, int32_t width,
                     int32_t height);

  icColorSpaceSignature GetColorSpace() override { return image_ ? image_->GetColorSpace() : 0; }
  int32_t GetWidth() override { return width_; }
  int32_t GetHeight() override { return height_; }
  QsaStatus GetColor(int32_t index, double* values) override;
  // Puts the corners into unit coordinates of the image and computes the map.
  virtual QsaStatus SetupMapping();
  // Grid column x and row y (row 0 at the top, near P3 and P2) to the
  // image column and row.
  virtual void MapPosition(int32_t* x, int32_t* y);

 private:
  THandleColor* image_;
  int32_t corners_[8];
  CropMapping* mapping_;
  int32_t width_, height_;
};

// Every patch of the set's chart averaged from the quadrilateral the
// corners mark on the image (straightened into 500 x 500 samples); the
// set takes the image's colour space.  kQsaBadArgument without image,
// set or corners; the status of the corner map when it cannot be made.
QsaStatus QsaAverageCroppedChart(THandleColor* image, QsaMeasData* set, const int32_t* corners);
