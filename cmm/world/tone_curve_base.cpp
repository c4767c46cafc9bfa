/*
 * Samples a profile's response to neutral greys as base curves. A temporary world from Lab to the
 * device space is built with perceptual intent, and each grey goes through it as 16-bit words. The
 * device values, scaled to 0..100, fill the set, which must be initialised before and has its
 * control points reset after.
 */
#include "cmm/world/tone_curve_base.h"

#include "cmm/world/color_world.h"
#include "colorlib/spaces/pixel_encodings.h"

namespace {

// Base sample j of channel i: the device value of grey level j on 0..100.
QsaStatus FillBase(const QsaColorWorld* world, uint32_t space, int first, int last, toneCurveSet* set) {
  for (int j = 0; j < kQsaToneCurveBaseSamples; ++j) {
    // Dividing by 99 puts sample 0 at 0 and sample 99 at exactly 100.
    const double L = j * 100.0 / 99;
    double lab[10] = {space == kQsaSigRGB ? L : 100 - L, 0, 0}, device[10] = {};
    uint16_t w[10] = {};
    QsaColorToWords(kQsaSigLab, lab, w);
    if (QsaStatus s = QsaICCSingleMatchProc(w, w, world, 2)) return s;
    QsaColorFromWords(space, w, device);
    for (int i = first; i <= last; ++i) {
      const double lo = QsaColorSpaceChannelMin(space, i), hi = QsaColorSpaceChannelMax(space, i);
      set->base[i][j] = hi > lo ? (device[i] - lo) * 100 / (hi - lo) : 0;
    }
  }
  return kQsaOk;
}

}  // namespace

QsaStatus QsaToneCurveBaseFromProfile(QsaProfileRec* profile, toneCurveSet* set, int32_t c) {
  if (!profile || !set) return kQsaBadArgument;
  QsaColorWorld* world = QsaICCNewColorWorld();
  if (!world) return kQsaOutOfMemory;
  const int16_t intents[2] = {kQsaIntentPerceptual, kQsaIntentPerceptual};
  QsaStatus s = QsaICCInitColorWorld(world, kQsaSigLab, 0, 1, &profile, intents);
  const uint32_t space = QsaICCGetWorldOutputSpace(world);
  const int channels = QsaColorSpaceChannels(space);
  // The build status is tested first, so a failed world keeps its own error.
  if (!s && (c < -1 || c >= channels || channels > kQsaToneCurveChannels)) s = kQsaBadArgument;
  if (!s) s = set->Init(space, 2, c);
  if (!s) {
    set->mode = kQsaToneCurveLinear;
    s = FillBase(world, space, c < 0 ? 0 : c, c < 0 ? channels - 1 : c, set);
  }
  if (!s) s = set->ResetPoints(c);
  QsaICCDisposeColorWorld(world);
  return s;
}
