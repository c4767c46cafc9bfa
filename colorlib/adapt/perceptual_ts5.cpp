/*
 * Renders a medium's colours onto the version 4 reference black and the D50 white, taking chroma
 * and lightness by separate routes. blackWhite_ carries XYZ between the end points and supplies
 * chroma, while the knee map derives L from the input's own lightness. Transform sees to it that
 * Prepare has fixed the black and the end points first. The neutral-grey class reuses that
 * preparation but mixes the input's CIECAM02 chroma with the mapped one.
 */
#include "colorlib/adapt/perceptual_ts5.h"

#include <algorithm>
#include <cmath>

#include "colorlib/adapt/perceptual_curves.h"
#include "colorlib/spaces/tristimulus.h"

namespace {

// The limit for the mapped L lies slightly under 0, so rounding noise around 0 does not raise the
// flag.
constexpr double kOutOfRangeL = -0.001;

}  // namespace

paperGreyPerceptualTS5Trans::paperGreyPerceptualTS5Trans()
    : useMediaBlack_(true), blackCopy_{{}, kQsaSigXYZ} {
  iccV4_ = true;
}

QsaStatus paperGreyPerceptualTS5Trans::SetOption(int flag) {
  useMediaBlack_ = flag != 0;
  prepared_ = false;
  return kQsaOk;
}

bool paperGreyPerceptualTS5Trans::ReportsOutOfRange() const { return true; }

void paperGreyPerceptualTS5Trans::Prepare() {
  gamutTransformation::Prepare();
  blackCopy_ = blackXYZ_;
  if (!useMediaBlack_) {
    const double y = blackCopy_.value[1];
    // Gives the black the D50 chromaticity at its own Y: for Y = 5, X becomes 4.821 and Z 4.1245.
    blackCopy_.value[0] = QsaD50White[0] * y / 100;
    blackCopy_.value[2] = QsaD50White[2] * y / 100;
  }
  blackWhite_.SetBlackPoint(blackCopy_);
  blackWhite_.SetWhitePoint(whiteXYZ_);
  // The destination is the version 4 black even for version 2 output; both Transform methods take
  // that black out again at their end.
  blackWhite_.SetDestination(QsaXYZColor(QsaICCv4Black), QsaXYZColor(QsaD50White));
  blackWhite_.Prepare();
}

double paperGreyPerceptualTS5Trans::MappedLightness(double lightness) const {
  return QsaPerceptualLightnessMap(lightness, blackLab_.value[0], whiteLab_.value[0], QsaICCv4BlackLightness, 100,
                                   -1);
}

void paperGreyPerceptualTS5Trans::Transform(const QsaColorRec& in, QsaColorRec* out) {
  PrepareIfNeeded();
  outOfRange_ = false;
  const icColorSpaceSignature space = in.space;
  QsaColorRec lab, result;
  if (in.ConvertInto(kQsaSigLab, &lab) != kQsaOk || in.ConvertInto(kQsaSigXYZ, &result) != kQsaOk) {
    *out = in;
    return;
  }
  blackWhite_.Transform(result, &result);
  if (result.value[1] < kQsaPerceptualOutOfRangeY) outOfRange_ = true;
  for (int c = 0; c < 3; ++c) result.value[c] = std::max(0.0, result.value[c]);
  result.ConvertTo(kQsaSigLab);
  // L comes from the input's lightness, so the black and white step contributes only a and b.
  result.value[0] = MappedLightness(lab.value[0]);
  // Judged on the version 4 scale, before the conversion to version 2 shifts the lightness.
  if (result.value[0] < kOutOfRangeL) outOfRange_ = true;
  if (!iccV4_) toICCv2_.Transform(result, &result);
  result.ConvertTo(space);
  *out = result;
}

void neutralGreyPerceptualTS5Trans::Transform(const QsaColorRec& in, QsaColorRec* out) {
  PrepareIfNeeded();
  outOfRange_ = false;
  const icColorSpaceSignature space = in.space;
  QsaColorRec xyz, lab, jab;
  if (in.ConvertInto(kQsaSigXYZ, &xyz) != kQsaOk || in.ConvertInto(kQsaSigLab, &lab) != kQsaOk ||
      in.ConvertInto(kQsaSigJab, &jab) != kQsaOk) {
    *out = in;
    return;
  }
  QsaColorRec mapped, mappedLab, mappedJab;
  blackWhite_.Transform(xyz, &mapped);
  mapped.ConvertInto(kQsaSigLab, &mappedLab);
  mapped.ConvertInto(kQsaSigJab, &mappedJab);

  const double lightness = MappedLightness(lab.value[0]);
  const double base = (lightness - QsaICCv4BlackLightness) / (100 - QsaICCv4BlackLightness);
  double w = std::clamp(std::pow(base, 5), 0.0, 1.0);
  // With the measured black, w also rises towards the dark end, so a tinted black takes the mapped
  // chroma: base 0 gives 1, base 0.5 about 0.032 and base 1 again 1.
  if (useMediaBlack_) w = std::clamp(std::pow(1 - base, 10) + w, 0.0, 1.0);

  const double k = QsaPerceptualChromaKeep(whiteLab_.value[0], blackLab_.value[0]);
  const double chroma =
      (1 - w) * std::hypot(lab.value[1], lab.value[2]) + w * std::hypot(mappedLab.value[1], mappedLab.value[2]);
  const double h = QsaPerceptualChromaWeight(chroma);

  double y = QsaYFromLightness(lightness);
  // Stretches Y so that the version 4 black becomes 0 while 100 stays 100.
  if (!iccV4_) y = (y - QsaICCv4Black[1]) * 100 / (100 - QsaICCv4Black[1]);
  outOfRange_ = y < kQsaPerceptualOutOfRangeY;

  // Greys move from the input's chroma to the mapped one as w grows; strong colours keep the
  // input's chroma times k.
  const double t = h * k + (1 - w) * (1 - h);
  QsaColorRec result{{QsaNeutralLightnessJ(y), t * jab.value[1] + w * (1 - h) * mappedJab.value[1],
                      t * jab.value[2] + w * (1 - h) * mappedJab.value[2]},
                     kQsaSigJab};
  result.ConvertTo(kQsaSigLab);
  // L is set again from y, because a coloured Jab value need not convert back to the lightness
  // that J was derived from.
  result.value[0] = QsaLightnessFromY(y);
  result.ConvertTo(space);
  *out = result;
}
