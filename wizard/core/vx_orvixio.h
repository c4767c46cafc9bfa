#pragma once
// The instruments' device SDK "OrvixIO", bound by ordinal.  Every call acts
// on the SDK's one current device, chosen by the option "DeviceType";
// calls come from the user-interface thread.  While no SDK is bound the
// calls answer as an SDK without any instrument would.
#include <cstdint>

#include "framework/core/status.h"

// Ordinals of the SDK's functions.
enum : int {
  kOrvixIOCalibrateOrdinal = 4,
  kOrvixIOTriggerMeasurementOrdinal = 5,
  kOrvixIOGetSampleCountOrdinal = 6,
  kOrvixIOGetSpectrumOrdinal = 7,
  kOrvixIOGetTristimulusOrdinal = 8,
  kOrvixIOSetOptionOrdinal = 11,
  kOrvixIOGetOptionOrdinal = 12,
  kOrvixIOCheckKeyOrdinal = 13,
  kOrvixIOCheckDeviceOrdinal = 14,
  kOrvixIOSetKeyCallbackOrdinal = 18,
  kOrvixIOGetTablePositionOrdinal = 19,
  kOrvixIOMoveTableOrdinal = 20,
  kOrvixIOParkTableOrdinal = 21,
  kOrvixIOScanTableRowOrdinal = 22,
  kOrvixIOCheckTableOrdinal = 23,
};

constexpr int kOrvixIOSpectrumBands = 36;  // 380 .. 730 nm by 10 nm

// The function the SDK calls on key events; the two values are the SDK's.
using OrvixIOKeyCallback = void (*)(int32_t a, int32_t b);

// 0 means done (CheckKey: the key is pressed; CheckDevice, CheckTable: the
// device answers).  GetOption's text belongs to the SDK; null when unknown.
struct OrvixIOEntryPoints {
  int32_t (*calibrate)();
  int32_t (*triggerMeasurement)();
  int32_t (*getSampleCount)();  // negative on failure
  int32_t (*getSpectrum)(float* out36, int32_t sample);
  int32_t (*getTristimulus)(float* out3, int32_t sample);
  int32_t (*setOption)(const char* key, const char* value);
  const char* (*getOption)(const char* key);
  int32_t (*checkKey)();
  int32_t (*checkDevice)();
  OrvixIOKeyCallback (*setKeyCallback)(OrvixIOKeyCallback callback);
  int32_t (*getTablePosition)(float* x, float* y);
  int32_t (*moveTable)(float x, float y);
  int32_t (*parkTable)();
  int32_t (*scanTableRow)(float x1, float y1, float x2, float y2);
  int32_t (*checkTable)();
};

// Loads the SDK library once and binds its ordinals (nothing to load in the
// native tree); false when the library or one of its functions is missing.
bool VxLoadOrvixIO();
// Binds the entry points directly (all fifteen must be given); null unbinds.
void VxBindOrvixIO(const OrvixIOEntryPoints* entryPoints);
bool VxIsOrvixIOBound();
// The bound entry points, or those of an SDK without instruments.
const OrvixIOEntryPoints& VxOrvixIO();

// Option helpers: true when the SDK took the value; the option's text, ""
// when the SDK has none.
bool VxSetSdkOption(const char* key, const char* value);
bool VxSetSdkFlag(const char* key, bool on);  // "yes" or "no"
const char* VxGetSdkOption(const char* key);
bool VxSdkDeviceAnswers();
bool VxSdkTableAnswers();
// "Reset" "All", then the table is asked once, as the SDK wants after a reset.
void VxResetSdk();

// The status of a failed calibration from the SDK's "LastError": 20311 for
// a dirty reference, 20312 for an instrument not placed properly, else 20310.
QsaStatus VxCalibrationFailureStatus(const char* lastError);
// 20109 when "LastError" reports a saturated sensor, else 0.
QsaStatus VxSaturationStatus(const char* lastError);
