/*
 * Turns a list of profiles into a chain of conversion steps from one colour space to another.
 * QsaICCInitColorWorld runs BuildChain, whose rounds share a Chain record and add one profile step
 * each; it then corrects adaptation, appends a conversion for a CIE output and sets the flags that
 * place curves and pair black adjustments. Those last passes read stepCount, so it is set before
 * them. Steps hold profile pointers, and profilesBorrowed decides whether releasing the world
 * frees them too.
 */
#include "cmm/world/color_world.h"

#include <cstring>

#include "cmm/world/black_point.h"
#include "cmm/world/icc_curves.h"
#include "colorlib/adapt/chromatic_adaptation.h"
#include "colorlib/icc/profile_file.h"
#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/tristimulus.h"
#include "framework/core/memory.h"

namespace {

bool IsCIE(uint32_t space) { return QsaColorSpaceIsCIE(space); }

bool TooManyChannels(uint32_t space) { return QsaColorSpaceChannels(space) > kQsaMaxChannels; }

void SetIdentity(double* m) {
  for (int i = 0; i < 9; ++i) m[i] = i % 4 == 0 ? 1 : 0;
}

void ResetStep(QsaWorldStep* step) {
  std::memset(step, 0, sizeof *step);
  QsaVectorCopy(3, QsaD50White, step->mediaWhite);
  SetIdentity(step->adaptation);
}

// The tag holds white on a 0..1 scale and mediaWhite is on 0..100, so a Y of 1 becomes 100. A
// failed read leaves the D50 set by ResetStep, which must run first.
void ReadMediaWhite(QsaWorldStep* step, QsaProfileRec* p) {
  double xyz[3];
  if (QsaICCReadColorantXYZ(QsaFourCC("wtpt"), xyz, p) == kQsaOk) QsaVectorScale(3, xyz, 100, step->mediaWhite);
}

QsaStatus InitModel(QsaWorldStep* step, QsaProfileRec* p) {
  const int16_t direction = int16_t(step->direction), intent = step->intent;
  switch (step->kind) {
    case kQsaStepMatrixToPcs:
    case kQsaStepMatrixToDevice: return QsaICCInitMatrixTrcModel(&step->model.matrixTrc, p, direction, intent);
    case kQsaStepGreyToPcs:
    case kQsaStepGreyToDevice: return QsaICCInitGreyModel(&step->model.grey, p, direction, intent);
    case kQsaStepLut: return QsaICCInitLutModel(&step->model.lut, p, direction, intent);
    default: return kQsaTooManySteps;
  }
}

void InitConversionStep(QsaWorldStep* step, uint32_t from, uint32_t to) {
  ResetStep(step);
  step->kind = kQsaStepPcsConversion;
  step->model.conversion = {from, to};
}

// Nine s15Fixed16 values of a 'chad' tag; false when it is missing or short.
bool ReadAdaptation(QsaProfileRec* p, double* m) {
  // 44 bytes are 8 of type header and nine values of 4; the last value starts at 8 + 4 * 8 = 40.
  if (!p || QsaICCGetTagSize(p, QsaFourCC("chad")) < 44) return false;
  const void* data = QsaICCGetTagData(p, QsaFourCC("chad"));
  if (!data) return false;
  QsaTagBytes tag{static_cast<const uint8_t*>(data), 44};
  for (int i = 0; i < 9; ++i) m[i] = QsaFixed16ToDouble(tag.U32(8 + 4 * i));
  return true;
}

bool Commute(const double* a1, const double* a2) {
  double p[9], q[9];
  QsaMatrixMultiply(3, a1, a2, p);
  QsaMatrixMultiply(3, a2, a1, q);
  for (int i = 0; i < 9; ++i)
    if (std::abs(q[i] - p[i]) > 0.001) return false;
  return true;
}

// The state of a world build.
struct Chain {
  QsaColorWorld* world;
  uint32_t a, b;
  int16_t n;
  QsaProfileRec** profiles;
  const int16_t* intents;
  // k counts the steps filled, i the profiles taken, and j shifts the index into intents by one
  // when the chain starts from a CIE space.
  int k = 0, i = 0, j = 0;
  QsaProfileRec* q = nullptr;
  uint32_t qSpace = 0;  // the current profile's device space as the chain sees it
  uint32_t e = 0;
  // c is the intent read with the latest profile, d the one given to the next step; -1 means not
  // yet known.
  int16_t c = -1, d = -1;
};

QsaStatus TakeProfile(Chain& ch) {
  QsaProfileRec* q = ch.profiles[ch.i];
  if (!q) return kQsaBadArgument;
  ch.q = q;
  ch.qSpace = QsaICCGetColorSpace(q);
  if (ch.i == 0 && IsCIE(ch.a) && !IsCIE(ch.qSpace)) ch.j = 1;
  // The last profile reads no entry of its own and keeps c from the one before. With a device
  // input and two profiles only intents[0] is used; with a Lab input the first profile gets
  // intents[0] towards the device and, through the shift, intents[1] on the way back.
  if (ch.intents && ch.i + 1 < ch.n) ch.c = ch.intents[ch.j + ch.i];
  if (ch.c == -1) ch.c = int16_t(QsaICCGetRenderingIntent(q));
  if (ch.i == 0 || ch.i == ch.n - 1) {
    const uint32_t f = ch.k == 0 ? ch.a : ch.b;
    if (f != 0 && !IsCIE(f) && !IsCIE(ch.qSpace)) ch.qSpace = f;  // the caller's record stays as it is
  }
  ++ch.i;
  return TooManyChannels(ch.qSpace) ? kQsaTooManyChannels : kQsaOk;
}

QsaStatus ChooseDirection(const Chain& ch, int32_t* direction, uint32_t* result) {
  const uint32_t g = ch.qSpace, h = QsaICCGetPCS(ch.q), deviceClass = QsaICCGetDeviceClass(ch.q);
  if (IsCIE(ch.e)) {
    // From a CIE space a profile normally runs towards its device. Abstract profiles, and a colour
    // space profile with a CIE side that comes first, run forward to their PCS instead; i is
    // already past the current profile, so i <= 1 means the first.
    const bool toPcs = (deviceClass == QsaFourCC("spac") && ch.i <= 1 && IsCIE(g)) || deviceClass == QsaFourCC("abst");
    *direction = toPcs ? 0 : 1;
    *result = toPcs ? h : g;
    return kQsaOk;
  }
  // A device space must match exactly; the step then runs forward, to the PCS or, for a device
  // link, to its output space.
  if (ch.e != g) return kQsaSpaceMismatch;
  *direction = 0;
  *result = h;
  return kQsaOk;
}

QsaStatus AddProfileStep(Chain& ch, int32_t direction) {
  if (ch.k == kQsaMaxWorldSteps) return kQsaTooManySteps;
  QsaWorldStep* step = &ch.world->steps[ch.k++];
  QsaStatus s = QsaICCInitStep(step, ch.q, direction, ch.d);
  // Set after QsaICCInitStep, which writes the profile's own space and would undo the caller's
  // choice.
  step->deviceSpace = ch.qSpace;
  return s;
}

// One round of the build: 0 and *done when the chain is complete.
QsaStatus BuildRound(Chain& ch, bool* done) {
  // A new profile is taken at the start, at a CIE space or after a link; at a device space the
  // current profile runs once more, back to its PCS. Device profiles A, B, C thus give four steps:
  // A to PCS, B to device, B to PCS, C to device.
  if (ch.i < ch.n && (!ch.q || IsCIE(ch.e)))
    if (QsaStatus s = TakeProfile(ch)) return s;
  if (ch.e == 0) ch.e = ch.qSpace;
  if (ch.world->inputSpace == 0) ch.world->inputSpace = ch.e;
  int32_t direction = 0;
  uint32_t result = 0;
  if (QsaStatus s = ChooseDirection(ch, &direction, &result)) return s;
  // A step from the PCS keeps the intent of the step into it, so both halves of a connection use
  // the source's intent.
  if (ch.d == -1 || direction == 0) ch.d = ch.c;
  if (QsaStatus s = AddProfileStep(ch, direction)) return s;
  ch.e = result;
  const bool deviceLink = !IsCIE(QsaICCGetPCS(ch.q));
  if (deviceLink) ch.q = nullptr;
  if (ch.i < ch.n) return kQsaOk;
  if (ch.b != 0 && ch.b != ch.e && !IsCIE(ch.b)) return kQsaNoConversion;
  if (ch.b == 0 || IsCIE(ch.e) == IsCIE(ch.b)) {
    *done = true;
    return kQsaOk;
  }
  // The last profile once more in the other direction, unless it was a link.
  return deviceLink ? kQsaNoConversion : kQsaOk;
}

QsaStatus BuildChain(Chain& ch) {
  // A CIE input fills step 0 with a conversion to Lab, which also keeps the steps of device
  // profiles that meet at a PCS in pairs 0-1, 2-3 for the adaptation correction.
  if (IsCIE(ch.a)) {
    InitConversionStep(&ch.world->steps[0], ch.a, kQsaSigLab);
    ch.world->inputSpace = ch.a;
    ch.e = kQsaSigLab;
    ch.k = 1;
  }
  bool done = false;
  while (!done)
    if (QsaStatus s = BuildRound(ch, &done)) return s;
  return kQsaOk;
}

bool LinearInXYZ(const QsaWorldStep& step) {
  if (step.kind == kQsaStepMatrixToPcs || step.kind == kQsaStepMatrixToDevice) return true;
  const QsaPcsConversion& c = step.model.conversion;
  return step.kind == kQsaStepPcsConversion && c.fromSpace == c.toSpace;
}

// Matrix steps of a chain that is linear between its tone curves move the
// curves to their outer stages.
void PlaceToneCurves(QsaColorWorld* world) {
  // One other step is enough to leave the whole chain unmarked: a matrix RGB to Lab chain ends in
  // an XYZ to Lab conversion, which is not linear.
  for (int t = 0; t < world->stepCount; ++t)
    if (!LinearInXYZ(world->steps[t])) return;
  for (int t = 0; t < world->stepCount; ++t)
    if (world->steps[t].kind != kQsaStepPcsConversion) world->steps[t].model.matrixTrc.outerCurves = 1;
}

// Whether a curve stays flat somewhere below its top (a foot, or a run it
// jumps up from) or jumps up from a foot that rises: the curve and its
// inverse then jump or turn sharply there, which a grid cannot
// interpolate.
bool FlatOrJumping(const QsaCurveSet* curve) {
  QsaCurveJump jump;
  if (QsaTrcJump(curve, &jump)) return true;
  constexpr int kSamples = 1024;
  const double top = QsaTrcEvaluate(curve, 1);
  double before = QsaTrcEvaluate(curve, 0);
  for (int i = 1; i <= kSamples; ++i) {
    const double y = QsaTrcEvaluate(curve, double(i) / kSamples);
    // Equality at the top does not count: a curve at 0 up to input 0.1 is caught at i = 1, while
    // one that climbs to its top at 0.9 and stays there is not.
    if (y == before && y < top) return true;
    before = y;
  }
  return false;
}

// A grey source's curve with a flat run or a jump runs in the first step's
// input stage, a grey destination's inverse curve in the last step's
// output stage (the others stay in the middle, where a table transform
// needs no input or output table for them).
void PlaceGreyCurves(QsaColorWorld* world) {
  if (world->stepCount <= 0) return;
  QsaWorldStep& first = world->steps[0];
  QsaWorldStep& last = world->steps[world->stepCount - 1];
  if (first.kind == kQsaStepGreyToPcs && FlatOrJumping(&first.model.grey.grey)) first.model.grey.outerCurve = 1;
  if (last.kind == kQsaStepGreyToDevice && FlatOrJumping(&last.model.grey.grey)) last.model.grey.outerCurve = 1;
}

// Whether the step's model moves the perceptual black of its PCS side
// between versions 2 and 4 (from the PCS: into version 2; to it: out of it).
bool AdjustsBlack(const QsaWorldStep& step, bool toPcs) {
  if (step.intent != kQsaIntentPerceptual) return false;
  switch (step.kind) {
    case kQsaStepMatrixToPcs:
    case kQsaStepMatrixToDevice: {
      const QsaMatrixTrcModel& m = step.model.matrixTrc;
      return m.legacyVersion && m.perceptual && (step.kind == kQsaStepMatrixToPcs) == toPcs;
    }
    case kQsaStepGreyToPcs:
    case kQsaStepGreyToDevice: {
      const QsaGreyTrcModel& m = step.model.grey;
      return m.legacyVersion && m.perceptual && (step.kind == kQsaStepGreyToPcs) == toPcs;
    }
    case kQsaStepLut: {
      const QsaLutModel& m = step.model.lut;
      return m.legacyTable && m.legacyVersion && m.perceptualTables && bool(m.forward) == toPcs;
    }
    default: return false;
  }
}

// A perceptual step into the version 4 black followed at once by one out
// of it: the two adjustments cancel, and both are left out.
void PairBlackAdjustments(QsaColorWorld* world) {
  // Just direct neighbours pair up; a conversion step between them leaves both adjustments in
  // place.
  for (int t = 0; t + 1 < world->stepCount; ++t) {
    QsaWorldStep& a = world->steps[t];
    QsaWorldStep& b = world->steps[t + 1];
    if (AdjustsBlack(a, true) && AdjustsBlack(b, false)) a.blackAdjustPaired = b.blackAdjustPaired = 1;
  }
}

// Walks the whole array, as unused steps have no profile. A profile used in both directions sits
// in neighbouring steps, and remembering the previous pointer keeps it from being freed twice.
void ReleaseWorldSteps(QsaColorWorld* world) {
  QsaProfileRec* previous = nullptr;
  for (QsaWorldStep& step : world->steps) {
    QsaICCReleaseStep(&step);
    QsaProfileRec* p = step.profile;
    step.profile = nullptr;
    step.kind = kQsaStepUnused;
    if (p && p != previous && !world->profilesBorrowed) QsaICCFreeProfile(p);
    if (p) previous = p;
  }
}

}  // namespace

QsaColorWorld* QsaICCNewColorWorld() {
  auto* world = static_cast<QsaColorWorld*>(QsaAllocMemory(sizeof(QsaColorWorld)));
  if (!world) return nullptr;
  std::memset(world, 0, sizeof *world);
  for (QsaWorldStep& step : world->steps) ResetStep(&step);
  world->shaperSampling = 1;
  return world;
}

QsaStatus QsaICCInitColorWorld(QsaColorWorld* world, uint32_t a, uint32_t b, int16_t n, QsaProfileRec** profiles,
                               const int16_t* intents) {
  if (!world) return kQsaBadArgument;
  // Set before anything can fail, so that a failed build releases its steps without freeing the
  // caller's profiles.
  world->profilesBorrowed = 1;
  world->inputSpace = 0;
  world->singleProfile = n == 1;
  if (n <= 0 || !profiles) return kQsaBadArgument;
  if (TooManyChannels(a) || TooManyChannels(b)) return kQsaTooManyChannels;
  Chain ch{world, a, b, n, profiles, intents};
  if (intents) ch.c = ch.d = intents[0];
  QsaStatus status = BuildChain(ch);
  // Steps go two by two, the one into a PCS with the one out of it. The closing CIE conversion is
  // added later and so is not part of a pair.
  for (int first = 0; first + 1 < ch.k; first += 2)
    QsaICCComputeAdaptationCorrection(&world->steps[first], &world->steps[first + 1]);
  if (!status && b != 0 && IsCIE(b) && IsCIE(ch.e)) {
    if (ch.k == kQsaMaxWorldSteps) {
      status = kQsaTooManySteps;
    } else {
      InitConversionStep(&world->steps[ch.k++], ch.e, b);
      ch.e = b;
    }
  }
  world->outputSpace = ch.e;
  world->stepCount = int16_t(ch.k);
  if (status) {
    ReleaseWorldSteps(world);
  } else {
    PlaceToneCurves(world);
    PlaceGreyCurves(world);
    PairBlackAdjustments(world);
  }
  return status;
}

QsaStatus QsaICCInitColorWorldFromLocations(QsaColorWorld* world, uint32_t a, uint32_t b, int16_t n,
                                            const QsaProfileLocation* locations, const int16_t* intents) {
  if (!world) return kQsaBadArgument;
  if (n <= 0 || !locations) return kQsaBadArgument;
  auto** list = static_cast<QsaProfileRec**>(QsaAllocMemory(n * sizeof(QsaProfileRec*)));
  if (!list) return kQsaOutOfMemory;
  int opened = 0;
  QsaStatus status = kQsaOk;
  // A failed open breaks out before the increment, so opened counts just the profiles that must be
  // freed.
  for (; opened < n && !status; ++opened) {
    status = QsaICCOpenProfile(&list[opened], &locations[opened]);
    if (status) break;
  }
  if (!status) status = QsaICCInitColorWorld(world, a, b, n, list, intents);
  // Ownership passes to the world only after success, and QsaICCDisposeColorWorld then frees the
  // profiles; until then they belong to this function.
  if (!status) world->profilesBorrowed = 0;
  else
    for (int i = 0; i < opened; ++i) QsaICCFreeProfile(list[i]);
  QsaFreeMemory(list);
  return status;
}

QsaStatus QsaICCDisposeColorWorld(QsaColorWorld* world) {
  if (!world) return kQsaNullRecord;
  ReleaseWorldSteps(world);
  QsaFreeMemory(world);
  return kQsaOk;
}

uint32_t QsaICCGetWorldInputSpace(const QsaColorWorld* world) { return world->inputSpace; }
uint32_t QsaICCGetWorldOutputSpace(const QsaColorWorld* world) { return world->outputSpace; }

QsaStatus QsaICCInitStep(QsaWorldStep* step, QsaProfileRec* p, int32_t direction, int16_t intent) {
  if (!step || !p) return kQsaBadArgument;
  ResetStep(step);
  ReadMediaWhite(step, p);
  step->profile = p;
  step->direction = direction;
  step->intent = intent;
  step->deviceSpace = QsaICCGetColorSpace(p);
  if (TooManyChannels(step->deviceSpace)) return kQsaTooManyChannels;
  if (intent == kQsaIntentRelativeBpc)
    if (QsaStatus s = QsaICCProfileBlackPoint(p, step->blackPoint)) return s;
  int32_t kind = 0;
  if (QsaStatus s = QsaICCSelectStepKind(&kind, p, direction)) return s;
  step->kind = kind;
  QsaStatus s = InitModel(step, p);
  if (s) step->kind = kQsaStepUnused;  // a failed model holds no tables
  return s;
}

// Each 'chad' matrix takes a profile's original white to D50, so its inverse applied to D50
// recovers that white. The correction combines the first inverse, a CAT02 adaptation between the
// two whites and the second matrix. It is stored in the first step alone. A missing tag, commuting
// matrices or a singular matrix leave both steps at the identity.
void QsaICCComputeAdaptationCorrection(QsaWorldStep* s1, QsaWorldStep* s2) {
  s1->adaptationCorrected = s2->adaptationCorrected = 0;
  SetIdentity(s1->adaptation);
  SetIdentity(s2->adaptation);
  double a1[9], a2[9];
  if (!s1->profile || !ReadAdaptation(s1->profile, a1) || !ReadAdaptation(s2->profile, a2)) return;
  if (Commute(a1, a2)) return;
  double a1Inverse[9], a2Inverse[9], w1[3], w2[3], m[9], bm[9];
  if (QsaMatrix3Invert(a1, a1Inverse) || QsaMatrix3Invert(a2, a2Inverse)) return;
  QsaMatrixTimesVector(3, a1Inverse, QsaD50White, w1);
  QsaMatrixTimesVector(3, a2Inverse, QsaD50White, w2);
  ChromaticAdaptation adaptation;
  adaptation.ComputeMatrix(kQsaAdaptCAT02, w1, w2, 1.0);
  adaptation.GetMatrix(bm);
  QsaMatrixMultiply(3, a1Inverse, bm, m);
  QsaMatrixMultiply(3, m, a2, s1->adaptation);
  s1->adaptationCorrected = 1;
}

// Reads the first four bytes of the tag, where ICC data keeps its type signature. A null profile,
// a shorter tag and a failed read all answer 0.
uint32_t QsaICCTagTypeOf(QsaProfileRec* p, uint32_t signature) {
  uint32_t type = 0;
  const uint32_t length = 4;
  if (!p || QsaICCGetTagSize(p, signature) < 4) return 0;
  return QsaICCReadTagBytes(p, signature, 0, &length, &type) == kQsaOk ? type : 0;
}
