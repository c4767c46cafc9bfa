#pragma once
// Gamut transformations carry a colour from one medium to another at the
// level of the profile connection space: onto the D50 white and a target
// black (relative colorimetric, black-and-white scaling, between the ICC
// version 2 and 4 perceptual reference media) or along the perceptual
// renderings.  Colours travel as QsaColorRec in any space; every
// transformation returns its result in the space of its input.
#include "colorlib/spaces/color_convert.h"

// The version 4 perceptual reference black: 0.0034731 times the D50 white.
inline constexpr double QsaICCv4Black[3] = {0.334876302, 0.34731, 0.286496019};
inline constexpr double QsaICCv4BlackLightness = 3.1373;

// Factory types.
enum : int {
  kQsaGamutIdentity = 0,
  kQsaGamutWhiteScaling = 1,
  kQsaGamutRelative = 2,
  kQsaGamutPaperGreyTS4Log = 4,
  kQsaGamutNeutralGreyTS4Log = 5,
  kQsaGamutPaperGreyTS4 = 6,
  kQsaGamutNeutralGreyTS4 = 7,
  kQsaGamutBlackPointScaling = 9,
  kQsaGamutNeutralGreyTS5 = 11,
  kQsaGamutICCv2ToICCv4 = 14,
  kQsaGamutPaperGreyTS5 = 15,
  kQsaGamutPaperGreyTS5MediaBlack = 16,
  kQsaGamutNeutralGreyTS5MediaBlack = 19,
};

// A colour record from three XYZ values.
QsaColorRec QsaXYZColor(const double* xyz);

// The identity transformation and the base of all others.
class gamutTransformation {
 public:
  gamutTransformation();
  virtual ~gamutTransformation();

  // The medium's white and black; clear prepared.  The status of the
  // conversion to XYZ.
  virtual QsaStatus SetWhitePoint(const QsaColorRec& colour);
  virtual QsaStatus SetBlackPoint(const QsaColorRec& colour);
  // 20003: this class has no option.
  virtual QsaStatus SetOption(int flag);
  // Whether the last Transform left the valid range.
  virtual bool IsOutOfRange() const;
  virtual bool ReportsOutOfRange() const;
  // out may be in.  A conversion that fails leaves out as it left it.
  virtual void Transform(const QsaColorRec& in, QsaColorRec* out);
  virtual void Prepare();
  // Results relative to the version 4 reference black; clears prepared.
  void SetICCv4(bool iccV4);

  // A new transformation of the type (null for an unknown type or without
  // memory); the caller owns and deletes it.
  static gamutTransformation* Create(int type, const QsaColorRec* black, const QsaColorRec* white, bool iccV4);

 protected:
  void PrepareIfNeeded();

  bool prepared_;
  bool iccV4_;  // results relative to the version 4 reference black
  bool outOfRange_;
  icColorSpaceSignature workingSpace_;
  QsaColorRec whiteLab_, whiteXYZ_;
  QsaColorRec blackLab_, blackXYZ_;
  double scaledBlack_[3];  // the black in XYZ times scale
  double scale_[3];        // D50 white / medium white, per channel
};

// Relative colorimetric: the medium white onto the D50 white.
class relativeColorimetricTrans : public gamutTransformation {
 public:
  void Transform(const QsaColorRec& in, QsaColorRec* out) override;

 protected:
  // XYZ of the input scaled by the white ratio; the conversion's status.
  QsaStatus ScaledXYZ(const QsaColorRec& in, double* xyz) const;
};

// Builds the black and white points and the transformation from values
// in the given space (each ten values, or null).
gamutTransformation* QsaCreateGamutTransformation(int type, icColorSpaceSignature space, const double* black,
                                                  const double* white, bool iccV4);
