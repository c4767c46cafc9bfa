#include "cmm/world/step_models.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cmm/world/color_world.h"
#include "cmm/world/word_scale.h"
#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/pixel_encodings.h"
#include "colorlib/spaces/tristimulus.h"

namespace {

bool HasTag(const QsaProfileRec* p, uint32_t signature) {
  int found = 0;
  QsaICCFindTag(p, signature, &found);
  return found != 0;
}

bool HasAll(const QsaProfileRec* p, std::initializer_list<uint32_t> tags) {
  for (uint32_t t : tags)
    if (!HasTag(p, t)) return false;
  return true;
}

bool PcsIsTristimulus(const QsaProfileRec* p) {
  uint32_t pcs = QsaICCGetPCS(p);
  return pcs == kQsaSigXYZ || pcs == kQsaSigLab;
}

// RGB scanners and displays: the table of the direction, else matrix and curves.
QsaStatus RgbKind(const QsaProfileRec* p, int32_t direction, QsaStatus missing, int32_t* kind) {
  if (HasTag(p, direction == 0 ? QsaFourCC("A2B0") : QsaFourCC("B2A0"))) {
    *kind = kQsaStepLut;
    return kQsaOk;
  }
  if (!HasAll(p, {QsaFourCC("rXYZ"), QsaFourCC("gXYZ"), QsaFourCC("bXYZ"), QsaFourCC("rTRC"), QsaFourCC("gTRC"), QsaFourCC("bTRC")})) return missing;
  *kind = direction == 0 ? kQsaStepMatrixToPcs : kQsaStepMatrixToDevice;
  return kQsaOk;
}

QsaStatus GreyKind(const QsaProfileRec* p, int32_t direction, QsaStatus missing, int32_t* kind) {
  if (!HasTag(p, QsaFourCC("kTRC"))) return missing;
  *kind = direction == 0 ? kQsaStepGreyToPcs : kQsaStepGreyToDevice;
  return kQsaOk;
}

QsaStatus ScannerKind(const QsaProfileRec* p, int32_t direction, int32_t* kind) {
  if (!PcsIsTristimulus(p)) return kQsaScannerPcs;
  if (!HasTag(p, QsaFourCC("wtpt"))) return kQsaScannerTagMissing;
  uint32_t space = QsaICCGetColorSpace(p);
  if (space == kQsaSigGray) return GreyKind(p, direction, kQsaScannerTagMissing, kind);
  if (space == kQsaSigCMYK) {
    if (!HasTag(p, QsaFourCC("A2B0"))) return kQsaScannerTagMissing;
    if (direction != 0) return kQsaSpaceMismatch;
    *kind = kQsaStepLut;
    return kQsaOk;
  }
  if (space == kQsaSigRGB || space == kQsaSig3Color) return RgbKind(p, direction, kQsaScannerTagMissing, kind);
  return kQsaScannerSpace;
}

QsaStatus DisplayKind(const QsaProfileRec* p, int32_t direction, int32_t* kind) {
  if (!PcsIsTristimulus(p)) return kQsaDisplayPcs;
  if (!HasTag(p, QsaFourCC("wtpt"))) return kQsaDisplayTagMissing;
  uint32_t space = QsaICCGetColorSpace(p);
  if (space == kQsaSigGray) return GreyKind(p, direction, kQsaDisplayTagMissing, kind);
  if (space == kQsaSigRGB) return RgbKind(p, direction, kQsaDisplayTagMissing, kind);
  return kQsaDisplaySpace;
}

QsaStatus PrinterKind(const QsaProfileRec* p, int32_t direction, int32_t* kind) {
  if (!PcsIsTristimulus(p)) return kQsaPrinterPcs;
  if (!HasTag(p, QsaFourCC("wtpt"))) return kQsaPrinterTagMissing;
  if (QsaICCGetColorSpace(p) == kQsaSigGray) return GreyKind(p, direction, kQsaPrinterTagMissing, kind);
  bool enough = direction == 0 && HasTag(p, QsaFourCC("A2B1"));
  if (!enough && !((HasTag(p, QsaFourCC("A2B0")) || HasTag(p, QsaFourCC("A2B1"))) &&
                   (HasTag(p, QsaFourCC("B2A0")) || HasTag(p, QsaFourCC("B2A1")))))
    return kQsaPrinterTagMissing;
  *kind = kQsaStepLut;
  return kQsaOk;
}

QsaStatus OtherClassKind(const QsaProfileRec* p, uint32_t deviceClass, int32_t* kind) {
  *kind = kQsaStepLut;
  if (deviceClass == QsaFourCC("spac")) {
    if (!PcsIsTristimulus(p)) return kQsaColorSpacePcs;
    if (!HasAll(p, {QsaFourCC("wtpt"), QsaFourCC("A2B0"), QsaFourCC("B2A0")})) return kQsaColorSpaceTagMissing;
    return kQsaOk;
  }
  if (deviceClass == QsaFourCC("abst")) {
    if (!PcsIsTristimulus(p)) return kQsaAbstractPcs;
    if (!HasTag(p, QsaFourCC("wtpt"))) return kQsaAbstractTagMissing;
    if (!QsaColorSpaceIsCIE(QsaICCGetColorSpace(p))) return kQsaAbstractSpace;
    return HasTag(p, QsaFourCC("A2B0")) ? kQsaOk : kQsaAbstractTagMissing;
  }
  if (deviceClass == QsaFourCC("link")) return HasTag(p, QsaFourCC("A2B0")) ? kQsaOk : kQsaLinkTagMissing;
  *kind = kQsaStepUnused;
  return kQsaUnknownProfileClass;
}

bool IsLegacyVersion(const QsaProfileRec* p) { return p->header.version < 0x04000000u; }

QsaStatus CurvesFromTag(QsaProfileRec* p, uint32_t signature, QsaCurveSet* set) {
  std::memset(set, 0, sizeof *set);
  void* data = QsaICCGetTagData(p, signature);
  if (!data) return kQsaBadArgument;
  set->active = 1;
  return QsaICCCurvesFromCurveTags({static_cast<const uint8_t*>(data), QsaICCGetTagSize(p, signature)}, 0, 1, set);
}

// The fields that the matrix and grey models share.
template <typename Model>
void InitModelHeader(Model* m, const QsaProfileRec* p, int16_t direction, int16_t intent) {
  std::memset(m, 0, sizeof *m);
  m->legacyVersion = IsLegacyVersion(p);
  m->perceptual = intent == kQsaIntentPerceptual || intent == kQsaIntentAbsolutePerceptual;
  m->forward = direction == 0;
  m->pcs = QsaICCGetPCS(p);
}

double Unit(uint16_t w) { return w / 65535.0; }

// QsaMatrixTimesVector of three, inline (the same sums, so that out may be v).
void Times3(const double* m, const double* v, double* out) {
  double r[3];
  for (int i = 0; i < 3; ++i) {
    double sum = 0.0;
    for (int k = 0; k < 3; ++k) sum += m[i * 3 + k] * v[k];
    r[i] = sum;
  }
  for (int i = 0; i < 3; ++i) out[i] = r[i];
}

void LinearizeRgb(const QsaMatrixTrcModel& m, double* v) {
  v[0] = QsaTrcEvaluate(&m.red, v[0]);
  v[1] = QsaTrcEvaluate(&m.green, v[1]);
  v[2] = QsaTrcEvaluate(&m.blue, v[2]);
}

// The perceptual adjustment of a version 2 model inside a chain of profiles.
QsaStatus AdjustLegacyBlack(uint32_t legacy, uint32_t perceptual, uint32_t singleProfile, bool toVersion4,
                            uint16_t* words, uint32_t space) {
  if (!legacy || singleProfile) return kQsaOk;
  return QsaICCAdjustPerceptualBlack(perceptual, toVersion4, words, space);
}

}  // namespace

QsaStatus QsaICCSelectStepKind(int32_t* kind, QsaProfileRec* p, int32_t direction) {
  if (!kind || !p) return kQsaBadArgument;
  *kind = kQsaStepUnused;
  uint32_t deviceClass = QsaICCGetDeviceClass(p);
  if (deviceClass == QsaFourCC("scnr")) return ScannerKind(p, direction, kind);
  if (deviceClass == QsaFourCC("mntr")) return DisplayKind(p, direction, kind);
  if (deviceClass == QsaFourCC("prtr")) return PrinterKind(p, direction, kind);
  return OtherClassKind(p, deviceClass, kind);
}

QsaStatus QsaICCFindLutTag(uint32_t wanted, uint32_t* found, QsaProfileRec* p) {
  *found = wanted;
  if (HasTag(p, wanted)) return kQsaOk;
  if (wanted == QsaFourCC("A2B1") || wanted == QsaFourCC("A2B2")) *found = QsaFourCC("A2B0");
  else if (wanted == QsaFourCC("B2A1") || wanted == QsaFourCC("B2A2")) *found = QsaFourCC("B2A0");
  else return kQsaTagMissing;
  return HasTag(p, *found) ? kQsaOk : kQsaTagMissing;
}

QsaStatus QsaICCReadColorantXYZ(uint32_t tag, double xyz[3], QsaProfileRec* p) {
  uint8_t bytes[20];
  uint32_t length = sizeof bytes;
  if (QsaICCGetTagSize(p, tag) < sizeof bytes) return kQsaTagMissing;
  if (QsaStatus s = QsaICCReadTag(p, tag, &length, bytes)) return s;
  QsaTagBytes view{bytes, sizeof bytes};
  for (int i = 0; i < 3; ++i) xyz[i] = QsaFixed16ToDouble(view.U32(8 + 4 * i));
  return kQsaOk;
}

QsaStatus QsaICCInitMatrixTrcModel(QsaMatrixTrcModel* m, QsaProfileRec* p, int16_t direction, int16_t intent) {
  InitModelHeader(m, p, direction, intent);
  QsaStatus s = QsaICCReadColorantXYZ(QsaFourCC("rXYZ"), m->redColorant, p);
  if (!s) s = QsaICCReadColorantXYZ(QsaFourCC("gXYZ"), m->greenColorant, p);
  if (!s) s = QsaICCReadColorantXYZ(QsaFourCC("bXYZ"), m->blueColorant, p);
  if (!s) s = CurvesFromTag(p, QsaFourCC("rTRC"), &m->red);
  if (!s) s = CurvesFromTag(p, QsaFourCC("gTRC"), &m->green);
  if (!s) s = CurvesFromTag(p, QsaFourCC("bTRC"), &m->blue);
  for (int r = 0; r < 3 && !s; ++r) {
    m->matrix[3 * r] = m->redColorant[r];
    m->matrix[3 * r + 1] = m->greenColorant[r];
    m->matrix[3 * r + 2] = m->blueColorant[r];
  }
  if (!s && direction != 0) s = QsaMatrix3Invert(m->matrix, m->matrix);
  for (QsaCurveSet* curve : {&m->red, &m->green, &m->blue})
    if (!s && direction != 0) s = QsaICCIndexInverse(curve);
  if (s) {
    QsaICCReleaseCurveSet(&m->red);
    QsaICCReleaseCurveSet(&m->green);
    QsaICCReleaseCurveSet(&m->blue);
  }
  return s;
}

QsaStatus QsaICCInitGreyModel(QsaGreyTrcModel* m, QsaProfileRec* p, int16_t direction, int16_t intent) {
  InitModelHeader(m, p, direction, intent);
  QsaStatus s = CurvesFromTag(p, QsaFourCC("kTRC"), &m->grey);
  if (!s && direction != 0) s = QsaICCIndexInverse(&m->grey);
  if (!s && direction != 0) m->jumps = QsaTrcJump(&m->grey, &m->jump);
  if (s) QsaICCReleaseCurveSet(&m->grey);
  return s;
}

QsaStatus QsaICCEvalMatrixTrcToPcs(const QsaWorldStep* step, const uint16_t* in, uint16_t* out, uint32_t flags,
                                   uint32_t singleProfile) {
  const QsaMatrixTrcModel& m = step->model.matrixTrc;
  double v[3] = {Unit(in[0]), Unit(in[1]), Unit(in[2])};
  double range = 1;
  if (QsaStageRuns(flags, m.outerCurves ? kQsaStageInput : kQsaStageMiddle)) LinearizeRgb(m, v);
  if (QsaStageRuns(flags, kQsaStageMiddle)) {
    Times3(m.matrix, v, v);
    range = 2.0;
  }
  for (int i = 0; i < 3; ++i) out[i] = QsaWordOf(v[i], 0, range);
  if (!QsaStageRuns(flags, kQsaStageOutput)) return kQsaOk;
  return AdjustLegacyBlack(m.legacyVersion, m.perceptual, singleProfile, true, out, kQsaSigXYZ);
}

QsaStatus QsaICCEvalMatrixTrcToDevice(const QsaWorldStep* step, const uint16_t* in, uint16_t* out, uint32_t flags,
                                      uint32_t singleProfile) {
  const QsaMatrixTrcModel& m = step->model.matrixTrc;
  uint16_t w[kQsaMaxChannels];
  std::memcpy(w, in, sizeof w);
  if (QsaStageRuns(flags, kQsaStageInput))
    if (QsaStatus s = AdjustLegacyBlack(m.legacyVersion, m.perceptual, singleProfile, false, w, kQsaSigXYZ))
      return s;
  const bool middle = QsaStageRuns(flags, kQsaStageMiddle);
  double v[3];
  for (int i = 0; i < 3; ++i) v[i] = middle ? w[i] * 1.99997 / 65535 : Unit(w[i]);
  if (middle) Times3(m.matrix, v, v);
  if (QsaStageRuns(flags, m.outerCurves ? kQsaStageOutput : kQsaStageMiddle)) {
    for (double& x : v) x = QsaClamp(x, 0, 1);
    v[0] = QsaTrcInverse(&m.red, v[0]);
    v[1] = QsaTrcInverse(&m.green, v[1]);
    v[2] = QsaTrcInverse(&m.blue, v[2]);
  }
  for (int i = 0; i < 3; ++i) out[i] = QsaWordOf(v[i], 0, 1);
  return kQsaOk;
}

namespace {

const QsaCurveSet* TrcOf(const QsaMatrixTrcModel& m, int c) { return c == 0 ? &m.red : c == 1 ? &m.green : &m.blue; }

// An earlier channel whose stage is the same as channel c's, or -1.
int EarlierAlike(const QsaMatrixTrcModel& m, int c) {
  if (!m.outerCurves) return c > 0 ? 0 : -1;  // the stage passes every channel through
  for (int e = 0; e < c; ++e)
    if (QsaCurvesEqual(TrcOf(m, c), 0, TrcOf(m, e), 0)) return e;
  return -1;
}

}  // namespace

bool QsaICCMatrixStageRamps(const QsaWorldStep* step, uint32_t flags, uint16_t* ramps) {
  const QsaMatrixTrcModel& m = step->model.matrixTrc;
  const bool toPcs = step->kind == kQsaStepMatrixToPcs;
  if (flags != (toPcs ? kQsaStageInput : kQsaStageOutput)) return false;
  for (int c = 0; c < 3; ++c) {
    uint16_t* ramp = ramps + size_t(c) * 65536;
    if (const int e = EarlierAlike(m, c); e >= 0) {
      std::memcpy(ramp, ramps + size_t(e) * 65536, 65536 * sizeof *ramp);
      continue;
    }
    for (uint32_t w = 0; w < 65536; ++w) {
      double v = Unit(uint16_t(w));
      if (m.outerCurves) v = toPcs ? QsaTrcEvaluate(TrcOf(m, c), v) : QsaTrcInverse(TrcOf(m, c), QsaClamp(v, 0, 1));
      ramp[w] = QsaWordOf(v, 0, 1);
    }
  }
  return true;
}

namespace {

// What the stage of a grey step that runs its curve in an outer stage
// hands on to the middle of the chain or takes from it: the light as CIE
// lightness over 0..1 (an XYZ PCS's Y converted, a Lab PCS's L as it
// stands), which a grid interpolates evenly from Lab and keeps fine near
// black.
double HandedLight(const QsaGreyTrcModel& m, double light) {
  return m.pcs == kQsaSigXYZ ? QsaLightnessFromY(100 * QsaClamp(light, 0, 1)) / 100 : light;
}
double LightHanded(const QsaGreyTrcModel& m, double handed) {
  return m.pcs == kQsaSigXYZ ? QsaYFromLightness(100 * handed) / 100 : handed;
}

// A light of the PCS (Y, or L over 0..1) as Y over 0..1, and back.
double YOfLight(const QsaGreyTrcModel& m, double light) {
  return m.pcs == kQsaSigXYZ ? light : QsaYFromLightness(100 * light) / 100;
}
double LightOfY(const QsaGreyTrcModel& m, double y) {
  return m.pcs == kQsaSigXYZ ? y : QsaLightnessFromY(100 * y) / 100;
}

// A light between the values on either side of a jump of the curve that
// 8-bit codes and 16-bit words both hold goes to the one that shows the
// nearer lightness, so that both depths give the same and none rounds a
// light just past the jump onto the foot; a flat foot keeps the lights
// below the jump (x, the inverse, holds them at its end).
double AcrossJump(const QsaGreyTrcModel& m, double light, double x) {
  const QsaCurveJump& jump = m.jump;
  if (light <= jump.low || light >= jump.high) return x;
  if (jump.flatFoot) return x < jump.at ? jump.below : jump.above;
  const double lightness = HandedLight(m, light);
  return lightness - HandedLight(m, jump.low) < HandedLight(m, jump.high) - lightness ? jump.below : jump.above;
}

// The grey word (ink: 0 is white) of a light of a grey step to device.
uint16_t GreyInk(const QsaGreyTrcModel& m, double light) {
  light = QsaClamp(light, 0, 1);
  double x = QsaTrcInverse(&m.grey, light);
  if (m.jumps) x = AcrossJump(m, light, x);
  return uint16_t(QsaClamp(1 - x, 0, 1) * 65535);
}

// The black that a grey step to the PCS compensates (black-point
// compensation takes it to black), as Y over 0..1; 0 without compensation.
double CompensatedBlack(const QsaWorldStep& step) {
  return step.intent == kQsaIntentRelativeBpc ? step.blackPoint[1] / 100 : 0;
}

// A light of the PCS measured from that black up to the white (none below
// it), and back.  The input stage of a grey step to the PCS that runs its
// curve hands on its lights so measured: between the black and the white
// the compensation is a straight line in Y, and below the black, where it
// clips, the grid gets no lights to interpolate across the clip from.
double AboveBlack(const QsaGreyTrcModel& m, double black, double light) {
  if (black <= 0) return light;
  return LightOfY(m, QsaClamp((YOfLight(m, light) - black) / (1 - black), 0, 1));
}
double FromBlack(const QsaGreyTrcModel& m, double black, double above) {
  if (black <= 0) return above;
  return LightOfY(m, black + (1 - black) * YOfLight(m, above));
}

// The light of a grey word (ink: 0 is white) of a grey step to the PCS,
// and the word of it that its input stage hands on when the curve runs
// there.
double GreyLight(const QsaGreyTrcModel& m, uint16_t ink) {
  return QsaClamp(QsaTrcEvaluate(&m.grey, 1 - Unit(ink)), 0, 1);
}
uint16_t GreyWord(const QsaWorldStep& step, uint16_t ink) {
  const QsaGreyTrcModel& m = step.model.grey;
  return QsaWordOf(HandedLight(m, AboveBlack(m, CompensatedBlack(step), GreyLight(m, ink))), 0, 1);
}

// The word of f at every word: f taken at every 16th word and halfway
// between, the words between drawn on the line where the halfway word
// lies within a word of it, and each word taken where not (a knee, a
// jump, the steep start of a gamma).
template <typename F>
void SampleRamp(const F& f, uint16_t* ramp) {
  constexpr uint32_t kSpan = 16;
  int32_t a = ramp[0] = f(0);
  for (uint32_t start = 0; start < 65535; start += kSpan) {
    const uint32_t end = std::min(start + kSpan, 65535u), length = end - start;
    const int32_t b = ramp[end] = f(end);
    const bool straight = std::abs(2 * int32_t(f(start + length / 2)) - a - b) <= 2;
    for (uint32_t w = start + 1; w < end; ++w)
      ramp[w] = straight ? uint16_t(std::lround(a + double(b - a) * (w - start) / length)) : f(w);
    a = b;
  }
}

}  // namespace

QsaStatus QsaICCEvalGreyToPcs(const QsaWorldStep* step, const uint16_t* in, uint16_t* out, uint32_t flags,
                              uint32_t singleProfile) {
  const QsaGreyTrcModel& m = step->model.grey;
  if (out != in) std::memmove(out, in, kQsaMaxChannels * sizeof *out);
  const bool middle = QsaStageRuns(flags, kQsaStageMiddle);
  const bool evaluates = m.outerCurve ? QsaStageRuns(flags, kQsaStageInput) : middle;
  if (evaluates && !middle) out[0] = GreyWord(*step, in[0]);
  if (middle) {
    const double y =
        evaluates ? GreyLight(m, in[0]) : FromBlack(m, CompensatedBlack(*step), LightHanded(m, Unit(in[0])));
    if (m.pcs == kQsaSigLab) {
      out[0] = uint16_t(y * 65535);
      out[1] = out[2] = 32896;
    } else if (m.pcs == kQsaSigXYZ) {
      out[0] = uint16_t(y * 31594.89742346135);
      out[1] = uint16_t(y * 32767.991519872798);
      out[2] = uint16_t(y * 27030.31620474307);
    } else {
      return kQsaGreyPcsUnknown;
    }
  }
  if (!QsaStageRuns(flags, kQsaStageOutput)) return kQsaOk;
  return AdjustLegacyBlack(m.legacyVersion, m.perceptual, singleProfile, true, out, m.pcs);
}

QsaStatus QsaICCEvalGreyToDevice(const QsaWorldStep* step, const uint16_t* in, uint16_t* out, uint32_t flags,
                                 uint32_t singleProfile) {
  const QsaGreyTrcModel& m = step->model.grey;
  if (out != in) std::memmove(out, in, kQsaMaxChannels * sizeof *out);
  if (QsaStageRuns(flags, kQsaStageInput))
    if (QsaStatus s = AdjustLegacyBlack(m.legacyVersion, m.perceptual, singleProfile, false, out, m.pcs)) return s;
  const bool middle = QsaStageRuns(flags, kQsaStageMiddle);
  const bool inverts = m.outerCurve ? QsaStageRuns(flags, kQsaStageOutput) : middle;
  double v;
  if (!middle) v = LightHanded(m, Unit(out[0]));
  else if (m.pcs == kQsaSigLab) v = Unit(out[0]);
  else if (m.pcs == kQsaSigXYZ) v = out[1] * 1.99997 / 65535;
  else return kQsaGreyPcsUnknown;
  if (inverts) out[0] = GreyInk(m, v);
  else if (middle) out[0] = QsaWordOf(HandedLight(m, v), 0, 1);
  return kQsaOk;
}

bool QsaICCGreyStageRamps(const QsaWorldStep* step, uint32_t flags, uint16_t* ramps) {
  const QsaGreyTrcModel& m = step->model.grey;
  if (!m.outerCurve) return false;
  if (step->kind == kQsaStepGreyToPcs && flags == kQsaStageInput)
    SampleRamp([step](uint32_t w) { return GreyWord(*step, uint16_t(w)); }, ramps);
  else if (step->kind == kQsaStepGreyToDevice && flags == kQsaStageOutput)
    SampleRamp([&m](uint32_t w) { return GreyInk(m, LightHanded(m, Unit(uint16_t(w)))); }, ramps);
  else
    return false;
  return true;
}

void QsaICCPerceptualBlackXYZ(bool toVersion4, double* xyz) {
  static const double kBlack[3] = {0.336, 0.34731, 0.287};
  static const double kTo4[3] = {0.9965152457996266, 0.9965269, 0.9965207903988362};
  static const double kFrom4[3] = {1.0034969401773448, 1.0034852044636227, 1.0034913567631352};
  for (int i = 0; i < 3; ++i) xyz[i] = toVersion4 ? kTo4[i] * xyz[i] + kBlack[i] : (xyz[i] - kBlack[i]) * kFrom4[i];
}

QsaStatus QsaICCAdjustPerceptualBlack(uint32_t perceptual, bool toVersion4, uint16_t* words, uint32_t space) {
  if (!perceptual) return kQsaOk;
  double c[kQsaMaxChannels] = {};
  const QsaWordScale* scale = QsaWordScale::OfConnectionSpace(space);
  if (scale) scale->FromWords(words, c);
  else if (QsaStatus s = QsaColorFromWords(space, words, c)) return s;
  if (space == kQsaSigLab)
    if (QsaStatus s = QsaColorConvertTristimulusImpl(kQsaSigLab, c, kQsaSigXYZ, c)) return s;
  QsaICCPerceptualBlackXYZ(toVersion4, c);
  if (space == kQsaSigLab)
    if (QsaStatus s = QsaColorConvertTristimulusImpl(kQsaSigXYZ, c, kQsaSigLab, c)) return s;
  if (!scale) return QsaColorToWords(space, c, words);
  scale->ToWords(c, words);
  return kQsaOk;
}

void QsaICCReleaseStep(QsaWorldStep* step) {
  if (!step) return;
  switch (step->kind) {
    case kQsaStepMatrixToPcs:
    case kQsaStepMatrixToDevice:
      QsaICCReleaseCurveSet(&step->model.matrixTrc.red);
      QsaICCReleaseCurveSet(&step->model.matrixTrc.green);
      QsaICCReleaseCurveSet(&step->model.matrixTrc.blue);
      break;
    case kQsaStepGreyToPcs:
    case kQsaStepGreyToDevice:
      QsaICCReleaseCurveSet(&step->model.grey.grey);
      break;
    case kQsaStepLut:
      QsaICCReleaseCurveSet(&step->model.lut.inputCurves);
      QsaICCReleaseCurveSet(&step->model.lut.outputCurves);
      QsaICCReleaseCurveSet(&step->model.lut.middleCurves);
      break;
    default:
      break;
  }
}
