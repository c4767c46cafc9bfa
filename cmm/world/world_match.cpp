// Single colours through the steps of a colour world.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "cmm/world/black_point.h"
#include "cmm/world/color_world.h"
#include "cmm/world/word_scale.h"
#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/pixel_encodings.h"
#include "colorlib/spaces/tristimulus.h"

namespace {

bool WhiteScaled(int16_t intent) { return intent == kQsaIntentAbsolute || intent == kQsaIntentAbsolutePerceptual; }

int Channels(uint32_t space) {
  int n = QsaColorSpaceChannels(space);
  return n < 0 ? 0 : (n > kQsaMaxChannels ? kQsaMaxChannels : n);
}

// The colours of a run: count colours of kQsaMaxChannels words each.
struct Colors {
  uint16_t* words;
  size_t count;
  uint16_t* At(size_t i) const { return words + i * kQsaMaxChannels; }
};

// Decodes the words of from, converts to to and encodes them again.
QsaStatus ConvertWords(uint32_t from, uint32_t to, Colors colors) {
  const QsaWordScale in(from), out(to);
  for (size_t i = 0; i < colors.count; ++i) {
    double c[kQsaMaxChannels] = {};
    in.FromWords(colors.At(i), c);
    if (QsaStatus s = QsaColorConvertTristimulus(from, c, to, c)) return s;
    out.ToWords(c, colors.At(i));
  }
  return kQsaOk;
}

// XYZ of the words, changed by f, back into the space; colours for which
// kept(words, values) holds are left as they are.
template <typename Kept, typename F>
QsaStatus InXYZ(uint32_t space, Colors colors, Kept kept, F f) {
  const QsaWordScale scale(space);
  for (size_t i = 0; i < colors.count; ++i) {
    double c[kQsaMaxChannels] = {};
    scale.FromWords(colors.At(i), c);
    if (kept(colors.At(i), c)) continue;
    if (QsaStatus s = QsaColorConvertTristimulus(space, c, kQsaSigXYZ, c)) return s;
    f(c);
    if (QsaStatus s = QsaColorConvertTristimulus(kQsaSigXYZ, c, space, c)) return s;
    scale.ToWords(c, colors.At(i));
  }
  return kQsaOk;
}

// Scaling by the ratio of two whites that differ by a part in ten thousand
// or less, as a media white that is D50 up to the step of its stored
// number does, moves most colours by far less than half a word: those are
// left as they are, the move of each channel bounded from its value
// without powers, with room for the rounding of the conversion to XYZ and
// back.
constexpr double kNearWhites = 1e-4;
constexpr double kWordRoom = 0.45;
// The straight part of the lightness function goes out with slope 7.787
// and comes back with 3·(6/29)²: a round trip moves it by this much.
constexpr double kLabRoundTrip = 5e-6;

// How far the cube-root coordinate f of a Lab channel moves when its XYZ
// is scaled by 1 ± e: f·e/3 on the cube-root part, (f − 16/116)·e on the
// straight part; near the joint the two parts' thresholds differ.
double LabCoordinateMove(double f, double e) {
  constexpr double kJoint = 6.0 / 29, kBand = 1e-4;
  if (f >= kJoint + kBand) return 0.34 * f * e;
  if (f <= kJoint - kBand) return std::fabs(f - 16.0 / 116) * (e + kLabRoundTrip);
  return 1;
}

// Whether scaling XYZ by 1 ± e[i] leaves the words of a colour as they are.
bool WordsKept(uint32_t space, const uint16_t* words, const double* values, const double* e) {
  if (space == kQsaSigXYZ)
    return words[0] * e[0] < kWordRoom && words[1] * e[1] < kWordRoom && words[2] * e[2] < kWordRoom;
  const double fy = (values[0] + 16) / 116, fx = fy + 0.002 * values[1], fz = fy - 0.005 * values[2];
  const double x = LabCoordinateMove(fx, e[0]), y = LabCoordinateMove(fy, e[1]), z = LabCoordinateMove(fz, e[2]);
  // L, a and b are 116·fy − 16, 500·(fx − fy) and 200·(fy − fz), at
  // 655.35, 257 and 257 words a unit.
  return 116 * y * 655.35 < kWordRoom && 500 * (x + y) * 257 < kWordRoom && 200 * (y + z) * 257 < kWordRoom;
}

QsaStatus ScaleByWhites(uint32_t space, Colors colors, const double* from, const double* to) {
  double e[3];
  for (int i = 0; i < 3; ++i) e[i] = std::fabs(to[i] / from[i] - 1);
  const bool near = (space == kQsaSigLab || space == kQsaSigXYZ) && std::max({e[0], e[1], e[2]}) <= kNearWhites;
  const auto kept = [&](const uint16_t* words, const double* values) {
    return near && WordsKept(space, words, values, e);
  };
  return InXYZ(space, colors, kept, [&](double* xyz) { QsaXYZScaleByWhites(from, xyz, to, xyz); });
}

QsaStatus ApplyAdaptationMatrix(const double* m, uint32_t space, Colors colors) {
  const auto never = [](const uint16_t*, const double*) { return false; };
  return InXYZ(space, colors, never, [&](double* xyz) {
    QsaMatrixTimesVector(3, m, xyz, xyz);
    for (int i = 0; i < 3; ++i) xyz[i] = xyz[i] <= 0 ? 0 : xyz[i];
  });
}

// f(step, words, words, flags, singleProfile) on each colour.
template <typename F>
QsaStatus EachColor(F f, const QsaWorldStep* step, Colors colors, uint32_t flags, uint32_t single) {
  for (size_t i = 0; i < colors.count; ++i)
    if (QsaStatus s = f(step, colors.At(i), colors.At(i), flags, single)) return s;
  return kQsaOk;
}

template <typename F>
QsaStatus EachColor(F f, uint32_t space, Colors colors, const double* b) {
  for (size_t i = 0; i < colors.count; ++i)
    if (QsaStatus s = f(space, colors.At(i), colors.At(i), b)) return s;
  return kQsaOk;
}

QsaStatus EvalConversion(const QsaWorldStep* step, Colors colors, uint32_t* space, uint32_t flags) {
  const QsaPcsConversion& c = step->model.conversion;
  *space = c.toSpace;
  if (!QsaStageRuns(flags, kQsaStageMiddle) || c.fromSpace == c.toSpace) return kQsaOk;
  return ConvertWords(c.fromSpace, c.toSpace, colors);
}

QsaStatus EvalModel(const QsaWorldStep* step, Colors colors, uint32_t flags, uint32_t single) {
  switch (step->kind) {
    case kQsaStepMatrixToPcs: return EachColor(QsaICCEvalMatrixTrcToPcs, step, colors, flags, single);
    case kQsaStepMatrixToDevice: return EachColor(QsaICCEvalMatrixTrcToDevice, step, colors, flags, single);
    case kQsaStepGreyToPcs: return EachColor(QsaICCEvalGreyToPcs, step, colors, flags, single);
    case kQsaStepGreyToDevice: return EachColor(QsaICCEvalGreyToDevice, step, colors, flags, single);
    case kQsaStepLut: return QsaICCEvalLutColors(step, colors.words, colors.count, flags, single);
    default: return kQsaUnknownStepKind;
  }
}

// Into the step's own PCS encoding: white scaling and black-point scaling.
QsaStatus PrepareIncoming(const QsaWorldStep* step, uint32_t x, Colors colors, uint32_t flags) {
  if (!QsaColorSpaceIsCIE(x)) return kQsaOk;
  if (WhiteScaled(step->intent)) return ScaleByWhites(x, colors, step->mediaWhite, QsaD50White);
  if (step->direction == 1 && step->intent == kQsaIntentRelativeBpc && QsaStageRuns(flags, kQsaStageInput))
    return EachColor(QsaICCScaleToBlackPoint16, x, colors, step->blackPoint);
  return kQsaOk;
}

QsaStatus FinishOutgoing(const QsaWorldStep* step, uint32_t y, Colors colors, uint32_t flags) {
  if (!QsaColorSpaceIsCIE(y)) return kQsaOk;
  if (WhiteScaled(step->intent)) return ScaleByWhites(y, colors, QsaD50White, step->mediaWhite);
  if (step->direction == 0 && step->intent == kQsaIntentRelativeBpc && QsaStageRuns(flags, kQsaStageOutput))
    return EachColor(QsaICCScaleFromBlackPoint16, y, colors, step->blackPoint);
  return kQsaOk;
}

QsaStatus EvalProfileStep(const QsaWorldStep* step, Colors colors, uint32_t* space, uint32_t flags, uint32_t single) {
  uint32_t x = 0, y = 0;
  if (QsaStatus s = QsaICCStepSpaces(step, flags, &x, &y)) return s;
  if (*space == 0) *space = x;
  if (*space != x)
    if (QsaStatus s = ConvertWords(*space, x, colors)) return s;
  *space = x;
  if (QsaStatus s = PrepareIncoming(step, x, colors, flags)) return s;
  if (QsaStatus s = EvalModel(step, colors, flags, single)) return s;
  const bool perceptual = step->intent == kQsaIntentPerceptual || step->intent == kQsaIntentAbsolutePerceptual;
  if (QsaColorSpaceIsCIE(y) && step->adaptationCorrected && !perceptual)
    if (QsaStatus s = ApplyAdaptationMatrix(step->adaptation, y, colors)) return s;
  *space = y;
  return FinishOutgoing(step, y, colors, flags);
}

// One step on a run of colours that all stand in *space.
QsaStatus EvalStepColors(const QsaWorldStep* step, Colors colors, uint32_t* space, uint32_t flags, uint32_t single) {
  if (step->kind == kQsaStepPcsConversion) return EvalConversion(step, colors, space, flags);
  return EvalProfileStep(step, colors, space, flags, single);
}

// The stage flags of step t of the chain.
uint32_t ChainFlags(const QsaColorWorld* world, int t, bool inner) {
  uint32_t flags = kQsaStageAll;
  if (inner && t == 0) flags &= ~kQsaStageInput;
  if (inner && t == world->stepCount - 1) flags &= ~kQsaStageOutput;
  return flags;
}

// The chain on a run of colours in the input space; their final space.
QsaStatus MatchRun(const QsaColorWorld* world, Colors colors, bool inner, uint32_t* space) {
  *space = world->inputSpace;
  QsaStatus status = kQsaOk;
  for (int t = 0; t < world->stepCount && !status; ++t) {
    // Paired black adjustments cancel along the chain (a step evaluated
    // alone still makes its own).
    const QsaWorldStep& step = world->steps[t];
    status = EvalStepColors(&step, colors, space, ChainFlags(world, t, inner),
                            world->singleProfile || step.blackAdjustPaired);
  }
  return status;
}

// f on the whole run; where that fails, again colour by colour from the
// words given, so that the first colour to fail stops the run as it would
// alone.
template <typename F>
QsaStatus RunOrOneByOne(uint16_t* words, size_t count, F f) {
  const std::vector<uint16_t> given(words, words + count * kQsaMaxChannels);
  if (!f(Colors{words, count})) return kQsaOk;
  std::copy(given.begin(), given.end(), words);
  for (size_t i = 0; i < count; ++i)
    if (QsaStatus status = f(Colors{words + i * kQsaMaxChannels, 1})) return status;
  return kQsaOk;
}

void PixelToWords(const void* source, int16_t bytes, int n, uint16_t* w) {
  const auto* p = static_cast<const uint8_t*>(source);
  for (int i = 0; i < n; ++i) {
    if (bytes == 1) w[i] = uint16_t(p[i] * 257);
    else std::memcpy(&w[i], p + 2 * i, 2);
  }
}

void WordsToPixel(const uint16_t* w, uint32_t space, int16_t bytes, void* destination) {
  auto* p = static_cast<uint8_t*>(destination);
  const int n = Channels(space);
  for (int i = 0; i < n; ++i) {
    if (bytes == 1) p[i] = uint8_t(space == kQsaSigLab ? w[i] / 257 : w[i] >> 8);
    else std::memcpy(p + 2 * i, &w[i], 2);
  }
}

bool ByteCountOk(int16_t bytes) { return bytes == 1 || bytes == 2; }

QsaStatus MatchColor(const void* source, void* destination, const QsaColorWorld* world, int16_t bytes, bool inner) {
  if (!world || !source || !destination || !ByteCountOk(bytes)) return kQsaBadArgument;
  uint16_t w[kQsaMaxChannels] = {};
  PixelToWords(source, bytes, Channels(world->inputSpace), w);
  uint32_t space = 0;
  const QsaStatus status = MatchRun(world, {w, 1}, inner, &space);
  WordsToPixel(w, space, bytes, destination);
  return status;
}

QsaStatus MatchStage(const void* source, void* destination, const QsaColorWorld* world, int16_t sourceBytes,
                     int16_t destinationBytes, bool input) {
  if (!world || !source || !destination || world->stepCount <= 0 || !ByteCountOk(sourceBytes) ||
      !ByteCountOk(destinationBytes))
    return kQsaBadArgument;
  uint32_t space = input ? world->inputSpace : world->outputSpace;
  uint16_t w[kQsaMaxChannels] = {};
  PixelToWords(source, sourceBytes, Channels(space), w);
  const QsaWorldStep* step = &world->steps[input ? 0 : world->stepCount - 1];
  QsaStatus status = QsaICCEvalStep(step, w, &space, input ? kQsaStageInput : kQsaStageOutput, world->singleProfile);
  WordsToPixel(w, space, destinationBytes, destination);
  return status;
}

}  // namespace

QsaStatus QsaICCStepSpaces(const QsaWorldStep* step, uint32_t flags, uint32_t* in, uint32_t* out) {
  if (!step) return kQsaBadArgument;
  if (step->kind == kQsaStepPcsConversion) {
    *in = step->model.conversion.fromSpace;
    *out = step->model.conversion.toSpace;
    return kQsaOk;
  }
  if (!step->profile) return kQsaBadArgument;
  const uint32_t device = step->deviceSpace, pcs = QsaICCGetPCS(step->profile);
  uint32_t x = step->direction == 0 ? device : pcs, y = step->direction == 0 ? pcs : device;
  if (flags == kQsaStageOutput) x = y;
  if (flags == kQsaStageInput) y = x;
  if (step->kind == kQsaStepMatrixToPcs && y == kQsaSigLab) y = kQsaSigXYZ;
  if (step->kind == kQsaStepMatrixToDevice && x == kQsaSigLab) x = kQsaSigXYZ;
  *in = x;
  *out = y;
  return kQsaOk;
}

QsaStatus QsaICCEvalStep(const QsaWorldStep* step, uint16_t* w, uint32_t* space, uint32_t flags,
                         uint32_t singleProfile) {
  if (!step || !w || !space) return kQsaBadArgument;
  return EvalStepColors(step, {w, 1}, space, flags, singleProfile);
}

QsaStatus QsaICCSingleMatchProc(const void* source, void* destination, const QsaColorWorld* world,
                                int16_t bytesPerChannel) {
  return MatchColor(source, destination, world, bytesPerChannel, false);
}

QsaStatus QsaICCMatchInnerProc(const void* source, void* destination, const QsaColorWorld* world,
                               int16_t bytesPerChannel) {
  return MatchColor(source, destination, world, bytesPerChannel, true);
}

QsaStatus QsaICCMatchColors(const QsaColorWorld* world, uint16_t* words, size_t count, bool inner) {
  if (!world || !words) return kQsaBadArgument;
  uint32_t space = 0;
  return RunOrOneByOne(words, count, [&](Colors colors) { return MatchRun(world, colors, inner, &space); });
}

QsaStatus QsaICCMatchStageColors(const QsaColorWorld* world, uint16_t* words, size_t count, bool input) {
  if (!world || !words || world->stepCount <= 0) return kQsaBadArgument;
  const QsaWorldStep* step = &world->steps[input ? 0 : world->stepCount - 1];
  const uint32_t flags = input ? kQsaStageInput : kQsaStageOutput;
  uint32_t space = 0;
  const QsaStatus status = RunOrOneByOne(words, count, [&](Colors colors) {
    space = input ? world->inputSpace : world->outputSpace;
    return EvalStepColors(step, colors, &space, flags, world->singleProfile);
  });
  const int channels = Channels(space);
  for (size_t i = 0; i < count; ++i)
    std::fill(words + i * kQsaMaxChannels + channels, words + (i + 1) * kQsaMaxChannels, uint16_t(0));
  return status;
}

QsaStatus QsaICCMatchInputStageProc(const void* source, void* destination, const QsaColorWorld* world,
                                    int16_t sourceBytes, int16_t destinationBytes) {
  return MatchStage(source, destination, world, sourceBytes, destinationBytes, true);
}

QsaStatus QsaICCMatchOutputStageProc(const void* source, void* destination, const QsaColorWorld* world,
                                     int16_t sourceBytes, int16_t destinationBytes) {
  return MatchStage(source, destination, world, sourceBytes, destinationBytes, false);
}

bool QsaICCStagePassesWords(const QsaColorWorld* world, bool input) {
  if (!world || world->stepCount <= 0) return false;
  const QsaWorldStep& step = world->steps[input ? 0 : world->stepCount - 1];
  const uint32_t space = input ? world->inputSpace : world->outputSpace;
  if (step.kind == kQsaStepPcsConversion)
    return (input ? step.model.conversion.fromSpace : step.model.conversion.toSpace) == space;
  const bool greyDevice = step.kind == (input ? kQsaStepGreyToPcs : kQsaStepGreyToDevice);
  return greyDevice && !step.model.grey.outerCurve && step.deviceSpace == space && Channels(space) == 1;
}

bool QsaICCStageRamps(const QsaColorWorld* world, bool input, uint16_t* ramps) {
  if (!world || !ramps || world->stepCount <= 0) return false;
  const QsaWorldStep* step = &world->steps[input ? 0 : world->stepCount - 1];
  const uint32_t flags = input ? kQsaStageInput : kQsaStageOutput, space = input ? world->inputSpace : world->outputSpace;
  // A conversion between spaces runs in the middle stage only: its outer
  // stages pass every word.
  if (step->kind == kQsaStepPcsConversion) {
    if ((input ? step->model.conversion.fromSpace : step->model.conversion.toSpace) != space) return false;
    for (int c = 0; c < Channels(space); ++c)
      for (uint32_t w = 0; w < 65536; ++w) ramps[size_t(c) * 65536 + w] = uint16_t(w);
    return true;
  }
  uint32_t x = 0, y = 0;
  if (QsaICCStepSpaces(step, flags, &x, &y) || x != space || QsaColorSpaceIsCIE(x)) return false;
  switch (step->kind) {
    case kQsaStepMatrixToPcs:
    case kQsaStepMatrixToDevice: return QsaICCMatrixStageRamps(step, flags, ramps);
    case kQsaStepGreyToPcs:
    case kQsaStepGreyToDevice:  // the device side of a grey step passes its word, or runs its curve
      if (QsaICCGreyStageRamps(step, flags, ramps)) return true;
      for (uint32_t w = 0; w < 65536; ++w) ramps[w] = uint16_t(w);
      return true;
    case kQsaStepLut: {
      const QsaLutModel& m = step->model.lut;
      return Channels(space) == (input ? m.inputChannels : m.outputChannels) &&
             QsaICCLutStageRamps(step, flags, world->singleProfile || step->blackAdjustPaired, ramps);
    }
    default: return false;
  }
}

QsaStatus QsaICCWorldConvertPixels(const QsaColorWorld* world, const void* source, void* destination, int32_t count,
                                   int16_t sourceChannels, int16_t destinationChannels, int16_t sourceExtra,
                                   int16_t destinationExtra, int16_t bytesPerChannel) {
  if (!ByteCountOk(bytesPerChannel)) return kQsaBadArgument;
  const auto* s = static_cast<const uint8_t*>(source);
  auto* d = static_cast<uint8_t*>(destination);
  const size_t sourceStep = size_t(sourceChannels + sourceExtra) * bytesPerChannel;
  const size_t destinationStep = size_t(destinationChannels + destinationExtra) * bytesPerChannel;
  for (int32_t p = 0; p < count; ++p, s += sourceStep, d += destinationStep)
    if (QsaStatus status = QsaICCSingleMatchProc(s, d, world, bytesPerChannel)) return status;
  return kQsaOk;
}

QsaStatus QsaICCWorldConvertColor(const QsaColorWorld* world, const double in[10], double out[10]) {
  if (!world || !in || !out) return kQsaBadArgument;
  uint16_t w[kQsaMaxChannels] = {};
  if (QsaStatus s = QsaColorToWords(world->inputSpace, in, w)) return s;
  if (QsaStatus s = QsaICCSingleMatchProc(w, w, world, 2)) return s;
  return QsaColorFromWords(world->outputSpace, w, out);
}

QsaStatus QsaICCWorldConvertColorValues(const QsaColorWorld* world, double v0, double v1, double v2, double v3,
                                        double v4, double v5, double v6, double v7, double v8, double v9,
                                        double* out) {
  const double in[10] = {v0, v1, v2, v3, v4, v5, v6, v7, v8, v9};
  return QsaICCWorldConvertColor(world, in, out);
}
