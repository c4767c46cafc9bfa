#pragma once
// The perceptual renderings of the TS5 generation: black and white of the
// medium onto the version 4 reference black and D50, lightness bent by a
// knee curve, in a paper-grey and a neutral-grey (CIECAM02 chroma) form.
#include "colorlib/adapt/black_white_trans.h"

class paperGreyPerceptualTS5Trans : public relativeColorimetricTrans {
 public:
  paperGreyPerceptualTS5Trans();
  // Use the medium's black as measured (else made neutral).
  QsaStatus SetOption(int flag) override;
  bool ReportsOutOfRange() const override;
  void Transform(const QsaColorRec& in, QsaColorRec* out) override;
  void Prepare() override;

 protected:
  // The lightness of the input mapped onto 3.1373..100.
  double MappedLightness(double lightness) const;

  bool useMediaBlack_;
  QsaColorRec blackCopy_;
  blackWhiteTrans blackWhite_;
  ICCv4ToICCv2Trans toICCv2_;
};

class neutralGreyPerceptualTS5Trans : public paperGreyPerceptualTS5Trans {
 public:
  void Transform(const QsaColorRec& in, QsaColorRec* out) override;
};
