/*
 * Maps a colour in two stages: a correction in JMh, made only when the colour survives the round
 * trip through that space, and then the inherited ChromaPlus mapping. The hue functions read their
 * shifts and weights from small tables over 0 to 360 degrees. The result goes back to the caller's
 * colour space.
 */
#include <cmath>

#include "colorlib/numeric/numeric_kernel.h"
#include "engine/gamut/ciecam_mapping.h"

namespace {

constexpr double kShiftHues[] = {0, 40, 60, 80, 265, 295, 330, 360};
constexpr double kShifts[] = {0, 0, -20, 0, 0, -45, 0, 0};
constexpr double kHues10[] = {0, 40, 70, 100, 135, 165, 180, 295, 330, 360};
constexpr double kFactor1[] = {0, 0, 1, 1, 1, 1, 0, 0, 0, 0};
constexpr double kFactor2[] = {0, 0, 1, 1, 1, 0.7, 0.3, 0, 0, 0};

// N is deduced from both arrays, so a hue table and a value table of different lengths do not
// compile.
template <size_t N>
double Table(const double (&hues)[N], const double (&values)[N], double h) {
  return QsaTableInterpolateLinear(static_cast<int32_t>(N), hues, values, h);
}

double LabDistance(const QsaColorRec& a, const QsaColorRec& b) {
  return std::sqrt((a.value[0] - b.value[0]) * (a.value[0] - b.value[0]) +
                   (a.value[1] - b.value[1]) * (a.value[1] - b.value[1]) +
                   (a.value[2] - b.value[2]) * (a.value[2] - b.value[2]));
}

}  // namespace

// The shift fades out as b reaches 1: hue 60 becomes 40 at b = 0, 50 at b = 0.5 and stays 60 at b
// = 1.
double TChromaPlusGamutMapping2::HueCorrection(double h, double b) { return h + Table(kShiftHues, kShifts, h) * (1 - b); }
double TChromaPlusGamutMapping2::HueFactor1(double h) { return Table(kHues10, kFactor1, h); }
double TChromaPlusGamutMapping2::HueFactor2(double h) { return Table(kHues10, kFactor2, h); }

QsaStatus TChromaPlusGamutMapping2::Prepare() {
  // The mode has to be set before the base class prepares.
  SetMode(0);
  return TCIECAMGamutMapping::Prepare();
}

// Corrects the colour in 'JMh2' where the appearance model holds it
// faithfully, then maps it with the ChromaPlus body.
QsaStatus TChromaPlusGamutMapping2::MapColor(const QsaColorRec& in, QsaColorRec* out, QsaColorRec* inputCopy) {
  if (!out) return kQsaBadArgument;
  QsaColorRec L, P, back, corrected;
  QsaStatus status = in.ConvertInto(kQsaSigLab, &L);
  if (status != kQsaOk) return status;
  // fmax and fmin prefer a number to a NaN, so a NaN lightness becomes 0 and does not spread.
  L.value[0] = std::fmin(std::fmax(L.value[0], 0.0), 100.0);
  for (int c = 1; c < 3; ++c) L.value[c] = std::fmin(std::fmax(L.value[c], -128.0), 128.0);
  // The clamped colour is the fallback. It is replaced only if the whole chain succeeds; back
  // first holds the round trip and then the corrected colour, so the order of the tests matters.
  QsaColorRec C = L;
  if (L.ConvertInto(kQsaSigJMh, &P) == kQsaOk && P.ConvertInto(kQsaSigLab, &back) == kQsaOk &&
      LabDistance(L, back) < 0.1 && CorrectHueAndLightness(P, &corrected) &&
      corrected.ConvertInto(kQsaSigLab, &back) == kQsaOk)
    C = back;
  status = TChromaPlusGamutMapping::MapColor(C, out, inputCopy);
  if (status != kQsaOk) return status;
  out->ConvertTo(in.space);
  if (inputCopy) inputCopy->ConvertTo(in.space);
  return kQsaOk;
}
