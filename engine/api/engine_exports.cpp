// The exports that create and free the engine handle and hand it its
// settings.
#include <cstring>

#include "engine/api/engine_resources.h"
#include "engine/api/handle_engine.h"
#include "engine/api/option_store.h"
#include "engine/api/tsm_handle.h"
#include "engine/api/tsm_session.h"
#include "engine/api/viewing_conditions.h"
#include "framework/core/memory.h"

namespace {

// The handle with its defaults, without session; null when out of memory.
TsmHandle* NewHandle(int16_t deviceType) {
  auto* handle = static_cast<TsmHandle*>(QsaAllocMemory(sizeof(TsmHandle)));
  if (!handle) return nullptr;
  // Zeroing makes every pointer null, which lets TSMExit run on a handle that is only partly
  // built.
  std::memset(static_cast<void*>(handle), 0, sizeof(TsmHandle));
  handle->deviceType = deviceType;
  handle->deviceClass = TsmDeviceClassOf(deviceType);
  handle->version = kTsmInitialVersion;
  std::strcpy(handle->description, "Untitled");
  // Only the spectrum of standard condition 0 is taken; its name is not copied, so viewingName
  // stays empty.
  handle->viewingSpectrum = TsmStandardViewingCondition(0).spectrum;
  return handle;
}

}  // namespace

// A device class of 0 marks a type the engine does not know and makes the creation fail. Only
// printers get separation parameters, preset 0. All failures after the allocation leave through
// TSMExit, so new members must be released there too.
TsmHandle* TSMInit(int16_t deviceType) {
  TsmHandle* handle = NewHandle(deviceType);
  if (!handle) return nullptr;
  handle->session = TsmNewSession(deviceType);
  bool ok = handle->deviceClass != 0 && handle->session;
  if (ok && deviceType == kTsmPrinter) {
    handle->separation = QsaSeparationParamNew();
    ok = handle->separation && QsaSeparationParamSetPredefined(handle->separation, 0) == kQsaOk;
  }
  if (!ok) {
    TSMExit(handle);
    return nullptr;
  }
  TsmRecordModuleHandle(TsmFindOwnModule());
  return handle;
}

// The handle owns both data sets, the separation and the session. Its own memory goes last because
// the other members are reached through it.
void TSMExit(TsmHandle* handle) {
  if (!handle) return;
  TsmFreeEngine(handle);
  QsaMeasDataFree(handle->colorSet);
  QsaMeasDataFree(handle->deviceSet);
  QsaSeparationParamFree(handle->separation);
  TsmFreeSession(handle->session);
  QsaFreeMemory(handle);
}

const char* TSMGetVersion() { return "5.0.6"; }

// The error code shares the return value with the device type: a null handle gives 20003, which
// still fits 16 bits. The other 16-bit getters do the same.
int16_t TSMGetDeviceType(TsmHandle* handle) { return handle ? handle->deviceType : int16_t(kQsaBadArgument); }

QsaStatus TSMSetProfileSize(TsmHandle* handle, int16_t sizeClass) {
  if (!handle) return kQsaBadArgument;
  handle->profileSize = sizeClass;
  return kQsaOk;
}

int16_t TSMGetProfileSize(TsmHandle* handle) { return handle ? handle->profileSize : int16_t(kQsaBadArgument); }

QsaStatus TSMSetPerceptualMode(TsmHandle* handle, int16_t mode) {
  if (!handle) return kQsaBadArgument;
  handle->perceptualMode = mode;
  return kQsaOk;
}

int16_t TSMGetPerceptualMode(TsmHandle* handle) {
  return handle ? static_cast<int16_t>(handle->perceptualMode) : int16_t(kQsaBadArgument);
}

QsaStatus TSMSetProfileHeaderInformation(TsmHandle* handle, uint32_t manufacturer, uint32_t model,
                                         uint32_t attributes1, uint32_t attributes2, uint32_t version) {
  if (!handle) return kQsaBadArgument;
  handle->manufacturer = manufacturer;
  handle->model = model;
  handle->attributes1 = attributes1;
  handle->attributes2 = attributes2;
  handle->version = version;
  return kQsaOk;
}

// The name is stored first, so when it is refused the old spectrum stays as well. A null spectrum
// keeps the current one and changes the name alone.
QsaStatus TSMSetViewingCondition(TsmHandle* handle, const char* name, const double* spectrum36) {
  if (!handle) return kQsaBadArgument;
  QsaStatus status = TsmCopyBounded(handle->viewingName, kTsmViewingNameSize, name ? name : "");
  if (status != kQsaOk) return status;
  if (spectrum36) std::memcpy(handle->viewingSpectrum.value, spectrum36, sizeof(handle->viewingSpectrum.value));
  return kQsaOk;
}

QsaStatus TSMGetViewingCondition(TsmHandle* handle, char* name260, double* spectrum36) {
  if (!handle) return kQsaBadArgument;
  // Copies the name with its terminator and checks no size; the caller's buffer must have room for
  // kTsmViewingNameSize characters.
  if (name260) std::memcpy(name260, handle->viewingName, std::strlen(handle->viewingName) + 1);
  if (spectrum36) std::memcpy(spectrum36, handle->viewingSpectrum.value, sizeof(handle->viewingSpectrum.value));
  return kQsaOk;
}

QsaStatus TSMSetViewingConditionStandard(TsmHandle* handle, int16_t standard) {
  TsmViewingCondition condition = TsmStandardViewingCondition(standard);
  // The null check for the handle is left to TSMSetViewingCondition, which copies name and
  // spectrum before the local condition ends.
  return TSMSetViewingCondition(handle, condition.name, condition.spectrum.value);
}

QsaStatus TSMSetOption(TsmHandle* handle, const char* key, const char* value) {
  if (!handle || !key || !value || !handle->session) return kQsaBadArgument;
  if (!TsmIsAcceptedOptionKey(key)) return kQsaNotImplemented;
  // Refusing long values here keeps TSMGetOption able to return each value stored this way, since
  // it applies the same limit.
  if (std::strlen(value) >= static_cast<size_t>(kTsmOptionValueSize)) return kQsaBadArgument;
  return TsmSetOption(handle->session, key, value);
}

QsaStatus TSMGetOption(TsmHandle* handle, const char* key, char* buffer) {
  if (!handle || !key || !buffer || !handle->session) return kQsaBadArgument;
  // Unlike TSMSetOption, this does not check the key against the accepted ones; a key without a
  // value yields the default text and kQsaOk. The buffer must hold kTsmOptionValueSize bytes,
  // terminator included.
  const char* value = TsmGetOptionText(handle->session, key, "");
  size_t length = std::strlen(value);
  if (length >= static_cast<size_t>(kTsmOptionValueSize)) return kQsaBadArgument;
  std::memcpy(buffer, value, length + 1);
  return kQsaOk;
}
