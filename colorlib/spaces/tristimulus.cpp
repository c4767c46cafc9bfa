/*
 * Converts one colour between spaces by using XYZ as the hub: the dispatcher copies the input to a
 * local array, ToXYZ turns it into XYZ in place, and FromXYZ turns that into the destination.
 * Pairs that differ only in polar or Cartesian form skip the hub. The dispatch uses the D50 white
 * throughout, while the functions with a white parameter accept another. Since the steps run in
 * place on one array, each conversion must read its inputs before it overwrites them. The CIECAM02
 * conversions depend on the shared model from QsaCiecamModel.
 */
#include "colorlib/spaces/tristimulus.h"

#include <cmath>

#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/ciecam02.h"

namespace {

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;

// The CIE lightness function and its inverse.
constexpr double kLabThreshold = 0.008856;
// With this slope and offset the line meets the cube root at the threshold: 7.787 * 0.008856 +
// 0.137931 and the cube root of 0.008856 are both about 0.206893. Changing one constant alone
// opens a step in the curve.
constexpr double kLabSlope = 7.787;
constexpr double kLabOffset = 0.13793103448275862;  // 16/116
constexpr double kLabInverseThreshold = 0.20689655172413793;  // 6/29
constexpr double kLabInverseSlope = 0.12841854934601665;      // 3·(6/29)²

// Zero and negative ratios take the linear branch, which keeps pow from returning NaN for a
// negative base.
double LabF(double t) { return t > kLabThreshold ? std::pow(t, 1.0 / 3.0) : kLabSlope * t + kLabOffset; }

// The linear branch reaches 0 at t = 16/116, which is L* = 0, and goes negative below that;
// callers get the negative value unclamped.
double LabG(double t) { return t >= kLabInverseThreshold ? t * t * t : (t - kLabOffset) * kLabInverseSlope; }

double Lightness(double ratio) {
  double l = 116 * LabF(ratio) - 16;
  return l < 0 ? 0.0 : l;
}

// Cone spaces relative to the white: rows sum to 1, so the white maps onto
// itself.  The inverses are stored rounded and used as stored.
constexpr double kHuntPointerEstevez[9] = {0.3897, 0.689, -0.0787, -0.2298, 1.1834, 0.0464, 0, 0, 1};
constexpr double kHuntPointerEstevezInverse[9] = {1.9102, -1.1122, 0.2019, 0.3709, 0.6291, 0, 0, 0, 1};
constexpr double kConeJ[9] = {0, 1, 0, -0.46, 1.359, 0.101, 0, 0, 1};
constexpr double kConeJInverse[9] = {2.954, -2.174, 0.22, 1, 0, 0, 0, 0, 1};

// Dividing by the white first makes it (1, 1, 1), which a matrix with unit row sums leaves alone,
// so the last multiplication gives the white back. The product is formed in place, so
// QsaMatrixTimesVector has to allow its output to be its input.
void ConesRelativeToWhite(const double* matrix, const double* in, double* out) {
  double p[3];
  QsaVectorDiv(3, in, QsaD50White, p);
  QsaMatrixTimesVector(3, matrix, p, p);
  QsaVectorMul(3, p, QsaD50White, out);
}

// The logarithmic shaping of 'Qsax': ln 13 to ten digits.
constexpr double kLog13 = 2.564949357;

// For positive t this is ln(1 + 12t) / ln 13, so 0 maps to 0, 1 to 1 and 0.5 to about 0.759. Other
// values follow a line of slope 10, which keeps the logarithm's argument positive and can be
// undone by LogShapeInverse.
double LogShape(double t) {
  if (t <= 0) return 10 * t;
  return QsaLerp(0, 0, kLog13, 1, std::log(QsaLerp(0, 1, 1, 13, t)));
}

double LogShapeInverse(double v) { return v > 0 ? (std::exp(kLog13 * v) - 1) / 12 : 0.1 * v; }

// Works in place. Polar sources are first made Cartesian and then fall through to their base
// space; Jab goes the other way, because the model takes JMh. An unknown code leaves v untouched.
QsaStatus ToXYZ(icColorSpaceSignature src, double* v) {
  switch (src) {
    case kQsaSigXYZ:
      return kQsaOk;
    case kQsaSigLCh:
      QsaCHToAB(v[1], v[2], &v[1], &v[2]);
      [[fallthrough]];
    case kQsaSigLab:
      QsaLabToXYZ(v, QsaD50White, v);
      return kQsaOk;
    case kQsaSigLChu:
      QsaCHToAB(v[1], v[2], &v[1], &v[2]);
      [[fallthrough]];
    case kQsaSigLuv:
      QsaLuvToXYZ(v, QsaD50White, v);
      return kQsaOk;
    case kQsaSigYxy:
      QsaYxyToXYZ(v, v);
      return kQsaOk;
    case kQsaSigJab:
      QsaJabToJMh(v, v);
      [[fallthrough]];
    case kQsaSigJMh:
      QsaJMhToXYZ(v, v);
      return kQsaOk;
    case kQsaSigLMSh:
      QsaLMShToXYZ(v, v);
      return kQsaOk;
    case kQsaSigLMSj:
      QsaLMSjToXYZ(v, v);
      return kQsaOk;
    case kQsaSigRGB2:
      QsaRGB2ToXYZ(v, v);
      return kQsaOk;
    case kQsaSigQsa:
      QsaQsaToXYZ(v, QsaD50White, v);
      return kQsaOk;
    case kQsaSigQsax:
      QsaQsaxToXYZ(v, QsaD50White, v);
      return kQsaOk;
    case kQsaSigCie1:
      QsaCie1ToXYZ(v, v);
      return kQsaOk;
    default:
      return kQsaNoConversion;
  }
}

QsaStatus FromXYZ(icColorSpaceSignature dst, double* v) {
  switch (dst) {
    case kQsaSigXYZ:
      return kQsaOk;
    case kQsaSigLab:
      QsaXYZToLab(v, QsaD50White, v);
      return kQsaOk;
    case kQsaSigLCh:
    case kQsaSigLChm:
    case kQsaSigLabm:
      QsaXYZToLab(v, QsaD50White, v);
      QsaABToCH(v[1], v[2], &v[1], &v[2]);
      if (dst == kQsaSigLCh) return kQsaOk;
      // The modified form is defined on chroma and hue, so Labm too needs the polar step first and
      // is turned back to Cartesian afterwards.
      QsaLChToLChm(v, v);
      if (dst == kQsaSigLabm) QsaCHToAB(v[1], v[2], &v[1], &v[2]);
      return kQsaOk;
    case kQsaSigLuv:
    case kQsaSigLChu:
      QsaXYZToLuv(v, QsaD50White, v);
      if (dst == kQsaSigLChu) QsaABToCH(v[1], v[2], &v[1], &v[2]);
      return kQsaOk;
    case kQsaSigYxy:
      QsaXYZToYxy(v, v);
      return kQsaOk;
    case kQsaSigJMh:
    case kQsaSigJab:
      QsaXYZToJMh(v, v);
      if (dst == kQsaSigJab) QsaJMhToJab(v, v);
      return kQsaOk;
    case kQsaSigLMSh:
      QsaXYZToLMSh(v, v);
      return kQsaOk;
    case kQsaSigLMSj:
      QsaXYZToLMSj(v, v);
      return kQsaOk;
    case kQsaSigRGB2:
      QsaXYZToRGB2(v, v);
      return kQsaOk;
    case kQsaSigQsa:
      QsaXYZToQsa(v, QsaD50White, v);
      return kQsaOk;
    case kQsaSigQsax:
      QsaXYZToQsax(v, QsaD50White, v);
      return kQsaOk;
    case kQsaSigCie1:
      QsaXYZToCie1(v, v);
      return kQsaOk;
    default:
      // v still holds XYZ at this point, and the dispatcher copies it out together with the error
      // status.
      return kQsaNoConversion;
  }
}

// A space and its polar form convert into each other without XYZ.
bool PolarShortCut(icColorSpaceSignature src, icColorSpaceSignature dst, double* v) {
  auto pair = [&](icColorSpaceSignature cartesian, icColorSpaceSignature polar) {
    if (src == cartesian && dst == polar) {
      QsaABToCH(v[1], v[2], &v[1], &v[2]);
      return true;
    }
    if (src == polar && dst == cartesian) {
      QsaCHToAB(v[1], v[2], &v[1], &v[2]);
      return true;
    }
    return false;
  };
  // Evaluation stops at the first match, so v is converted at most once, and without a match it is
  // unchanged and ready for ToXYZ. Channel 0 is common to both forms and is not touched.
  return pair(kQsaSigLab, kQsaSigLCh) || pair(kQsaSigLuv, kQsaSigLChu) || pair(kQsaSigJab, kQsaSigJMh);
}

}  // namespace

QsaStatus QsaColorConvertTristimulusImpl(icColorSpaceSignature src, const double* in,
                                         icColorSpaceSignature dst, double* out) {
  double v[3] = {in[0], in[1], in[2]};
  // Writing the input to out first settles two early returns: equal codes succeed as a plain copy,
  // even for codes that neither switch knows, and an unknown source leaves the input values in
  // out. The copy in v must come before this, as out may be in.
  out[0] = v[0];
  out[1] = v[1];
  out[2] = v[2];
  if (src == dst) return kQsaOk;
  QsaStatus status = kQsaOk;
  if (!PolarShortCut(src, dst, v)) {
    status = ToXYZ(src, v);
    if (status != kQsaOk) return status;
    status = FromXYZ(dst, v);
  }
  out[0] = v[0];
  out[1] = v[1];
  out[2] = v[2];
  return status;
}

QsaStatus QsaColorConvertTristimulus(icColorSpaceSignature src, const double* in,
                                     icColorSpaceSignature dst, double* out) {
  return QsaColorConvertTristimulusImpl(src, in, dst, out);
}

void QsaXYZToLab(const double* xyz, const double* white, double* lab) {
  double fx = LabF(xyz[0] / white[0]);
  double fy = LabF(xyz[1] / white[1]);
  double fz = LabF(xyz[2] / white[2]);
  double l = 116 * fy - 16;
  // Only lightness is clamped; a and b come from the unclamped curve values, so they stay
  // consistent with each other for negative input.
  lab[0] = l < 0 ? 0.0 : l;
  lab[1] = 500 * (fx - fy);
  lab[2] = 200 * (fy - fz);
}

void QsaLabToXYZ(const double* lab, const double* white, double* xyz) {
  double fy = (lab[0] + 16) / 116;
  // 0.002 and 0.005 are 1/500 and 1/200, undoing the factors in QsaXYZToLab. For L* = 50 and a =
  // 20, fy is 0.56897 and fx 0.60897, giving X of about 21.77.
  double fx = fy + 0.002 * lab[1];
  double fz = fy - 0.005 * lab[2];
  xyz[0] = white[0] * LabG(fx);
  xyz[1] = white[1] * LabG(fy);
  xyz[2] = white[2] * LabG(fz);
}

// The inputs are taken by value, so c and h may point at the very variables that supplied a and b,
// as the dispatcher does.
void QsaABToCH(double a, double b, double* c, double* h) {
  double chroma = std::sqrt(a * a + b * b);
  double hue = 0;
  // Gives greys a hue of exactly 0; atan2 alone would return 180 degrees for a negative zero in a.
  if (a != 0 || b != 0) {
    hue = std::atan2(b, a) * kRadToDeg;
    if (hue < 0) hue += 360;
  }
  *c = chroma;
  *h = hue;
}

void QsaCHToAB(double c, double h, double* a, double* b) {
  double angle = h * kDegToRad;
  *a = c * std::cos(angle);
  *b = c * std::sin(angle);
}

void QsaLChToLChm(const double* lch, double* lchm) {
  double l = lch[0], c = lch[1], theta = lch[2] * kDegToRad;
  // The logarithm falls without limit towards L = 0, so dark colours use a straight line through
  // the origin instead.
  double lm = l < 16 ? 1.9569471624266144 * l : 24.407 * std::log(0.17 * l) + 0.43075 * l;
  double cm = 12.253 * std::log(1 + 0.1131 * c) + 0.181547 * c;
  if (cm < 0) cm = 0;
  // The correction is summed in radians and converted at the end, and the result is not wrapped: a
  // hue of 0 comes out as about -0.67 degrees.
  double hm = (theta + 0.17914 - 0.09622 - 0.06742 * std::cos(theta) - 0.0539 * std::sin(theta) -
               0.02137 * std::cos(2 * theta) - 0.04029 * std::sin(2 * theta) - 0.00587 * std::cos(3 * theta) -
               0.01043 * std::sin(3 * theta)) *
              kRadToDeg;
  lchm[0] = lm;
  lchm[1] = cm;
  lchm[2] = hm;
}

void QsaXYZToLuv(const double* xyz, const double* white, double* luv) {
  double wn = white[0] + 15 * white[1] + 3 * white[2];
  double un = 4 * white[0] / wn, vn = 9 * white[1] / wn;
  double x = xyz[0], y = xyz[1], z = xyz[2];
  double l = Lightness(y / white[1]);
  double w = x + 15 * y + 3 * z;
  double u = 0, v = 0;
  // Near black the chromaticity quotients lose meaning or divide by zero, so u and v stay 0.
  if (w > 0.001) {
    u = 13 * l * (4 * x / w - un);
    v = 13 * l * (9 * y / w - vn);
  }
  luv[0] = l;
  luv[1] = u;
  luv[2] = v;
}

void QsaLuvToXYZ(const double* luv, const double* white, double* xyz) {
  double wn = white[0] + 15 * white[1] + 3 * white[2];
  double un = 4 * white[0] / wn, vn = 9 * white[1] / wn;
  double l = luv[0];
  double y = white[1] * LabG((l + 16) / 116);
  double x = 0, z = 0;
  const double vp = l >= 0.1 ? luv[2] / (13 * l) + vn : 0;
  // v' below 0.01 is no real colour (the spectrum locus stays above 0.016) and
  // at 0 divides by zero: X and Z stay 0 then, as for L* below 0.1.
  if (vp >= 0.01) {
    double up = luv[1] / (13 * l) + un;
    // d recovers X + 15Y + 3Z from v' = 9Y / d; u' = 4X / d then gives X, and Z is what remains.
    // For the D50 white d is 1843.89, which leads back to 96.42 and 82.49.
    double d = 9 * y / vp;
    x = d * up / 4;
    z = (d - x - 15 * y) / 3;
    if (z < 0) z = 0;
  }
  xyz[0] = x;
  xyz[1] = y;
  xyz[2] = z;
}

void QsaXYZToYxy(const double* xyz, double* yxy) {
  double s = xyz[0] + xyz[1] + xyz[2];
  double x, y;
  if (s >= 0.01) {
    x = xyz[0] / s;
    y = xyz[1] / s;
  } else {
    // Too dark a sum has no usable chromaticity, so black reports that of the white and stays
    // neutral.
    double w = QsaD50White[0] + QsaD50White[1] + QsaD50White[2];
    x = QsaD50White[0] / w;
    y = QsaD50White[1] / w;
  }
  yxy[0] = xyz[1];
  yxy[1] = x;
  yxy[2] = y;
}

void QsaYxyToXYZ(const double* yxy, double* xyz) {
  double luminance = yxy[0], x = yxy[1], y = yxy[2];
  // The negated test also catches NaN. The raised y is used in the Z formula below as well, so
  // this has to come first.
  if (!(y > 0.01)) y = 0.01;
  xyz[0] = std::fmin(luminance * x / y, 200);
  xyz[2] = std::fmin(luminance * (1 - x - y) / y, 200);
  xyz[1] = luminance;
}

void QsaXYZToLMSh(const double* xyz, double* lms) { ConesRelativeToWhite(kHuntPointerEstevez, xyz, lms); }
void QsaLMShToXYZ(const double* lms, double* xyz) { ConesRelativeToWhite(kHuntPointerEstevezInverse, lms, xyz); }
void QsaXYZToLMSj(const double* xyz, double* lms) { ConesRelativeToWhite(kConeJ, xyz, lms); }
void QsaLMSjToXYZ(const double* lms, double* xyz) { ConesRelativeToWhite(kConeJInverse, lms, xyz); }

void QsaXYZToQsa(const double* xyz, const double* white, double* out) {
  // Negative input is cut to 0 because sqrt would give NaN. The layout is that of CIELAB with a
  // square root for the curve: Y = 25 against a white of 100 gives 50.
  double sx = std::sqrt(std::fmax(xyz[0], 0) / white[0]);
  double sy = std::sqrt(std::fmax(xyz[1], 0) / white[1]);
  double sz = std::sqrt(std::fmax(xyz[2], 0) / white[2]);
  out[0] = 100 * sy;
  out[1] = 500 * (sx - sy);
  out[2] = 200 * (sy - sz);
}

void QsaQsaToXYZ(const double* in, const double* white, double* xyz) {
  double s = in[0] / 100;
  double sx = s + 0.002 * in[1];
  double sz = s - 0.005 * in[2];
  xyz[0] = white[0] * sx * sx;
  xyz[1] = white[1] * s * s;
  xyz[2] = white[2] * sz * sz;
}

void QsaXYZToQsax(const double* xyz, const double* white, double* out) {
  for (int i = 0; i < 3; ++i) out[i] = 100 * LogShape(xyz[i] / white[i]);
}

void QsaQsaxToXYZ(const double* in, const double* white, double* xyz) {
  for (int i = 0; i < 3; ++i) xyz[i] = white[i] * LogShapeInverse(in[i] * 0.01);
}

void QsaXYZToCie1(const double* xyz, double* out) {
  double fx = LabF(xyz[0] / QsaD50White[0]);
  double fy = LabF(xyz[1] / QsaD50White[1]);
  double fz = LabF(xyz[2] / QsaD50White[2]);
  // There is no offset as in L*, so black gives about 13.79 here, not 0. The weights of the next
  // channel sum to 0, which keeps neutrals at 0.
  out[0] = 100 * fy;
  out[1] = 666.58 * fx - 649.37 * fy - 17.21 * fz;
  out[2] = 255 * fy - 255 * fz;
}

void QsaCie1ToXYZ(const double* in, double* xyz) {
  double l = in[0], a = in[1], b = in[2];
  double fx = 0.01 * l + 0.0015002 * a - 0.0001012 * b;
  double fy = 0.01 * l;
  double fz = 0.01 * l - 0.0039216 * b;
  xyz[0] = QsaD50White[0] * LabG(fx);
  xyz[1] = QsaD50White[1] * LabG(fy);
  xyz[2] = QsaD50White[2] * LabG(fz);
}

void QsaXYZToRGB2(const double* xyz, double* rgb) {
  // The local copy keeps the input intact while the callee writes, so calling in place does not
  // depend on how the callee orders its reads and writes.
  double in[3] = {xyz[0], xyz[1], xyz[2]};
  QsaXYZToCat02(in, rgb);
}

void QsaRGB2ToXYZ(const double* rgb, double* xyz) {
  double in[3] = {rgb[0], rgb[1], rgb[2]};
  QsaCat02ToXYZ(in, xyz);
}

void QsaXYZToJMh(const double* xyz, double* jmh) {
  double in[3] = {xyz[0], xyz[1], xyz[2]};
  QsaCiecamModel().ForwardScaled(in, jmh);
}

void QsaJMhToXYZ(const double* jmh, double* xyz) {
  double in[3] = {jmh[0], jmh[1], jmh[2]};
  QsaCiecamModel().InverseScaled(in, xyz);
  for (int i = 0; i < 3; ++i)
    if (xyz[i] < 0) xyz[i] = 0;
  // One common factor keeps the chromaticity while limiting Y to 100: (120, 125, 90) becomes (96,
  // 100, 72). Colours brighter than that therefore do not round trip.
  if (xyz[1] > 100) {
    double scale = 100 / xyz[1];
    for (int i = 0; i < 3; ++i) xyz[i] *= scale;
  }
}

void QsaJMhToJab(const double* jmh, double* jab) {
  double j = jmh[0];
  QsaCHToAB(jmh[1], jmh[2], &jab[1], &jab[2]);
  jab[0] = j;
}

void QsaJabToJMh(const double* jab, double* jmh) {
  double j = jab[0];
  QsaABToCH(jab[1], jab[2], &jmh[1], &jmh[2]);
  jmh[0] = j;
}

double QsaLightnessFromY(double y) { return Lightness(y * 0.01); }

double QsaYFromLightness(double lightness) { return 100 * LabG((lightness + 16) / 116); }

double QsaNeutralLightnessJ(double y) { return QsaCiecamModel().NeutralLightnessScaled(y); }

void QsaXYZScaleByWhites(const double* sourceWhite, const double* xyz, const double* destinationWhite,
                         double* out) {
  // Each channel depends only on its own index, so working in place is fine; every source white
  // channel must be nonzero.
  for (int i = 0; i < 3; ++i) out[i] = xyz[i] / sourceWhite[i] * destinationWhite[i];
}
