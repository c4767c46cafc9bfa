/*
 * Adapts a toneCurveSet to the callback types of the profile edits. The table and curve procs pass
 * 16-bit values to the set's pixel routines, while the grey node procs scale doubles to percent,
 * apply the curves and blend the result with the input by QsaNeutralWeight. QsaEditNodePairProc
 * chains two node procs. State reaches a proc only through its user pointer, which must point to
 * the type that proc casts it to.
 */
#include "cmm/edit/tone_edit_procs.h"

#include <algorithm>
#include <cmath>

#include "colorlib/spaces/color_space_codes.h"

namespace {

// The three values depend on each other: kTangentSlope is 2 * 20 * kBell and kBellEnd is 20 + 1 /
// kTangentSlope. Changing one alone breaks the smooth join at chroma 20.
constexpr double kBell = 0.0048045276360899995;
constexpr double kBellEnd = 25.203425163424683;
constexpr double kTangentSlope = 0.1921811054435999;

QsaStatus CurveChannel(uint16_t value, uint16_t* result, void* user, bool inverse) {
  const auto* c = static_cast<const QsaToneCurveChannel*>(user);
  // The set handles only whole pixels, so the value goes into its own channel with zeros in the
  // others. The channel must be below kQsaToneCurveChannels.
  uint16_t pixel[kQsaToneCurveChannels] = {};
  pixel[c->channel] = value;
  if (inverse) c->set->InvertPixels16(pixel, pixel, 1, 0);
  else c->set->ApplyToPixels16(pixel, pixel, 1, 0);
  *result = pixel[c->channel];
  return kQsaOk;
}

QsaStatus GreyCurves(const double* values, QsaColorRec* result, const toneCurveSet* set, uint32_t otherSpace,
                     const double* otherValues, bool inverse) {
  // A device colour on the other side says nothing about neutrality here, so the curves then apply
  // in full.
  const double w = QsaColorSpaceIsCIE(otherSpace) ? QsaNeutralWeight(otherSpace, otherValues) : 1.0;
  const int n = std::min<int>(QsaColorSpaceChannels(set->space), kQsaToneCurveChannels);
  for (int i = 0; i < n; ++i) {
    if (w == 0) {
      result->value[i] = values[i];
      continue;
    }
    const double lo = QsaColorSpaceChannelMin(set->space, i), hi = QsaColorSpaceChannelMax(set->space, i);
    const double t = 100 * (values[i] - lo) / (hi - lo);
    const double u = inverse ? set->Invert(t, i) : set->Evaluate(t, i);
    // With weight 0.5, an input of 50 and a curve value of 60 give 55.
    result->value[i] = w * (lo + u * (hi - lo) / 100) + (1 - w) * values[i];
  }
  return kQsaOk;
}

}  // namespace

QsaStatus QsaToneCurveTableProc(uint32_t, uint16_t, const uint16_t* values, uint16_t* result, void* user) {
  static_cast<const toneCurveSet*>(user)->ApplyToPixels16(values, result, 1, 0);
  return kQsaOk;
}

QsaStatus QsaToneCurveInverseTableProc(uint32_t, uint16_t, const uint16_t* values, uint16_t* result, void* user) {
  static_cast<const toneCurveSet*>(user)->InvertPixels16(values, result, 1, 0);
  return kQsaOk;
}

QsaStatus QsaToneCurveCurveProc(uint16_t value, uint16_t* result, void* user) {
  return CurveChannel(value, result, user, false);
}

QsaStatus QsaToneCurveInverseCurveProc(uint16_t value, uint16_t* result, void* user) {
  return CurveChannel(value, result, user, true);
}

QsaStatus QsaGreyCurveNodeProc(uint32_t, const double* values, uint32_t, QsaColorRec* result, void* user,
                               uint32_t otherSpace, const double* otherValues) {
  return GreyCurves(values, result, static_cast<const toneCurveSet*>(user), otherSpace, otherValues, false);
}

QsaStatus QsaGreyCurveInverseNodeProc(uint32_t, const double* values, uint32_t, QsaColorRec* result, void* user,
                                      uint32_t otherSpace, const double* otherValues) {
  return GreyCurves(values, result, static_cast<const toneCurveSet*>(user), otherSpace, otherValues, true);
}

QsaStatus QsaEditNodePairProc(uint32_t space, const double* values, uint32_t sameSpace, QsaColorRec* result,
                              void* user, uint32_t otherSpace, const double* otherValues) {
  const auto* pair = static_cast<const QsaEditNodePair*>(user);
  // Starts as a copy of result because a proc may write only the values, as the grey procs do. The
  // space passed to the second proc would otherwise be undefined.
  QsaColorRec between = *result;
  QsaStatus status = pair->first(space, values, sameSpace, &between, pair->firstUser, otherSpace, otherValues);
  if (status) return status;
  return pair->second(between.space, between.value, between.space, result, pair->secondUser, otherSpace, otherValues);
}

double QsaNeutralWeight(uint32_t space, const double* values) {
  QsaColorRec lab{};
  // A colour that cannot be converted gets weight 0, which leaves its node unchanged.
  if (QsaColorConvert(space, values, kQsaSigLab, &lab)) return 0;
  const double c2 = lab.value[1] * lab.value[1] + lab.value[2] * lab.value[2];
  if (c2 < 400) return std::exp(-kBell * c2);
  const double c = std::sqrt(c2);
  if (c >= kBellEnd) return 0;
  // At chroma 20 the last two factors multiply to 1, so the line starts at the bell's own value,
  // about 0.146.
  return std::exp(-400 * kBell) * (kBellEnd - c) * kTangentSlope;
}
