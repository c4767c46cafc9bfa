/*
 * Holds the base of the gamut transformations, the relative colorimetric one and the factory for
 * all types. Setters store the medium's points and clear prepared_; the next Transform calls
 * PrepareIfNeeded, which runs the virtual Prepare to derive the scale factors, so setters may come
 * in any order before it. Create picks the class by type and either hands it the caller's points
 * or, for the two scaling types, points it works out itself. QsaCreateGamutTransformation wraps
 * raw values as colours for Create.
 */
#include "colorlib/adapt/gamut_transformation.h"

#include <new>

#include "colorlib/adapt/black_white_trans.h"
#include "colorlib/adapt/perceptual_ts4.h"
#include "colorlib/adapt/perceptual_ts5.h"
#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/tristimulus.h"

QsaColorRec QsaXYZColor(const double* xyz) {
  QsaColorRec colour{{xyz[0], xyz[1], xyz[2]}, kQsaSigXYZ};
  return colour;
}

// The defaults describe a D50 medium with a zero black, so a transformation works without any
// point being set.
gamutTransformation::gamutTransformation()
    : prepared_(false),
      iccV4_(false),
      outOfRange_(false),
      workingSpace_(kQsaSigXYZ),
      whiteLab_{{100, 0, 0}, kQsaSigLab},
      whiteXYZ_(QsaXYZColor(QsaD50White)),
      blackLab_{{}, kQsaSigLab},
      blackXYZ_{{}, kQsaSigXYZ},
      scaledBlack_{},
      scale_{1, 1, 1} {}

gamutTransformation::~gamutTransformation() = default;

QsaStatus gamutTransformation::SetWhitePoint(const QsaColorRec& colour) {
  colour.ConvertInto(kQsaSigLab, &whiteLab_);
  // Cleared even if a conversion fails, so the next Transform derives its factors again from
  // whatever is now stored.
  prepared_ = false;
  return colour.ConvertInto(kQsaSigXYZ, &whiteXYZ_);
}

QsaStatus gamutTransformation::SetBlackPoint(const QsaColorRec& colour) {
  colour.ConvertInto(kQsaSigLab, &blackLab_);
  prepared_ = false;
  return colour.ConvertInto(kQsaSigXYZ, &blackXYZ_);
}

QsaStatus gamutTransformation::SetOption(int) { return kQsaBadArgument; }

bool gamutTransformation::IsOutOfRange() const { return outOfRange_; }

bool gamutTransformation::ReportsOutOfRange() const { return false; }

void gamutTransformation::Transform(const QsaColorRec& in, QsaColorRec* out) {
  PrepareIfNeeded();
  *out = in;
}

void gamutTransformation::Prepare() {
  // A derived Prepare that calls this one gets the flag set too; without it every Transform would
  // prepare again.
  prepared_ = true;
  outOfRange_ = false;
  for (int c = 0; c < 3; ++c) {
    // No component of the medium white may be 0. With a white Y of 80 the scale is 100 / 80 =
    // 1.25, and a black Y of 4 becomes 5.
    scale_[c] = QsaD50White[c] / whiteXYZ_.value[c];
    scaledBlack_[c] = blackXYZ_.value[c] * scale_[c];
  }
}

void gamutTransformation::SetICCv4(bool iccV4) {
  iccV4_ = iccV4;
  prepared_ = false;
}

void gamutTransformation::PrepareIfNeeded() {
  if (!prepared_) Prepare();
}

// Does not prepare, so the caller must have run PrepareIfNeeded for scale_ to be current. The
// values are written even when the conversion fails, so check the status before using them.
QsaStatus relativeColorimetricTrans::ScaledXYZ(const QsaColorRec& in, double* xyz) const {
  QsaColorRec colour;
  const QsaStatus status = in.ConvertInto(kQsaSigXYZ, &colour);
  for (int c = 0; c < 3; ++c) xyz[c] = colour.value[c] * scale_[c];
  return status;
}

void relativeColorimetricTrans::Transform(const QsaColorRec& in, QsaColorRec* out) {
  PrepareIfNeeded();
  const icColorSpaceSignature space = in.space;
  *out = in;
  if (out->ConvertTo(kQsaSigXYZ) != kQsaOk) return;
  for (int c = 0; c < 3; ++c) out->value[c] *= scale_[c];
  out->ConvertTo(space);
}

// The two scaling types return from inside the switch because the common ending would overwrite
// their computed points with the caller's; iccV4 is not passed to them. The other types reach that
// ending, where a null black or white leaves the constructor's default.
gamutTransformation* gamutTransformation::Create(int type, const QsaColorRec* black, const QsaColorRec* white,
                                                 bool iccV4) {
  gamutTransformation* result = nullptr;
  switch (type) {
    case kQsaGamutIdentity:
      result = new (std::nothrow) gamutTransformation;
      break;
    case kQsaGamutWhiteScaling: {
      auto* scaling = new (std::nothrow) blackWhiteTrans;
      if (!scaling) return nullptr;
      QsaColorRec whiteXYZ = QsaXYZColor(QsaD50White);
      if (white) white->ConvertInto(kQsaSigXYZ, &whiteXYZ);
      QsaColorRec target = whiteXYZ;
      // The divisor comes from whiteXYZ, not target, since target's Y changes during the loop. One
      // factor for all channels keeps the white's chromaticity: a Y of 80 gives 1.25 throughout. Y
      // must not be 0.
      for (int c = 0; c < 3; ++c) target.value[c] *= 100 / whiteXYZ.value[1];
      const double zero[3] = {};
      scaling->SetBlackPoint(QsaXYZColor(zero));
      scaling->SetWhitePoint(whiteXYZ);
      scaling->SetDestination(QsaXYZColor(zero), target);
      return scaling;
    }
    case kQsaGamutRelative:
      result = new (std::nothrow) relativeColorimetricTrans;
      break;
    case kQsaGamutPaperGreyTS4Log:
    case kQsaGamutNeutralGreyTS4Log:
    case kQsaGamutPaperGreyTS4:
    case kQsaGamutNeutralGreyTS4: {
      paperGreyPerceptualTS4Trans* ts4 = nullptr;
      if (type == kQsaGamutPaperGreyTS4Log || type == kQsaGamutPaperGreyTS4)
        ts4 = new (std::nothrow) paperGreyPerceptualTS4Trans;
      else
        ts4 = new (std::nothrow) neutralGreyPerceptualTS4Trans;
      // Relies on the numeric order of the types: 4 and 5 get the option, 6 and 7 do not.
      // Renumbering them would break this test.
      if (ts4 && type <= kQsaGamutNeutralGreyTS4Log) ts4->SetOption2(1);
      result = ts4;
      break;
    }
    case kQsaGamutBlackPointScaling: {
      auto* scaling = new (std::nothrow) blackWhiteTrans;
      if (!scaling) return nullptr;
      QsaColorRec blackXYZ{{}, kQsaSigXYZ};
      if (black) black->ConvertInto(kQsaSigXYZ, &blackXYZ);
      // Adding D50 to the black makes the source range equal to the destination range, so the
      // slope is 1 and the offset is minus the black: pure subtraction. With a black Y of 2, 50
      // becomes 48, and 1 becomes -1, which the clamp raises to 0. The caller's white is not used.
      QsaColorRec sourceWhite = blackXYZ;
      for (int c = 0; c < 3; ++c) sourceWhite.value[c] += QsaD50White[c];
      const double zero[3] = {};
      scaling->SetBlackPoint(blackXYZ);
      scaling->SetWhitePoint(sourceWhite);
      scaling->SetDestination(QsaXYZColor(zero), QsaXYZColor(QsaD50White));
      scaling->SetClampNegative(true);
      return scaling;
    }
    case kQsaGamutNeutralGreyTS5:
    case kQsaGamutNeutralGreyTS5MediaBlack:
      result = new (std::nothrow) neutralGreyPerceptualTS5Trans;
      // The comparison gives the flag: 1 for the MediaBlack type, 0 for the other.
      if (result) result->SetOption(type == kQsaGamutNeutralGreyTS5MediaBlack);
      break;
    // The points set at the end do not affect this type, as its Prepare replaces them with fixed
    // ones.
    case kQsaGamutICCv2ToICCv4:
      result = new (std::nothrow) ICCv2ToICCv4Trans;
      break;
    case kQsaGamutPaperGreyTS5:
    case kQsaGamutPaperGreyTS5MediaBlack:
      result = new (std::nothrow) paperGreyPerceptualTS5Trans;
      if (result) result->SetOption(type == kQsaGamutPaperGreyTS5MediaBlack);
      break;
    default:
      return nullptr;
  }
  if (!result) return nullptr;
  if (black) result->SetBlackPoint(*black);
  if (white) result->SetWhitePoint(*white);
  result->SetICCv4(iccV4);
  return result;
}

gamutTransformation* QsaCreateGamutTransformation(int type, icColorSpaceSignature space, const double* black,
                                                  const double* white, bool iccV4) {
  QsaColorRec blackColour{{}, space}, whiteColour{{}, space};
  // Copies kQsaColorValues entries whatever the channel count of the space, so the caller's array
  // must hold that many. A null pointer is passed on as null, not as a zero colour.
  if (black) QsaVectorCopy(kQsaColorValues, black, blackColour.value);
  if (white) QsaVectorCopy(kQsaColorValues, white, whiteColour.value);
  return gamutTransformation::Create(type, black ? &blackColour : nullptr, white ? &whiteColour : nullptr, iccV4);
}
