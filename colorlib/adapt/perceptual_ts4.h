#pragma once
// The perceptual renderings of the TS4 generation: the medium's range
// compressed onto the D50 white and a target black along logarithmic
// curves, in a paper-grey form (each channel on its own) and a
// neutral-grey form (neutral axis onto D50, chroma blended).
#include "colorlib/adapt/gamut_transformation.h"

class paperGreyPerceptualTS4Trans : public relativeColorimetricTrans {
 public:
  paperGreyPerceptualTS4Trans();
  // Rescaling of the result onto the target black.
  QsaStatus SetOption(int flag) override;
  void Transform(const QsaColorRec& in, QsaColorRec* out) override;
  void Prepare() override;
  // Keeps the logarithmic lightness instead of the open-shadow curve.
  virtual QsaStatus SetOption2(int flag);

 protected:
  void Rescale(QsaColorRec* colour) const;

  bool rescale_;
  bool keepLogLightness_;
  QsaColorRec targetBlack_, transformedBlack_;
  double rescaleSlope_[3], rescaleOffset_[3];
};

class neutralGreyPerceptualTS4Trans : public paperGreyPerceptualTS4Trans {
 public:
  neutralGreyPerceptualTS4Trans();
  void Transform(const QsaColorRec& in, QsaColorRec* out) override;
  void Prepare() override;

 private:
  paperGreyPerceptualTS4Trans inner_;
};
