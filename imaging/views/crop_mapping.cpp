/*
 * Samples a quadrilateral of an image as if it were an upright grid. SetupMapping scales the
 * corners to unit coordinates and lets Compute derive the homogeneous points; only then can
 * GetColor turn a grid index into an image pixel through MapPosition and Apply. The averaging
 * function does these steps in that order.
 */
#include "imaging/views/crop_mapping.h"

#include "colorlib/numeric/numeric_kernel.h"
#include "imaging/views/chart_patches.h"

void CropMapping::Apply(double* u, double* v) const {
  // At a corner of the unit square one weight is 1 and the others are 0: (1, 0) gives H1 alone,
  // and the division below cancels its factor, leaving P1.
  const double weights[4] = {(1 - *u) * (1 - *v), *u * (1 - *v), *u * *v, (1 - *u) * *v};
  double sum[3] = {};
  for (int i = 0; i < 4; ++i)
    for (int c = 0; c < 3; ++c) sum[c] += weights[i] * h[i][c];
  *u = sum[0] / sum[2];
  *v = sum[1] / sum[2];
}

QsaStatus CropMapping::Compute() {
  // The columns are P0, P1 and P2, each with a 1 below. For a unit square P3 = P0 - P1 + P2, so
  // lambda is (1, -1, 1) and all scales become 1.
  const double m[9] = {p[0][0], p[1][0], p[2][0], p[0][1], p[1][1], p[2][1], 1, 1, 1};
  double inverse[9] = {}, lambda[3] = {p[3][0], p[3][1], 1};
  QsaStatus status = QsaMatrixInvert(3, m, inverse);
  QsaMatrixTimesVector(3, inverse, lambda, lambda);
  // P3 = l0 P0 + l1 P1 + l2 P2 in homogeneous terms; the sign of H1 makes
  // the bilinear term of Apply vanish, so the map is projective.
  const double scale[3] = {lambda[0], -lambda[1], lambda[2]};
  for (int i = 0; i < 3; ++i) {
    h[i][0] = scale[i] * p[i][0];
    h[i][1] = scale[i] * p[i][1];
    h[i][2] = scale[i];
  }
  h[3][0] = p[3][0];
  h[3][1] = p[3][1];
  h[3][2] = 1;
  // The points are filled in even when the inversion failed, so callers must check the status
  // before using Apply.
  return status;
}

TMappedColorObject::TMappedColorObject(THandleColor* image, const int32_t* corners, CropMapping* mapping,
                                       int32_t width, int32_t height)
    : image_(image), corners_{}, mapping_(mapping), width_(width), height_(height) {
  for (int i = 0; corners && i < 8; ++i) corners_[i] = corners[i];
}

QsaStatus TMappedColorObject::SetupMapping() {
  double iw = image_->GetWidth(), ih = image_->GetHeight();
  for (int i = 0; i < 4; ++i) {
    // Dividing by the size less one puts the last column at 1, so the image must be at least 2
    // pixels each way.
    mapping_->p[i][0] = corners_[2 * i] / (iw - 1);
    mapping_->p[i][1] = corners_[2 * i + 1] / (ih - 1);
  }
  return mapping_->Compute();
}

void TMappedColorObject::MapPosition(int32_t* x, int32_t* y) {
  // Grid rows run downwards but v runs up from the P0-P1 edge: of 500 rows, row 499 gives v = 0.
  double u = double(*x) / width_, v = double(height_ - 1 - *y) / height_;
  mapping_->Apply(&u, &v);
  *x = int32_t(image_->GetWidth() * u);
  *y = int32_t(image_->GetHeight() * v);
}

QsaStatus TMappedColorObject::GetColor(int32_t index, double* values) {
  if (!image_ || width_ <= 0) return kQsaBadArgument;
  // Indices run row by row: 1203 in a grid 500 wide is column 203 of row 2.
  int32_t x = index % width_, y = index / width_;
  MapPosition(&x, &y);
  return image_->GetColor(image_->GetWidth() * y + x, values);
}

QsaStatus QsaAverageCroppedChart(THandleColor* image, QsaMeasData* set, const int32_t* corners) {
  if (!image || !set || !corners || image->GetWidth() < 2 || image->GetHeight() < 2) return kQsaBadArgument;
  CropMapping mapping;
  TMappedColorObject mapped(image, corners, &mapping, 500, 500);
  QsaStatus status = mapped.SetupMapping();
  // Leaving here keeps the set's colour space untouched when no map can be made.
  if (status != kQsaOk) return status;
  QsaMeasDataSetColorSpace(set, image->GetColorSpace());
  return QsaAverageChartPatches(&mapped, set);
}
