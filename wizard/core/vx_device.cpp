/*
 * Implements the defaults an instrument inherits: kind selection, a text of measuring conditions,
 * draining of waiting readings and identity comparison. SelectKind asks the virtual
 * IsKindSupported before it stores, and the stored kind later decides the wording of the
 * descriptor. ClearPendingMeasurement likewise runs on the virtual PollKey and ReadData, so a
 * subclass changes these results by overriding the smaller methods.
 */
#include "wizard/core/vx_device.h"

#include <cstring>

#include "framework/core/same_text.h"

namespace {

constexpr char kDegree[] = "\xB0";  // the degree sign as measurement files carry it (Latin-1)

}  // namespace

bool VxIsDisplayId(const char* id) {
  return QsaSameText(id, kDeviceVxDisplay) || QsaSameText(id, kDeviceVxDisplayCRT) || QsaSameText(id, kDeviceVxDisplayLCD);
}

QsaStatus TDevice::IsKindSupported(int32_t) { return kQsaKindNotSupported; }

QsaStatus TDevice::SelectKind(int32_t kind, int16_t variant) {
  // An unsupported kind leaves kind and variant as they were and still yields 0; GetKind tells
  // whether the choice took effect.
  if (IsKindSupported(kind) == kQsaOk) StoreKind(kind, variant);
  return kQsaOk;
}

QsaStatus TDevice::GetMeasurementDescriptor(char* out) {
  if (!out) return kQsaBadArgument;
  const bool emission = VxIsEmissiveKind(kind_);
  // No size is passed for out: the longer text, for kinds that are not emissive, needs 66 bytes
  // with its terminator.
  std::strcpy(out, "\"");
  std::strcat(out, emission ? "Illumination=Emission\t" : "Illumination=Unknown\t");
  std::strcat(out, "ObserverAngle=2");
  std::strcat(out, kDegree);
  std::strcat(out, emission ? "\tFilter=None\"" : "\tWhiteBase=Abs\tFilter=None\"");
  return kQsaOk;
}

QsaStatus TDevice::ClearPendingMeasurement() {
  char scratch[100];
  while (PollKey()) ReadData(scratch, 99);
  return kQsaOk;
}

QsaStatus TDevice::SetParameters(int32_t first, int32_t second) {
  param1_ = first;
  param2_ = second;
  return kQsaOk;
}

int32_t TDevice::HasId(const char* text) const { return QsaSameText(id_, text) ? 1 : 0; }

int32_t TDevice::HasAnyId(const char* const* list, int32_t count) const {
  if (!list) return 0;
  for (int32_t i = 0; i < count; ++i)
    if (HasId(list[i])) return 1;
  return 0;
}

int32_t TDevice::IsKnownId() const {
  static const char* const kKnown[] = {kDeviceTarvik, kDeviceVxIO, kDeviceVxDisplay, kDeviceVxDisplayCRT,
                                       kDeviceVxDisplayLCD};
  return HasAnyId(kKnown, 5);
}

double* TDevice::GetDefaultConditions(double* out) const {
  static const double kDefaults[kDeviceConditionValues] = {255, 255, 255, 0, 0, 0, 0, 0, 0, 0};
  if (out) std::memcpy(out, kDefaults, sizeof kDefaults);
  return out;
}
