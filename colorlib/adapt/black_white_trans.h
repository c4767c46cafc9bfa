#pragma once
// Linear black-and-white scaling between a source and a destination pair
// of points, and the fixed conversions between the ICC version 2 and 4
// perceptual reference media.
#include "colorlib/adapt/gamut_transformation.h"

class blackWhiteTrans : public gamutTransformation {
 public:
  blackWhiteTrans();
  // The points onto which the medium black and white are carried.
  void SetDestination(const QsaColorRec& black, const QsaColorRec& white);
  void SetClampNegative(bool clamp) { clampNegative_ = clamp; }

  void Transform(const QsaColorRec& in, QsaColorRec* out) override;
  void Prepare() override;

 protected:
  // Carries sourceBlack and the D50 white onto destinationBlack and D50
  // (all XYZ) and prepares.
  void PrepareBetweenBlacks(const double* sourceBlack, const double* destinationBlack);

  QsaColorRec destinationBlack_, destinationWhite_;
  double offset_[3];
  double slope_[3];
  bool clampNegative_;
};

// The version 4 reference black and the D50 white onto zero and D50.
class ICCv4ToICCv2Trans : public blackWhiteTrans {
 public:
  void Prepare() override;
};

// Zero and the D50 white onto the version 4 reference black and D50.
class ICCv2ToICCv4Trans : public blackWhiteTrans {
 public:
  void Prepare() override;
};
