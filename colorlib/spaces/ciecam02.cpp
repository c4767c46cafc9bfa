/*
 * Converts XYZ to lightness, colourfulness and hue and back for one set of viewing conditions.
 * Setup has to run first: it turns the white, the luminances and the surround into the factors
 * that the const methods read. Forward adapts the colour, compresses its cone responses and forms
 * the correlates from them; Inverse takes the same steps backwards. The scaled variants only add a
 * factor on XYZ. The matrices are constant and shared, whereas QsaCiecamModel hands out one model
 * that callers can change.
 */
#include "colorlib/spaces/ciecam02.h"

#include <cmath>

#include "colorlib/numeric/numeric_kernel.h"

namespace {

constexpr double kTiny = 1e-17;

// The matrices of the model: CAT02 to four decimals and Hunt-Pointer-Estévez
// with 0.3897 as its first entry; the inverses and the products between the
// two cone spaces are formed once in double precision.
struct Matrices {
  double cat02[9] = {0.7328, 0.4296, -0.1624, -0.7036, 1.6975, 0.0061, 0.0030, 0.0136, 0.9834};
  double hpe[9] = {0.3897, 0.68898, -0.07868, -0.22981, 1.18340, 0.04641, 0, 0, 1};
  double cat02Inverse[9];
  double hpeInverse[9];
  double cat02ToHpe[9];  // M_HPE × CAT02⁻¹
  double hpeToCat02[9];  // CAT02 × M_HPE⁻¹

  // The default member initialisers have filled cat02 and hpe before this body runs, and the
  // inverses must come before the products that use them. The rows of both matrices sum to 1, so
  // equal responses stay equal in either cone space.
  Matrices() {
    QsaMatrixInvert(3, cat02, cat02Inverse);
    QsaMatrixInvert(3, hpe, hpeInverse);
    QsaMatrixMultiply(3, hpe, cat02Inverse, cat02ToHpe);
    QsaMatrixMultiply(3, cat02, hpeInverse, hpeToCat02);
  }
};

const Matrices& Model() {
  static const Matrices matrices;
  return matrices;
}

double Compress(double x, double fl) {
  double t = std::pow(fl * std::fabs(x) / 100, 0.42);
  return QsaSign(x) * 400 * t / (t + 27.13) + 0.1;
}

// Adapted cone responses below 20 follow a straight line instead of the
// compression curve's steep foot.
double LinearizeLow(double x) { return x < 20 ? std::fmax(0.9625 * x + 0.75, 0.25) : x; }
// The line meets the identity at 20, since 0.9625 * 20 + 0.75 = 20, so one threshold serves both
// directions. A response floored to 0.25 comes back as about -0.52, whatever it was before.
double UnlinearizeLow(double x) { return x < 20 ? (x - 0.75) / 0.9625 : x; }

// Stays between 0.7 and 1.2, so it can neither zero nor flip the sign of the chroma terms.
double Eccentricity(double hueDegrees) { return 0.25 * (std::cos(hueDegrees * kQsaPi / 180 + 2) + 3.8); }

}  // namespace

QsaStatus QsaCiecamViewingConditions::Setup(const double conditions[6], const double surround[3],
                                            bool fullAdaptation) {
  const Matrices& m = Model();
  c = surround[0];
  nc = surround[1];
  f = surround[2];
  adaptingLuminance = conditions[0];
  for (int i = 0; i < 3; ++i) white[i] = conditions[1 + i];
  background = conditions[4];
  reserved = conditions[5];

  QsaMatrixTimesVector(3, m.cat02, white, whiteCat02);
  d = fullAdaptation ? 1.0 : f * (1 - (1 / 3.6) * std::exp((-adaptingLuminance - 42) / 92));
  for (int i = 0; i < 3; ++i) {
    // With d = 1 the factor is Y_w / W_i, which brings each cone response of the white to Y_w, 100
    // by default.
    adaptation[i] = d * white[1] / std::fmax(whiteCat02[i], kTiny) + 1 - d;
    inverseAdaptation[i] = 1 / adaptation[i];
    whiteAdapted[i] = adaptation[i] * whiteCat02[i];
  }
  QsaMatrixTimesVector(3, m.cat02ToHpe, whiteAdapted, whiteHpe);

  k = 1 / (5 * adaptingLuminance + 1);
  double k4 = k * k * k * k;
  // For the default L_A of 31.83 the k4 term is negligible and fl is about 0.1 * cbrt(159.15) =
  // 0.54.
  fl = 0.2 * k4 * (5 * adaptingLuminance) + 0.1 * (1 - k4) * (1 - k4) * std::cbrt(5 * adaptingLuminance);
  // Y_w and Y_b must be above 0: n divides by the first, and nbb divides by n.
  n = background / white[1];
  nbb = ncb = 0.725 * std::pow(1 / n, 0.2);
  z = 1.48 + std::sqrt(n);
  for (int i = 0; i < 3; ++i) whiteCompressed[i] = Compress(whiteHpe[i], fl);
  // Each compressed value carries the offset 0.1, and 0.305 is its weighted sum, 0.1 * (2 + 1 +
  // 0.05). Lightness divides by aw, which gives the white itself J = 100.
  aw = (2 * whiteCompressed[0] + whiteCompressed[1] + 0.05 * whiteCompressed[2] - 0.305) * nbb;

  // Setup resets both scales, so other values have to be set after it.
  inputScale = outputScale = 1.0;
  chromaFactor = std::pow(1.64 - std::pow(0.29, n), 0.73);
  inverseCz = 1 / (c * z);
  hundredOverFl = 100 / fl;
  flRoot = std::pow(fl, 0.25);
  inverseFlRoot = 1 / flRoot;
  return kQsaOk;
}

QsaStatus QsaCiecamViewingConditions::SetDefault() {
  const double conditions[6] = {31.83, 96.42, 100, 82.49, 20, 0};
  const double surround[3] = {0.69, 1.0, 1.0};
  return Setup(conditions, surround, true);
}

void QsaCiecamViewingConditions::CompressedResponses(const double xyz[3], double out[3]) const {
  const Matrices& m = Model();
  double rgb[3];
  QsaMatrixTimesVector(3, m.cat02, xyz, rgb);
  // An XYZ of 0 becomes 0.75 per cone here, so black does not reach J = 0; under the default
  // conditions it gets about 6.7.
  for (int i = 0; i < 3; ++i) rgb[i] = LinearizeLow(rgb[i] * adaptation[i]);
  QsaMatrixTimesVector(3, m.cat02ToHpe, rgb, out);
  for (int i = 0; i < 3; ++i) out[i] = Compress(out[i], fl);
}

double QsaCiecamViewingConditions::Lightness(const double ra[3]) const {
  double ratio = (2 * ra[0] + ra[1] + 0.05 * ra[2] - 0.305) * nbb / aw;
  // The exponent is fractional, so a negative ratio would give NaN; it is mapped to 0 instead.
  return ratio > 0 ? 100 * std::pow(ratio, c * z) : 0.0;
}

void QsaCiecamViewingConditions::Forward(const double xyz[3], double jmh[3]) const {
  double ra[3];
  CompressedResponses(xyz, ra);
  double j = Lightness(ra);
  double a = ra[0] - 12 * ra[1] / 11 + ra[2] / 11;
  double b = (ra[0] + ra[1] - 2 * ra[2]) / 9;
  double h = std::atan2(b, a) * 180 / kQsaPi;
  if (h < 0) h += 360;
  // Keeps the base of the power finite and non-negative when the sum is zero or negative.
  double denominator = std::fmax(ra[0] + ra[1] + 1.05 * ra[2], kTiny);
  double t = std::pow((50000.0 / 13) * nc * ncb * Eccentricity(h) * std::sqrt(a * a + b * b) / denominator,
                      0.9);
  jmh[0] = j;
  jmh[1] = t * std::sqrt(j / 100) * chromaFactor * flRoot;
  jmh[2] = h;
}

void QsaCiecamViewingConditions::ForwardScaled(const double xyz[3], double jmh[3]) const {
  double scaled[3] = {xyz[0] * inputScale, xyz[1] * inputScale, xyz[2] * inputScale};
  Forward(scaled, jmh);
}

// Everything is read from jmh before xyz is written, so both may be the same array. The hue needs
// no wrapping, as only sines and cosines of it are used.
void QsaCiecamViewingConditions::Inverse(const double jmh[3], double xyz[3]) const {
  const Matrices& m = Model();
  // J is held at 0.01 or more because the chroma term divides by sqrt(J / 100).
  double j = std::fmax(jmh[0], 0.01);
  double chroma = jmh[1] * inverseFlRoot;
  double h = jmh[2];
  double p1 = 0;
  if (j > kTiny && chroma > kTiny) {
    double t = std::pow(chroma / (std::sqrt(j / 100) * chromaFactor), 1 / 0.9);
    p1 = (50000.0 / 13) * nc * ncb * Eccentricity(h) / t;
  }
  double p2 = aw * std::pow(j / 100, inverseCz) / nbb + 0.305;
  double a = 0, b = 0;
  if (chroma > kTiny) {
    const double p3 = 21.0 / 20;
    double hr = h * kQsaPi / 180;
    double sinH = std::sin(hr), cosH = std::cos(hr);
    // Divides by the larger of sine and cosine, so a hue on an axis causes no division by 0: at 90
    // degrees the sine is 1 and the cosine about 0.
    if (std::fabs(sinH) >= std::fabs(cosH)) {
      double p4 = p1 / sinH;
      b = p2 * (2 + p3) * (460.0 / 1403) /
          (p4 + (2 + p3) * (220.0 / 1403) * (cosH / sinH) - 27.0 / 1403 + p3 * (6300.0 / 1403));
      a = b * cosH / sinH;
    } else {
      double p5 = p1 / cosH;
      a = p2 * (2 + p3) * (460.0 / 1403) /
          (p5 + (2 + p3) * (220.0 / 1403) - (27.0 / 1403 - p3 * (6300.0 / 1403)) * (sinH / cosH));
      b = a * sinH / cosH;
    }
  }
  // Solves Forward's opponent equations for the three responses. With a = b = 0 each is 460 / 1403
  // * p2 = p2 / 3.05, which undoes the weights 2 + 1 + 0.05.
  double ra[3] = {(460 * p2 + 451 * a + 288 * b) / 1403, (460 * p2 - 891 * a - 261 * b) / 1403,
                  (460 * p2 - 220 * a - 6300 * b) / 1403};
  double rp[3];
  for (int i = 0; i < 3; ++i) {
    // Reverses Compress, offset first. The magnitude must stay below 400, the limit the curve
    // approaches, or the power has no finite result.
    double y = ra[i] - 0.1;
    double ay = std::fabs(y);
    rp[i] = QsaSign(y) * hundredOverFl * std::pow(27.13 * ay / (400 - ay), 1 / 0.42);
  }
  double rgb[3];
  QsaMatrixTimesVector(3, m.hpeToCat02, rp, rgb);
  // The straight line is undone before the adaptation because CompressedResponses applied it
  // after.
  for (int i = 0; i < 3; ++i) rgb[i] = UnlinearizeLow(rgb[i]) * inverseAdaptation[i];
  QsaMatrixTimesVector(3, m.cat02Inverse, rgb, xyz);
}

void QsaCiecamViewingConditions::InverseScaled(const double jmh[3], double xyz[3]) const {
  Inverse(jmh, xyz);
  for (int i = 0; i < 3; ++i) xyz[i] *= outputScale;
}

double QsaCiecamViewingConditions::NeutralLightness(double x) const {
  const double xyz[3] = {x, x, x};
  double ra[3];
  CompressedResponses(xyz, ra);
  return Lightness(ra);
}

double QsaCiecamViewingConditions::NeutralLightnessScaled(double x) const {
  return NeutralLightness(x * inputScale);
}

QsaCiecamViewingConditions& QsaCiecamModel() {
  static QsaCiecamViewingConditions model = [] {
    QsaCiecamViewingConditions m{};
    m.SetDefault();
    return m;
  }();
  return model;
}

void QsaXYZToCat02(const double xyz[3], double rgb[3]) { QsaMatrixTimesVector(3, Model().cat02, xyz, rgb); }

void QsaCat02ToXYZ(const double rgb[3], double xyz[3]) {
  QsaMatrixTimesVector(3, Model().cat02Inverse, rgb, xyz);
}
