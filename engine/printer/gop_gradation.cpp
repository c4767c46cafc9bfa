/*
 * Corrects device values per channel so that the predicted tone value meets the one the colorant's
 * gradation asks for. Prepare sets up the wanted curves first, then the predicted ones, and
 * BuildTables chains the first with the inverse of the second. Apply only reads the finished
 * tables and the per-channel flags.
 */
#include "engine/printer/gop_gradation.h"

#include <cmath>

#include "colorlib/numeric/numeric_kernel.h"
#include "engine/printer/gop_engine.h"
#include "engine/printer/tone_values.h"

void GopGradation::Clear() {
  engine = nullptr;
  for (int32_t i = 0; i < kQsaToneCurveChannels; ++i) {
    hasGradation[i] = 0;
    for (double& y : tableY[i]) y = 0;
  }
  for (double& x : tableX) x = 0;
  active = 0;
}

QsaStatus GopGradation::SetUpChannel(int32_t channel, icColorSpaceSignature space) {
  const ColorantGradation& g = engine->replacementInks.Colorant(int16_t(channel)).GetGradation();
  const int32_t count = g.GetCount();
  if (count > kQsaToneCurveMaxPoints) return kQsaBadArgument;
  QsaStatus status = gradationCurves.Init(space, count, channel);
  if (status == kQsaOk) status = gradationCurves.SetPoints(channel, count, g.samplingPoints, g.inkCoverages);
  return status;
}

void GopGradation::BuildTables(int32_t channels) {
  for (int k = 0; k < kQsaGradationTableSize; ++k) {
    for (int32_t i = 0; i < channels; ++i) {
      double v = k;
      if (hasGradation[i]) v = toneValueCurves.Invert(gradationCurves.Evaluate(k, i), i);
      // With a wanted tone value of 60 at nominal 50, and 60 predicted at device value 45, entry
      // 50 becomes 45. Rounding to three decimals turns 49.98765 into 49.988.
      tableY[i][k] = std::floor(v * 1000 + 0.5) * 0.001;
    }
    tableX[k] = k;
  }
}

QsaStatus GopGradation::Prepare(GopEngine* owner) {
  if (!owner) return kQsaBadArgument;
  engine = owner;
  active = 0;
  const int32_t n = engine->replacementInks.GetInkCount();
  const icColorSpaceSignature space = QsaColorSpaceForInkCount(n);
  if (!space) return kQsaBadArgument;
  // Clears the flags of all channels, not just the first n, because Apply walks them all and would
  // use an old table if a flag survived from a set with more inks.
  for (int32_t& flag : hasGradation) flag = 0;
  for (int32_t i = 0; i < n; ++i) {
    const TColorant& colorant = engine->replacementInks.Colorant(int16_t(i));
    hasGradation[i] = colorant.GetGradation().GetCount() > 2 && colorant.IsActive();
    if (!hasGradation[i]) continue;
    // A curve that cannot be set up would leave the table meaningless.
    if (SetUpChannel(i, space) != kQsaOk) return kQsaBadArgument;
  }
  const QsaStatus status = QsaComputeToneValues(QsaGopSpectrumCallback,
                                                engine->characterisedModel.CharacterisationDevice(), engine,
                                                &toneValueCurves);
  if (status != kQsaOk) return status;
  BuildTables(n);
  active = 1;
  return kQsaOk;
}

QsaStatus GopGradation::Apply(double* values) const {
  for (int32_t i = 0; i < kQsaToneCurveChannels; ++i)
    if (hasGradation[i]) values[i] = QsaTableInterpolateLinear(kQsaGradationTableSize, tableX, tableY[i], values[i]);
  return kQsaOk;
}
