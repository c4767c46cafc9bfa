/*
 * Finds the XYZ black of a profile by sending a colour through a temporary one-profile world, and
 * scales colours linearly in XYZ between zero and that black while D50 white stays put.
 * NeutralBlack reduces a measured black to a neutral and keeps it below white, so that the inverse
 * scaling can divide. The 16-bit forms decode to doubles, call the double forms and encode again.
 */
#include "cmm/world/black_point.h"

#include "cmm/world/color_world.h"
#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/color_convert.h"
#include "colorlib/spaces/color_space_codes.h"
#include "colorlib/spaces/pixel_encodings.h"
#include "colorlib/spaces/tristimulus.h"

namespace {

// The colour through a world of the one profile at relative colorimetric
// intent, as doubles in the world's spaces.
QsaStatus ThroughOneProfile(QsaProfileRec* p, uint32_t input, const double* in, double* out) {
  QsaColorWorld* world = QsaICCNewColorWorld();
  if (!world) return kQsaOutOfMemory;
  // Plain relative intent matters here: with kQsaIntentRelativeBpc, QsaICCInitStep would ask for
  // the black point again and recurse without end.
  const int16_t intents[2] = {kQsaIntentRelative, kQsaIntentRelative};
  QsaStatus s = QsaICCInitColorWorld(world, input, kQsaSigLab, 1, &p, intents);
  if (!s) s = QsaICCWorldConvertColor(world, in, out);
  QsaICCDisposeColorWorld(world);
  return s;
}

// XYZ of the neutral of lightness L, each component limited to 0..W - 1.
QsaStatus NeutralBlack(double lightness, double B[3], QsaStatus status) {
  double lab[kQsaColorValues] = {lightness, 0, 0};
  QsaColorRec xyz{};
  QsaStatus s = QsaColorConvert(kQsaSigLab, lab, kQsaSigXYZ, &xyz);
  if (!status) status = s;
  // Staying at least 1 below white keeps W - B, the divisor in QsaICCScaleFromBlackPoint, at 1 or
  // more. A failed conversion gives black 0.
  for (int i = 0; i < 3; ++i) B[i] = QsaClamp(s ? 0 : xyz.value[i], 0, QsaD50White[i] - 1);
  return status;
}

template <typename F>
QsaStatus ScaleInXYZ(uint32_t space, const double* in, double out[3], F f) {
  double c[kQsaColorValues] = {in[0], in[1], in[2]};
  QsaStatus s = QsaColorConvertTristimulus(space, c, kQsaSigXYZ, c);
  for (int i = 0; i < 3; ++i) c[i] = f(c[i], QsaD50White[i], i);
  if (!s) s = QsaColorConvertTristimulus(kQsaSigXYZ, c, space, c);
  for (int i = 0; i < 3; ++i) out[i] = c[i];
  return s;
}

template <typename Scale>
QsaStatus Scale16(uint32_t space, const uint16_t* in, uint16_t* out, const double B[3], Scale scale) {
  // Copied first so that in and out may be the same array; out holds the input words if decoding
  // or scaling fails.
  uint16_t words[kQsaColorValues];
  for (int i = 0; i < kQsaColorValues; ++i) words[i] = in[i];
  for (int i = 0; i < kQsaColorValues; ++i) out[i] = words[i];
  double c[kQsaColorValues] = {};
  if (QsaStatus s = QsaColorFromWords(space, words, c)) return s;
  if (QsaStatus s = scale(space, c, c, B)) return s;
  return QsaColorToWords(space, c, out);
}

}  // namespace

// Classes other than scanner and printer keep B at zero, with which both scalings are the identity
// in XYZ.
QsaStatus QsaICCProfileBlackPoint(QsaProfileRec* p, double B[3]) {
  B[0] = B[1] = B[2] = 0;
  const uint32_t deviceClass = QsaICCGetDeviceClass(p);
  if (deviceClass == QsaFourCC("scnr")) return QsaICCInputBlackPoint(p, B);
  if (deviceClass == QsaFourCC("prtr")) return QsaICCPrinterBlackPoint(p, B);
  return kQsaOk;
}

// Lab black goes to the device and back through the same profile, which shows how dark the printer
// renders it. The lightness is capped at 50, about Y = 18.4, and a* and b* are dropped.
QsaStatus QsaICCPrinterBlackPoint(QsaProfileRec* p, double B[3]) {
  double lab[kQsaColorValues] = {}, out[kQsaColorValues] = {};
  QsaStatus s = ThroughOneProfile(p, kQsaSigLab, lab, out);
  return NeutralBlack(QsaClamp(out[0], 0, 50), B, s);
}

QsaStatus QsaICCInputBlackPoint(QsaProfileRec* p, double B[3]) {
  const auto space = icColorSpaceSignature(QsaICCGetColorSpace(p));
  double device[kQsaColorValues] = {}, out[kQsaColorValues] = {};
  QsaStatus s = ThroughOneProfile(p, space, device, out);
  // A grey counts ink, 0 none: its black is the darker of its two ends.
  if (QsaColorSpaceChannels(space) == 1) {
    double full[kQsaColorValues] = {QsaColorSpaceChannelMax(space, 0)}, dark[kQsaColorValues] = {};
    const QsaStatus t = ThroughOneProfile(p, space, full, dark);
    if (!s) s = t;
    if (!t && dark[0] < out[0]) out[0] = dark[0];
  }
  return NeutralBlack(out[0], B, s);
}

// With W = 100 and B = 2, p = 50 becomes 2 + 0.98 * 50 = 51, and 0 becomes 2.
QsaStatus QsaICCScaleToBlackPoint(uint32_t space, const double* in, double out[3], const double B[3]) {
  return ScaleInXYZ(space, in, out, [&](double p, double w, int i) { return B[i] + (w - B[i]) / w * p; });
}

// Colours darker than B turn negative in XYZ: with W = 100 and B = 2, p = 1 gives -100 / 98, about
// -1.02.
QsaStatus QsaICCScaleFromBlackPoint(uint32_t space, const double* in, double out[3], const double B[3]) {
  return ScaleInXYZ(space, in, out, [&](double p, double w, int i) { return (p - B[i]) * w / (w - B[i]); });
}

QsaStatus QsaICCScaleToBlackPoint16(uint32_t space, const uint16_t* in, uint16_t* out, const double B[3]) {
  return Scale16(space, in, out, B, QsaICCScaleToBlackPoint);
}

QsaStatus QsaICCScaleFromBlackPoint16(uint32_t space, const uint16_t* in, uint16_t* out, const double B[3]) {
  return Scale16(space, in, out, B, QsaICCScaleFromBlackPoint);
}
