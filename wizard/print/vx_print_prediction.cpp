#include "wizard/print/vx_print_prediction.h"

#include <algorithm>
#include <cmath>

#include "colorlib/spaces/tristimulus.h"

namespace {

// ISO 12647-2, printing condition 1 (coated paper, white backing): CIELAB
// (D50, 2 degrees) of the paper, the solids and the two- and three-colour
// overprints.  Index: bit 0 cyan, bit 1 magenta, bit 2 yellow.
constexpr double kColourPrimaries[8][3] = {
    {95, 0, -2},    // paper
    {55, -37, -50}, // cyan
    {48, 74, -3},   // magenta
    {24, 22, -46},  // cyan + magenta
    {89, -5, 93},   // yellow
    {50, -65, 27},  // cyan + yellow
    {47, 68, 48},   // magenta + yellow
    {23, 0, 0},     // cyan + magenta + yellow
};
constexpr double kBlackSolid[3] = {16, 0, 0};
// Tone value increase at 50 %: 14 % for the colours, 17 % for black.
constexpr double kToneIncrease[4] = {0.14, 0.14, 0.14, 0.17};

struct Primaries {
  double xyz[16][3];  // bit 3: black
  Primaries() {
    double paper[3], black[3];
    QsaLabToXYZ(kColourPrimaries[0], QsaD50White, paper);
    QsaLabToXYZ(kBlackSolid, QsaD50White, black);
    for (int j = 0; j < 8; ++j) {
      QsaLabToXYZ(kColourPrimaries[j], QsaD50White, xyz[j]);
      // Black over the others takes away what it takes from the paper.
      for (int k = 0; k < 3; ++k) xyz[j + 8][k] = xyz[j][k] * black[k] / paper[k];
    }
  }
};

const Primaries& ThePrimaries() {
  static const Primaries primaries;
  return primaries;
}

// The ink areas on paper (0..1), grown by the tone value increase.
void PrintedAreas(const double cmyk[4], double areas[4]) {
  for (int i = 0; i < 4; ++i) {
    const double a = std::clamp(cmyk[i] / 100.0, 0.0, 1.0);
    areas[i] = std::clamp(a + 4 * kToneIncrease[i] * a * (1 - a), 0.0, 1.0);
  }
}

void PrintedLab(const double cmyk[4], double lab[3]) {
  double areas[4], xyz[3] = {0, 0, 0};
  PrintedAreas(cmyk, areas);
  const Primaries& p = ThePrimaries();
  for (int j = 0; j < 16; ++j) {
    double w = 1;
    for (int i = 0; i < 4; ++i) w *= (j >> i & 1) ? areas[i] : 1 - areas[i];
    for (int k = 0; k < 3; ++k) xyz[k] += w * p.xyz[j][k];
  }
  QsaXYZToLab(xyz, QsaD50White, lab);
}

// The four ink values of a device colour; false for spaces without inks.
bool Inks(icColorSpaceSignature src, const double* values, double cmyk[4]) {
  std::fill(cmyk, cmyk + 4, 0.0);
  switch (src) {
    case kQsaSigCMYK: std::copy_n(values, 4, cmyk); return true;
    case kQsaSigCMY: std::copy_n(values, 3, cmyk); return true;
    case kQsaSigGray: cmyk[3] = values[0]; return true;
    case kQsaSigRGB: {
      QsaColorRec separated{};
      if (QsaColorConvert(kQsaSigRGB, values, kQsaSigCMYK, &separated) != kQsaOk) return false;
      std::copy_n(separated.value, 4, cmyk);
      return true;
    }
    default: return false;
  }
}

}  // namespace

QsaStatus VxPrintedColourConvert(icColorSpaceSignature src, const double* values, icColorSpaceSignature dst,
                                 QsaColorRec* out) {
  double cmyk[4];
  if (dst != kQsaSigLab || !Inks(src, values, cmyk)) return QsaColorConvert(src, values, dst, out);
  std::fill(out->value, out->value + kQsaColorValues, 0.0);
  PrintedLab(cmyk, out->value);
  return kQsaOk;
}

QsaMeasData* VxNewPrintedColours(const QsaMeasData* chart) {
  QsaMeasDataPtr printed(chart ? QsaMeasDataDuplicate(chart) : nullptr);
  if (!printed || QsaMeasDataConvertWith(printed.get(), kQsaSigLab, VxPrintedColourConvert) != kQsaOk) return nullptr;
  return printed.release();
}
