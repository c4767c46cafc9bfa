/*
 * Converts colours between spaces and computes colour differences. Spectra are weighted into XYZ
 * with an OchraFilter, whose sums also supply the white that the Lab conversions and the zero-sum
 * case of xyY depend on. Results written by Store carry the input's conditions, including its
 * colour space key, so a caller that relies on that key must set it. The difference formulas take
 * Lab vectors; those for 94, CMC and 2000 begin with GetVector_DeltaCIELCH_ab. The 94 and CMC
 * weights come from the first colour alone, so swapping the arguments can change the result.
 */
#include "metrics/ochra/ochra_calculator.h"

#include <cmath>

#include "metrics/ochra/base_calculator.h"
#include "metrics/ochra/ochra_filter.h"
#include "metrics/ochra/vocabulary.h"
#include "metrics/utilities/lexical_cast.h"

namespace Norvane {
namespace Ochra {
namespace Internals {

namespace {

// 180 divided by pi: multiplying by it turns radians into degrees, and Radians divides by it.
constexpr double kDegrees = 57.29577951308232;

// The weight factors of the conditions last used on this thread; each
// thread keeps its own, so worker threads never share one.
OchraFilter& Filter(const KvMeasureConditions& conditions) {
  // Each call sets the same per-thread object to new conditions, so finish with one returned
  // reference before calling Filter or White again on that thread.
  thread_local OchraFilter filter;
  filter.SetMeasuringConditions(conditions);
  return filter;
}

// The white is the sum of the weights per channel. It isn't scaled to Y = 100; the Lab conversions
// do that themselves with w[1].
void White(const KvMeasureConditions& conditions, double white[3]) {
  const OchraFilter& filter = Filter(conditions);
  for (std::uint16_t i = 0; i < 3; ++i) white[i] = filter.GetFilterSum(i);
}

// The output takes the input's conditions and channels 0 to 2.
void Store(const KvColorVector& input, const double values[3], KvColorVector& output) {
  // KeyType is copied along with the rest, so the output still names the input's colour space.
  // GetVector_CIEuvY1960 overwrites it after storing, and GetVector_CIELab_RGB does so for its XYZ
  // step.
  output.SetMeasureConditions(input.GetMeasureConditions());
  for (std::uint16_t i = 0; i < 3; ++i) output[i] = static_cast<float>(values[i]);
}

double Chroma(double a, double b) { return std::sqrt(a * a + b * b); }

// The result lies above 0 and up to 360: a = 0, b = -1 gives -90 and so 270, while a = 1, b = 0
// gives 360 and not 0. Near-neutral colours, whose hue has no meaning, also give 360.
double Hue(double a, double b) {
  if (std::fabs(a) < 0.00001 && std::fabs(b) < 0.00001) return 360.0;
  const double h = std::atan2(b, a) * kDegrees;
  return h <= 0.0 ? h + 360.0 : h;
}

double Radians(double degrees) { return degrees / kDegrees; }

}  // namespace

bool OchraCalculator::GetVector_CIELab(const KvColorVector& xyz, KvColorVector& output) const {
  NORVANE_BEGIN("Norvane::Ochra::Internals::OchraCalculator::GetVector_CIELab")
  double w[3];
  White(xyz.GetMeasureConditions(), w);
  double f[3];
  for (std::uint16_t i = 0; i < 3; ++i) {
    // Divides by the white scaled to Y = 100, so a colour equal to that white gives t = 1 in each
    // channel.
    const double t = xyz[i] / w[i] * (w[1] / 100.0);
    // Above 0.008856 the cube root applies, below it a straight line. Both give about 0.2069 at
    // the limit, so the curve doesn't jump there.
    f[i] = t > 0.008856 ? std::pow(t, static_cast<double>(0.3333333f)) : 7.787f * t + 0.13793103f;
  }
  double lab[3] = {116.0 * f[1] - 16.0, 500.0 * (f[0] - f[1]), 200.0 * (f[1] - f[2])};
  // For black, 116 times the rounded 0.13793103 falls just short of 16, which would leave a tiny
  // negative lightness.
  if (lab[0] < 0.0) lab[0] = 0.0;
  Store(xyz, lab, output);
  return true;
  NORVANE_END
}

bool OchraCalculator::GetVector_CIEXYZ(const KvColorVector& lab, KvColorVector& output) const {
  NORVANE_BEGIN("Norvane::Ochra::Internals::OchraCalculator::GetVector_CIEXYZ")
  double w[3];
  White(lab.GetMeasureConditions(), w);
  // The float constants are 1/116, 1/500 and 1/200, undoing the factors of GetVector_CIELab. Lab
  // 100, 0, 0 gives f = 1 three times and thus the white itself, with Y = 100.
  const double fy = (lab[0] + 16.0) * 0.00862069f;
  const double f[3] = {fy + 0.002f * lab[1], fy, fy - 0.005f * lab[2]};
  double xyz[3];
  for (int i = 0; i < 3; ++i) {
    const double s = w[i] / w[1] * 100.0;
    // The limit is the f value that belongs to t = 0.008856, so each colour goes back through the
    // branch it came from.
    xyz[i] = f[i] > 0.206893034423 ? f[i] * f[i] * f[i] * s : (f[i] - 0.13793103) * s * 0.12841916f;
  }
  Store(lab, xyz, output);
  return true;
  NORVANE_END
}

bool OchraCalculator::GetVector_CIEXYZ(const KvSpectrum& spectrum, const KvMeasureConditions& conditions,
                                       KvColorVector& output) const {
  NORVANE_BEGIN("Norvane::Ochra::Internals::OchraCalculator::GetVector_CIEXYZ")
  KvMeasureConditions used(conditions);
  // Works on copies because the steps below may replace the illumination and rebase the samples on
  // paper white; the caller's spectrum and conditions stay unchanged.
  KvSpectrum values(spectrum);
  // An emission spectrum brings its own illumination and skips the paper step even if the white
  // base is Paper. For other spectra a failed paper step returns false before the output is
  // touched.
  if (spectrum.GetMeasureConditions().GetIllumination().GetType() == IlluminationEmission) {
    used.SetIllumination(spectrum.GetMeasureConditions().GetIllumination());
  } else if (used.GetWhiteBase() == Paper && !BaseCalculator::GetSpecBasedToPapWhite(values)) {
    return false;
  }
  const OchraFilter& filter = Filter(used);
  // The count comes from the vocabulary and must not exceed KvSpectrum::Size, the length of
  // samples.
  const int count = Utilities::Tools::lexical_cast<int>(used.GetMeasureCondition(KeyNumberOfDataPointsSpectrum));
  // The output is labelled with the spectrum's own conditions, not with the ones in used that
  // chose the weights.
  output.SetMeasureConditions(spectrum.GetMeasureConditions());
  // The values are tristimulus values, whatever space the spectrum named.
  output.GetMeasureConditions().SetMeasureCondition(KeyType, "CIEXYZ");
  float samples[KvSpectrum::Size];
  for (std::size_t j = 0; j < KvSpectrum::Size; ++j) samples[j] = values[j];
  for (std::uint16_t i = 0; i < 3; ++i)
    output[i] = static_cast<float>(InnerProduct(filter[i].data(), samples, count));
  return true;
  NORVANE_END
}

bool OchraCalculator::GetVector_CIELCh_ab(const KvColorVector& lab, KvColorVector& output) const {
  NORVANE_BEGIN("Norvane::Ochra::Internals::OchraCalculator::GetVector_CIELCh_ab")
  const double lch[3] = {lab[0], Chroma(lab[1], lab[2]), Hue(lab[1], lab[2])};
  Store(lab, lch, output);
  return true;
  NORVANE_END
}

bool OchraCalculator::GetVector_DeltaCIELCH_ab(const KvColorVector& first, const KvColorVector& second,
                                               KvColorVector& output) const {
  NORVANE_BEGIN("Norvane::Ochra::Internals::OchraCalculator::GetVector_DeltaCIELCH_ab")
  KvColorVector difference(first);
  difference -= second;
  const double length = difference.GetLength();
  const double dL = difference[0];
  const double dC = Chroma(first[1], first[2]) - Chroma(second[1], second[2]);
  // What remains of the total difference after lightness and chroma is the hue part. fabs keeps
  // the root real when rounding pushes a difference close to zero below it.
  double dH = std::sqrt(std::fabs(length * length - dL * dL - dC * dC));
  // The sign follows the turn from first to second in the a/b plane. For a/b of 10, 0 and 0, 10 at
  // equal lightness, the chromas match, the hue part is about 14.14, and 10 * 10 - 0 * 0 is
  // positive, so dH becomes -14.14.
  if (static_cast<double>(second[2]) * first[1] - static_cast<double>(first[2]) * second[1] > 0.0) dH = -dH;
  const double values[3] = {dL, dC, dH};
  Store(first, values, output);
  return true;
  NORVANE_END
}

bool OchraCalculator::GetVector_CIExyY(const KvColorVector& xyz, KvColorVector& output) const {
  NORVANE_BEGIN("Norvane::Ochra::Internals::OchraCalculator::GetVector_CIExyY")
  const double sum = static_cast<double>(xyz[0]) + xyz[1] + xyz[2];
  double values[3];
  if (sum == 0.0) {
    // The chromaticity of a flat spectrum, that is of the white.
    double w[3];
    White(xyz.GetMeasureConditions(), w);
    // The small factor cancels in the divisions below, so x is simply w[0] / (w[0] + w[1] + w[2]).
    const double flat[3] = {w[0] * 0.00001f, w[1] * 0.00001f, w[2] * 0.00001f};
    const double total = flat[0] + flat[1] + flat[2];
    values[0] = flat[0] / total;
    values[1] = flat[1] / total;
  } else {
    values[0] = xyz[0] / sum;
    values[1] = xyz[1] / sum;
  }
  values[2] = xyz[1];
  Store(xyz, values, output);
  return true;
  NORVANE_END
}

bool OchraCalculator::GetVector_CIEuvY1976(const KvColorVector& input, KvColorVector& output) const {
  NORVANE_BEGIN("Norvane::Ochra::Internals::OchraCalculator::GetVector_CIEuvY1976")
  const std::string space = input.GetMeasureConditions().GetMeasureCondition(KeyType);
  // The starting values are 4/19 and 9/19, the result for X = Y = Z, and they stay in place for
  // black input. Y sits in channel 2 of xyY but in channel 1 of XYZ. Since GetVector_CIExyY keeps
  // its input's KeyType, that key must say "CIExyY" before its result is passed here.
  double values[3] = {0.21052632f, 0.47368422f, input[space == "CIExyY" ? 2 : 1]};
  if (space == "CIEXYZ") {
    const double x = input[0], y = input[1], z = input[2];
    const double s = x + y + z;
    // Both tests protect the division by d, which is s times the second expression.
    if (s != 0.0 && x / s + 15.0 * y / s + 3.0 * z / s != 0.0) {
      const double d = x + 15.0 * y + 3.0 * z;
      values[0] = 4.0 * x / d;
      values[1] = 9.0 * y / d;
    }
  } else if (space == "CIExyY") {
    if (input[2] != 0.0f) {
      // The XYZ denominator divided by X + Y + Z: x + 15y + 3(1 - x - y) gives 12y - 2x + 3. With
      // x = y = 1/3, q is 6.333 and u' is 0.2105, the same as the default.
      const double q = 12.0 * input[1] - 2.0 * input[0] + 3.0;
      values[0] = 4.0 * input[0] / q;
      values[1] = 9.0 * input[1] / q;
    }
  } else {
    return false;
  }
  Store(input, values, output);
  return true;
  NORVANE_END
}

bool OchraCalculator::GetVector_CIEuvY1960(const KvColorVector& input, KvColorVector& output) const {
  NORVANE_BEGIN("Norvane::Ochra::Internals::OchraCalculator::GetVector_CIEuvY1960")
  if (!GetVector_CIEuvY1976(input, output)) return false;
  // v of 1960 is two thirds of v' of 1976, while u and Y are the same in both. An input space that
  // the 1976 step refuses has already returned false.
  output[1] = static_cast<float>(output[1] * static_cast<double>(0.6666667f));
  output.GetMeasureConditions().SetMeasureCondition(KeyType, "CIEuvY1960");
  return true;
  NORVANE_END
}

bool OchraCalculator::GetVector_CIELab_RGB(const KvColorVector& lab, KvColorVector& output) const {
  NORVANE_BEGIN("Norvane::Ochra::Internals::OchraCalculator::GetVector_CIELab_RGB")
  static const float kMatrix[9] = {0.03065f,  -0.01394f, -0.00476f, -0.00969f, 0.01876f,
                                   0.00042f, 0.00068f,  -0.00229f, 0.0107f};
  KvColorVector xyz;
  // The result needs no check because this overload returns true whenever it doesn't throw.
  GetVector_CIEXYZ(lab, xyz);
  xyz.GetMeasureConditions().SetMeasureCondition(KeyType, "CIEXYZ");
  // The matrix expects XYZ with white near 100: X 95, Y 100, Z 109 gives about 0.999 from the
  // first three coefficients.
  const float tristimulus[3] = {xyz[0], xyz[1], xyz[2]};
  float linear[3];
  MatrixTimesVector(kMatrix, tristimulus, linear, 3, 3, 3);
  float encoded[3];
  GammaEncode(linear, encoded);
  for (std::uint16_t i = 0; i < 3; ++i) output[i] = encoded[i];
  // Only the colour space is set here; the other conditions of the output remain those the caller
  // passed in.
  output.GetMeasureConditions().SetMeasureCondition(KeyType, "RGB");
  return true;
  NORVANE_END
}

float OchraCalculator::GetDeltaE_CIELAB(const KvColorVector& first, const KvColorVector& second) const {
  NORVANE_BEGIN("Norvane::Ochra::Internals::OchraCalculator::GetDeltaE_CIELAB")
  KvColorVector difference(first);
  difference -= second;
  return static_cast<float>(difference.GetLength());
  NORVANE_END
}

float OchraCalculator::GetDeltaE_94(const KvColorVector& first, const KvColorVector& second, double kL,
                                    double kC, double kH) const {
  NORVANE_BEGIN("Norvane::Ochra::Internals::OchraCalculator::GetDeltaE_94")
  if (kL == 0.0 || kC == 0.0 || kH == 0.0) return NotComputable;
  KvColorVector d;
  GetVector_DeltaCIELCH_ab(first, second, d);
  const double c1 = Chroma(first[1], first[2]);
  // The tolerances widen with the chroma of the first colour: a chroma of 50 gives sC = 3.25 and
  // sH = 1.75.
  const double sC = 1.0 + 0.045 * c1;
  const double sH = 1.0 + 0.015 * c1;
  const double l = d[0] / kL, c = d[1] / (kC * sC), h = d[2] / (kH * sH);
  return static_cast<float>(std::sqrt(l * l + c * c + h * h));
  NORVANE_END
}

float OchraCalculator::GetDeltaE_CMC(const KvColorVector& first, const KvColorVector& second, double l,
                                     double c) const {
  NORVANE_BEGIN("Norvane::Ochra::Internals::OchraCalculator::GetDeltaE_CMC")
  KvColorVector d;
  GetVector_DeltaCIELCH_ab(first, second, d);
  const double l1 = first[0];
  const double c1 = Chroma(first[1], first[2]);
  const double h1 = Hue(first[1], first[2]);
  // Dark colours up to lightness 16 share one fixed weight; at lightness 50 the formula gives
  // about 1.088.
  const double sL = l1 > 16.0 ? 0.040975f * l1 / (1.0 + 0.01765f * l1) : 0.511f;
  const double sC = 0.0638 * c1 / (1.0 + 0.0131 * c1) + 0.638f;
  const double c4 = c1 * c1 * c1 * c1;
  // f runs from 0 for neutral colours towards 1 for strong chroma. At 0 the hue weight sH equals
  // sC, so the hue-dependent t has no effect on greys.
  const double f = std::sqrt(c4 / (c4 + 1900.0));
  const double t = (h1 >= 164.0 && h1 <= 345.0) ? 0.56 + std::fabs(0.2 * std::cos(Radians(h1 + 168.0)))
                                                 : 0.36 + std::fabs(0.4 * std::cos(Radians(h1 + 35.0)));
  const double sH = sC * (f * t + 1.0 - f);
  const double a = d[2] / sH, b = d[1] / (c * sC), e = d[0] / (l * sL);
  return static_cast<float>(std::sqrt(a * a + b * b + e * e));
  NORVANE_END
}

float OchraCalculator::GetDeltaE_2000(const KvColorVector& first, const KvColorVector& second, double kL,
                                      double kC, double kH) const {
  NORVANE_BEGIN("Norvane::Ochra::Internals::OchraCalculator::GetDeltaE_2000")
  if (kL == 0.0 || kC == 0.0 || kH == 0.0) return NotComputable;
  // 25 to the 7th power. At a mean chroma of 25 the fraction below is one half, which gives g =
  // 0.146.
  const double pow25to7 = 6103515625.0;
  const double cBar = (Chroma(first[1], first[2]) + Chroma(second[1], second[2])) / 2.0;
  const double cBar7 = std::pow(cBar, 7.0);
  const double g = 0.5 * (1.0 - std::sqrt(cBar7 / (cBar7 + pow25to7)));
  double cp[2], hp[2];
  const KvColorVector* colours[2] = {&first, &second};
  for (int i = 0; i < 2; ++i) {
    // Stretches the a axis by up to half for weak chroma, with g fading out as chroma grows.
    const double ap = (1.0 + g) * (*colours[i])[1];
    const double b = (*colours[i])[2];
    cp[i] = std::sqrt(ap * ap + b * b);
    // Hue isn't used here because it gives 360 for neutral colours. The 0 set here matters for the
    // mean hue below.
    hp[i] = (ap == 0.0 && b == 0.0) ? 0.0 : std::atan2(b, ap) * kDegrees;
    if (hp[i] < 0.0) hp[i] += 360.0;
  }
  KvColorVector d;
  GetVector_DeltaCIELCH_ab(first, second, d);
  // Runs from second to first, opposite to dC and dH, which is harmless because dL enters the
  // result only squared. dC and dH must keep a common direction, since their product appears in
  // the rT term.
  const double dL = d[0];
  const double dC = cp[1] - cp[0];
  double dh = hp[1] - hp[0];
  // Takes the short way round the circle: from 350 to 20 the raw difference is -330, which becomes
  // 30.
  if (dh > 180.0) dh -= 360.0;
  if (dh < -180.0) dh += 360.0;
  const double dH = 2.0 * std::sqrt(cp[0] * cp[1]) * std::sin(Radians(dh / 2.0));

  const double lBar = (static_cast<double>(first[0]) + second[0]) / 2.0;
  const double cpBar = (cp[0] + cp[1]) / 2.0;
  double hBar;
  if (cp[0] * cp[1] == 0.0) {
    // A neutral colour has hue 0, so the sum is the hue of the other colour and not half of it.
    hBar = hp[0] + hp[1];
  } else {
    hBar = (hp[0] + hp[1]) / 2.0;
    // Hues of 350 and 20 average to 185, on the wrong side of the circle; adding 180 and wrapping
    // at 360 gives 5.
    if (std::fabs(hp[0] - hp[1]) > 180.0) hBar = std::fmod(hBar + 180.0, 360.0);
  }
  const double t = 1.0 - 0.17 * std::cos(Radians(hBar - 30.0)) + 0.24 * std::cos(Radians(2.0 * hBar)) +
                   0.32 * std::cos(Radians(3.0 * hBar + 6.0)) - 0.20 * std::cos(Radians(4.0 * hBar - 63.0));
  const double l50 = (lBar - 50.0) * (lBar - 50.0);
  const double sL = 1.0 + 0.015 * l50 / std::sqrt(20.0 + l50);
  const double sC = 1.0 + 0.045 * cpBar;
  const double sH = 1.0 + 0.015 * cpBar * t;
  const double cpBar7 = std::pow(cpBar, 7.0);
  const double rC = 2.0 * std::sqrt(cpBar7 / (cpBar7 + pow25to7));
  // A bell curve around hue 275 with its peak at 30. There, with a mean chroma of 25, rC is 1.414
  // and rT about -1.225; far from that hue rT fades to zero.
  const double dTheta = 30.0 * std::exp(-((hBar - 275.0) / 25.0) * ((hBar - 275.0) / 25.0));
  const double rT = -std::sin(Radians(2.0 * dTheta)) * rC;
  const double l = dL / (kL * sL), c = dC / (kC * sC), h = dH / (kH * sH);
  return static_cast<float>(std::sqrt(l * l + c * c + h * h + rT * c * h));
  NORVANE_END
}

}  // namespace Internals
}  // namespace Ochra
}  // namespace Norvane
