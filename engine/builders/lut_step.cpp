/*
 * Prepares lookup-table steps in two ways: QsaNewLutStep allocates a step over a caller's table,
 * while TsmLutStepFromProfile fills a step the caller supplies from a profile's tag. Both clear
 * the step before filling it and keep a plain pointer to their source. QsaFreeLutStep also frees
 * the memory of the step itself, so it belongs with steps from QsaNewLutStep.
 */
#include "engine/builders/lut_step.h"

#include <cstring>

#include "framework/core/memory.h"

namespace {

constexpr uint32_t kVersion4 = 0x04000000u;

bool KnownIntent(int intent) { return (intent >= 0 && intent <= 4) || intent == kQsaIntentAbsolutePerceptual; }

}  // namespace

QsaStatus QsaNewLutStep(QsaWorldStep** out, int inputs, int outputs, int grid, const uint16_t* table) {
  if (!out) return kQsaBadArgument;
  *out = nullptr;
  // out is already null at this point, so a rejected call or a failed allocation leaves the caller
  // no stale pointer.
  if (inputs < 1 || inputs > kQsaMaxLutInputs || outputs < 1 || outputs > kQsaMaxChannels || grid < 2 ||
      grid > kQsaMaxGridPoints || !table)
    return kQsaBadArgument;
  auto* step = static_cast<QsaWorldStep*>(QsaAllocMemory(sizeof(QsaWorldStep)));
  if (!step) return kQsaOutOfMemory;
  std::memset(step, 0, sizeof *step);
  step->kind = kQsaStepLut;
  QsaLutModel& lut = step->model.lut;
  lut.forward = 1;
  lut.inputChannels = static_cast<uint8_t>(inputs);
  lut.outputChannels = static_cast<uint8_t>(outputs);
  lut.clutPresent = lut.clutSixteenBit = 1;
  lut.clut = reinterpret_cast<const uint8_t*>(table);
  uint32_t stride = static_cast<uint32_t>(outputs);
  for (int i = 0; i < inputs; ++i) {
    lut.gridPoints[i] = static_cast<uint8_t>(grid);
    lut.strides[i] = stride;
    stride *= static_cast<uint32_t>(grid);
  }
  // After the loop stride is the count of 16-bit values in the table: 3 inputs, 17 grid points and
  // 4 outputs give 19652.
  lut.clutValues = stride;
  *out = step;
  return kQsaOk;
}

void QsaFreeLutStep(QsaWorldStep* step) {
  if (!step) return;
  QsaICCReleaseStep(step);
  QsaFreeMemory(step);
}

bool TsmProfileIsVersion4(const QsaProfileRec* profile) { return profile && profile->header.version >= kVersion4; }

QsaStatus TsmLutStepFromProfile(QsaProfileRec* profile, int direction, int intent, QsaWorldStep* step) {
  if (!profile || !step) return kQsaNullRecord;
  std::memset(step, 0, sizeof *step);
  if (!KnownIntent(intent)) return kQsaUnknownIntent;
  QsaStatus status = QsaICCInitLutModel(&step->model.lut, profile, static_cast<int16_t>(direction),
                                        static_cast<int16_t>(intent));
  if (status != kQsaOk) return status;
  // Set only once the model is ready, so a failed call leaves kind at zero.
  step->kind = kQsaStepLut;
  step->profile = profile;
  step->direction = direction;
  step->intent = static_cast<int16_t>(intent);
  return kQsaOk;
}
