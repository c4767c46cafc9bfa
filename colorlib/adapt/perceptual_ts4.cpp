/*
 * Compresses a medium's tonal range onto the D50 white and a target black with logarithmic curves,
 * either channel by channel in XYZ or on lightness with a blend of two chroma sources. The option
 * setters only clear prepared_, so the next Transform prepares again. Prepare runs Transform once
 * on the medium's black with rescaling off, and the result fixes the final correction: a line per
 * channel in the paper-grey class, a nested paper-grey transformation in the neutral-grey one.
 */
#include "colorlib/adapt/perceptual_ts4.h"

#include <algorithm>
#include <cmath>

#include "colorlib/adapt/perceptual_curves.h"
#include "colorlib/spaces/tristimulus.h"

paperGreyPerceptualTS4Trans::paperGreyPerceptualTS4Trans()
    : rescale_(true),
      keepLogLightness_(false),
      targetBlack_{{}, kQsaSigXYZ},
      transformedBlack_{{}, kQsaSigXYZ},
      rescaleSlope_{1, 1, 1},
      rescaleOffset_{} {
  iccV4_ = true;
}

QsaStatus paperGreyPerceptualTS4Trans::SetOption(int flag) {
  rescale_ = flag != 0;
  prepared_ = false;
  return kQsaOk;
}

QsaStatus paperGreyPerceptualTS4Trans::SetOption2(int flag) {
  keepLogLightness_ = flag != 0;
  prepared_ = false;
  return kQsaOk;
}

void paperGreyPerceptualTS4Trans::Prepare() {
  gamutTransformation::Prepare();
  const double zero[3] = {};
  targetBlack_ = QsaXYZColor(iccV4_ ? QsaICCv4Black : zero);
  // The black as this transformation renders it without the rescaling.
  const bool rescale = rescale_;
  // Transform is virtual, so for the neutral-grey class the call below measures that class's own
  // rendering. The flag must be off because neither the new slopes nor inner_ are set up yet.
  rescale_ = false;
  Transform(blackXYZ_, &transformedBlack_);
  rescale_ = rescale;
  // Rescaling carries the rendered black onto the target black and keeps
  // the white.
  for (int c = 0; c < 3; ++c) {
    const double rendered = transformedBlack_.value[c];
    // With a rendered black of 0, a target of 0.35 and a white of 100 the slope is 0.9965 and the
    // offset 0.35, so 100 stays 100.
    rescaleSlope_[c] = (QsaD50White[c] - targetBlack_.value[c]) / (QsaD50White[c] - rendered);
    rescaleOffset_[c] = targetBlack_.value[c] - rescaleSlope_[c] * rendered;
  }
}

void paperGreyPerceptualTS4Trans::Rescale(QsaColorRec* colour) const {
  const icColorSpaceSignature space = colour->space;
  if (colour->ConvertTo(kQsaSigXYZ) != kQsaOk) return;
  for (int c = 0; c < 3; ++c) colour->value[c] = rescaleSlope_[c] * colour->value[c] + rescaleOffset_[c];
  colour->ConvertTo(space);
}

void paperGreyPerceptualTS4Trans::Transform(const QsaColorRec& in, QsaColorRec* out) {
  PrepareIfNeeded();
  outOfRange_ = false;
  const icColorSpaceSignature space = in.space;
  double scaled[3];
  if (ScaledXYZ(in, scaled) != kQsaOk) {
    *out = in;
    return;
  }
  double rendered[3];
  for (int c = 0; c < 3; ++c)
    rendered[c] = QsaD50White[c] * QsaPerceptualCurveF(scaled[c] / QsaD50White[c], scaledBlack_[c] / QsaD50White[c], 1);
  // Tested before the clamp below, which would hide a negative value.
  if (rendered[1] < kQsaPerceptualOutOfRangeY) outOfRange_ = true;
  for (double& v : rendered) v = std::max(0.0, v);
  QsaColorRec result = QsaXYZColor(rendered);
  if (!keepLogLightness_) {
    const double y = 100 * QsaPerceptualCurveG(scaled[1] / 100, scaledBlack_[1] / 100, 1);
    if (y < kQsaPerceptualOutOfRangeY) outOfRange_ = true;
    // Only L is replaced; a and b stay those of the channel curves.
    result.ConvertTo(kQsaSigLab);
    result.value[0] = QsaLightnessFromY(y);
  }
  if (rescale_) Rescale(&result);
  result.ConvertTo(space);
  *out = result;
}

neutralGreyPerceptualTS4Trans::neutralGreyPerceptualTS4Trans() = default;

void neutralGreyPerceptualTS4Trans::Prepare() {
  paperGreyPerceptualTS4Trans::Prepare();
  if (!rescale_) return;
  // The nested transformation takes the rendered black as its medium black and so carries it onto
  // the target black. Its own preparation waits for its first Transform.
  inner_.SetBlackPoint(transformedBlack_);
  inner_.SetWhitePoint(QsaXYZColor(QsaD50White));
  inner_.SetOption(1);
  inner_.SetICCv4(iccV4_);
}

void neutralGreyPerceptualTS4Trans::Transform(const QsaColorRec& in, QsaColorRec* out) {
  PrepareIfNeeded();
  const icColorSpaceSignature space = in.space;
  QsaColorRec lab, xyz;
  double scaled[3], relative[3];
  if (in.ConvertInto(kQsaSigLab, &lab) != kQsaOk || in.ConvertInto(kQsaSigXYZ, &xyz) != kQsaOk ||
      ScaledXYZ(in, scaled) != kQsaOk || QsaColorConvertTristimulus(kQsaSigXYZ, scaled, kQsaSigLab, relative) != kQsaOk) {
    *out = in;
    return;
  }
  const double yIn = xyz.value[1] / 100;
  const double blackY = blackXYZ_.value[1] / 100;
  const double whiteY = whiteXYZ_.value[1] / 100;
  double d = 100 * QsaPerceptualCurveF(yIn, blackY, whiteY);
  // e is the share of the white-relative a and b: 1 at the white and near 0 in the shadows, where
  // the input's own values count. It comes from the logarithmic curve even when d is replaced
  // further down.
  const double e = std::clamp((d / 100) * (d / 100), 0.0, 1.0);
  const double k = QsaPerceptualChromaKeep(whiteLab_.value[0], blackLab_.value[0]);
  const double ai = lab.value[1], bi = lab.value[2];
  const double ar = relative[1], br = relative[2];
  const double chroma = (1 - e) * std::hypot(ai, bi) + e * std::hypot(ar, br);
  const double h = QsaPerceptualChromaWeight(chroma);
  if (!keepLogLightness_) d = 100 * QsaPerceptualCurveG(yIn, blackY, whiteY);
  // For h = 0.5, k = 1 and e = 0.25, m is 0.875 and the white-relative share 0.125. Strong colours
  // tend to the input's a and b times k, greys to a plain blend by e.
  const double m = h * k + (1 - e) * (1 - h);
  QsaColorRec result{{QsaLightnessFromY(d), m * ai + e * (1 - h) * ar, m * bi + e * (1 - h) * br}, kQsaSigLab};
  // Input and output can be the same record because Transform writes its output last.
  if (rescale_) inner_.Transform(result, &result);
  result.ConvertTo(space);
  *out = result;
}
