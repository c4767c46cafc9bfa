// The LCh pre-correction of output-table colours: dark chroma reduction,
// the yellow cap, the black lift of the ChromaPlus mapping, the lightness
// windows per hue and the hue rotation.
#include <algorithm>
#include <cmath>

#include "colorlib/numeric/numeric_kernel.h"
#include "engine/gamut/gamut_mapping.h"
#include "engine/numerics/curve_utilities.h"
#include "engine/printer/printer_model_evaluation.h"

namespace {

// One sample per lightness unit, both ends included, so a rounded L from 0 to 100 is directly the
// index into a sampled curve.
constexpr int kCurveSamples = 101;

// Hue rotation (table A).
constexpr double kRotationHuesCmyk[11] = {0, 34, 44, 56, 74, 87, 133, 196, 280, 303, 360};
constexpr double kRotationHues[11] = {0, 34, 40, 60, 74, 87, 133, 196, 280, 310, 360};
// Degrees added to the hue. This row is read with either hue axis, so the -3 sits at 44 for
// four-channel targets and at 40 for the others.
constexpr double kRotationChromaPlus[11] = {0, 0, -3, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr double kRotationCmyk[11] = {0, 0, -4.2, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr double kRotation[11] = {0, 0, -3, 0, 0, 0, 0, 0, -2, 0, 0};

// Lightness windows (table B with the window centres W).  The CMYK hue
// axis holds 196 twice: the step in lightness shift happens there.
constexpr double kWindowHuesCmyk[10] = {0, 30, 44, 56, 100, 133, 196, 196, 280, 360};
// Must stay ascending and parallel to the shift and centre rows. Hue 64 lies halfway between 53
// and 75, so its shift is halfway between -3 and 0, that is -1.5.
constexpr double kWindowHues[10] = {0, 30, 53, 75, 100, 133, 196, 280, 310, 360};
constexpr double kWindowShiftCmyk[10] = {0, -6, -6, -3, 0, 0, 0, -4, -3, 0};
constexpr double kWindowShift[10] = {0, -6, -3, 0, 0, 0, 0, -4, -3, 0};
constexpr double kWindowCentresCmyk[10] = {58, 50, 36, 55, 87, 90, 60, 30, 30, 58};
constexpr double kWindowCentres[10] = {58, 50, 47, 60, 87, 90, 60, 30, 30, 58};

// Dark chroma weight (table D).
constexpr double kDarkHues[10] = {0, 40, 70, 100, 135, 165, 180, 295, 330, 360};
// Full weight up to hue 165, fading to nothing at 180 and returning between 330 and 360; hue 345
// gets 0.5. The equal end values keep the weight continuous across 360.
constexpr double kDarkWeights[10] = {1, 1, 1, 1, 1, 1, 0, 0, 0, 1};

// Hue and chroma are taken before any correction, so every later step picks its table position
// from the original colour and not from an already shifted one.
struct Frame {
  bool cmyk;          // four-channel target
  bool chromaPlus;    // a mapping of version 4.0
  double hue, chroma; // of the input colour
  QsaPrinterSetSwitches sw;
};

int SampleIndex(double L) { return std::clamp(static_cast<int>(L + 0.5), 0, kCurveSamples - 1); }

// The scale factor rises linearly from k at L 0 to 1 at Lmax, so there is no jump where the
// reduction ends. For a four-channel ChromaPlus target at L 10 it is 0.3 + 0.7 * 10 / 25 = 0.58.
// The reference colour's lightness matters for ChromaPlus only.
void ReduceDarkChroma(const Frame& f, double* lab) {
  const double k = f.cmyk ? 0.3 : 0.25;
  const double Lmax = f.chromaPlus ? (f.cmyk ? 25 : 30) : 7.5;
  if (!((f.sw.referenceColor.value[0] < 7.5 || !f.chromaPlus) && lab[0] < Lmax)) return;
  const double m = QsaTableInterpolateLinear(10, kDarkHues, kDarkWeights, f.hue);
  if (m <= 0) return;
  const double factor = k + (1 - k) * lab[0] / Lmax;
  lab[1] += m * (factor * lab[1] - lab[1]);
  lab[2] += m * (factor * lab[2] - lab[2]);
  // Marks only colours whose hue has a weight above zero; the conversions that follow carry the
  // mark along.
  lab[9] = kQsaNodeDark;
}

void CapYellow(double* lab) {
  if (lab[2] <= 128) return;
  // Scaling a by the same ratio keeps the hue angle: a 40, b 160 becomes 32, 128. It has to happen
  // before b is overwritten.
  lab[1] *= 128 / lab[2];
  lab[2] = 128;
}

QsaStatus LiftBlack(const Frame& f, double* lab) {
  const double xs[5] = {0, 0.25, 0.5, 0.75, 1};
  const double ys[5] = {f.cmyk ? 0.0 : 0.017, 0.25, 0.5, 0.75, 1};
  double curve[kCurveSamples];
  QsaStatus status = QsaSampleCurveThroughPoints(5, xs, ys, curve, kCurveSamples, 100, 0, false);
  if (status != kQsaOk) return status;
  const double lifted = curve[SampleIndex(lab[0])];
  const double Cn = f.sw.blackLiftChroma;
  // The lift is full for neutrals and fades to zero at Cn; with exponent 1, half of Cn gives 0.5.
  // A Cn of zero or less turns it off and avoids the division.
  const double e = f.chroma <= Cn && Cn > 0 ? 1 - std::pow(f.chroma / Cn, f.sw.blackLiftExponent) : 0;
  lab[0] = std::clamp(lab[0] + e * (lifted - lab[0]), 0.0, 100.0);
  return kQsaOk;
}

// Weight of the lightness windows at the colour's lightness and hue.
QsaStatus WindowWeight(const Frame& f, double L, double* weight) {
  const double x1 = f.cmyk ? 0.10 : 0.07, x2 = f.cmyk ? 0.10 : 0.20;
  const double* centres = f.cmyk ? kWindowCentresCmyk : kWindowCentres;
  double samples[10];
  for (int i = 0; i < 10; ++i) {
    const double top = centres[i] / 100;
    // Each window is a peak of 1 at its centre, back to 0 at x1 below and x2 above. For centre 90
    // and x2 0.20 the upper foot is held at 1, where it meets the end point.
    const double xs[5] = {0, x1, top, std::min(top + x2, 1.0), 1};
    const double ys[5] = {0, 0, 1, 0, 0};
    double curve[kCurveSamples];
    QsaStatus status = QsaSampleCurveThroughPoints(5, xs, ys, curve, kCurveSamples, 1, 0, false);
    if (status != kQsaOk) return status;
    // All ten windows are read at the same L, so the hue interpolation blends finished weights,
    // not centres.
    samples[i] = curve[SampleIndex(L)];
  }
  *weight = QsaTableInterpolateLinear(10, f.cmyk ? kWindowHuesCmyk : kWindowHues, samples, f.hue);
  return kQsaOk;
}

double WindowChromaRamp(const Frame& f, bool threeChannels) {
  // Reaches full strength at chroma 17 instead of 50. The caller passes threeChannels for every
  // target that is not four-channel.
  if (threeChannels && f.sw.narrowChromaRamp) return std::clamp((f.chroma - 8) / 9, 0.0, 1.0);
  if (f.chroma < 5) return 0;
  if (f.chroma > 50) return 1;
  return std::pow((f.chroma - 5) / 45, 0.8);
}

// Converts ten values and keeps the node marker in the tenth.
QsaStatus ConvertKeepingMarker(icColorSpaceSignature from, const double* values, icColorSpaceSignature to,
                               QsaColorRec* out) {
  // Read before the conversion and put back afterwards, whatever the conversion writes there; this
  // happens on failure too.
  const double marker = values[9];
  QsaStatus status = QsaColorConvert(from, values, to, out);
  out->value[9] = marker;
  out->space = to;
  return status;
}

}  // namespace

double QsaRotateCorrectedHue(double hue, double inputHue, double chroma, bool cmyk, bool chromaPlus) {
  double s = 1;
  if (chromaPlus) {
    const double Cl = cmyk ? 40 : 50;
    s = chroma < Cl ? 0 : chroma > 85 ? 1 : (chroma - Cl) / (85 - Cl);
  }
  const double* table = chromaPlus ? kRotationChromaPlus : cmyk ? kRotationCmyk : kRotation;
  // The table is read at inputHue while the offset goes onto hue, which may already have been
  // changed by earlier steps. For ChromaPlus on four channels, chroma 62.5 gives s = 0.5, so an
  // input hue of 44 turns by -1.5.
  hue += QsaTableInterpolateLinear(11, cmyk ? kRotationHuesCmyk : kRotationHues, table, inputHue) * s;
  // Offsets are at most 4.2 degrees, so a single turn brings an in-range hue back.
  if (hue < 0) hue += 360;
  if (hue > 360) hue -= 360;
  return hue;
}

QsaStatus QsaPrecorrectTargetColor(QsaColorRec* colour, const QsaPrinterModel* model, double* hueOut,
                                   double* chromaOut, QsaColorRec* lchOut, bool* applied) {
  *applied = false;
  const icColorSpaceSignature space = colour->space;
  QsaColorRec lch;
  QsaStatus status = ConvertKeepingMarker(space, colour->value, kQsaSigLCh, &lch);
  Frame f;
  f.cmyk = QsaColorSpaceChannels(QsaMeasDataGetColorSpace(model->target)) == 4;
  f.chromaPlus = model->gamutMapping && model->gamutMapping->GetMethodVersion() == 4.0;
  f.hue = lch.value[2];
  f.chroma = std::hypot(colour->value[1], colour->value[2]);
  f.sw = QsaGetPrinterSetSwitches(model->sourceInfo);
  *hueOut = f.hue;
  *chromaOut = f.chroma;
  *lchOut = lch;
  // The hue, chroma and LCh outputs are already filled here, so a caller gets them even when the
  // correction is off; applied then stays false.
  if (!f.sw.correctionEnabled || status != kQsaOk) return status;
  // From here colour is edited in place, so a later error return leaves the earlier edits in it
  // with applied still false.
  ReduceDarkChroma(f, colour->value);
  CapYellow(colour->value);
  if (f.chromaPlus && (status = LiftBlack(f, colour->value)) != kQsaOk) return status;
  // The steps above changed lightness and chroma, so LCh is derived again before the lightness
  // shift and the hue rotation.
  if ((status = ConvertKeepingMarker(space, colour->value, kQsaSigLCh, &lch)) != kQsaOk) return status;
  // The windows and the black lift exclude each other: ChromaPlus takes the lift, other mappings
  // the windows.
  if (f.sw.hueWindowsEnabled && !f.chromaPlus) {
    double weight = 0;
    if ((status = WindowWeight(f, lch.value[0], &weight)) != kQsaOk) return status;
    const double* shifts = f.cmyk ? kWindowShiftCmyk : kWindowShift;
    const double shift = QsaTableInterpolateLinear(10, f.cmyk ? kWindowHuesCmyk : kWindowHues, shifts, f.hue);
    // The table shifts are zero or negative, so a positive weight can only darken. A shift of -6
    // with weight 0.5 and a full ramp lowers L by 3.
    lch.value[0] += shift * weight * WindowChromaRamp(f, !f.cmyk);
  }
  lch.value[2] = QsaRotateCorrectedHue(lch.value[2], f.hue, f.chroma, f.cmyk, f.chromaPlus);
  *lchOut = lch;
  QsaColorRec back;
  if ((status = ConvertKeepingMarker(kQsaSigLCh, lch.value, space, &back)) != kQsaOk) return status;
  // Only the three colour values are written back, so a dark mark set earlier stays in the tenth.
  // The LCh output keeps the values from before this clamping.
  colour->value[0] = std::clamp(back.value[0], 0.0, 100.0);
  colour->value[1] = std::clamp(back.value[1], -128.0, 128.0);
  colour->value[2] = std::clamp(back.value[2], -128.0, 128.0);
  *applied = true;
  return kQsaOk;
}
