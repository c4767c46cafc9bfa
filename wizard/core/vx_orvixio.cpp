/*
 * Keeps the one table of SDK entry points and hands it to callers. VxBindOrvixIO copies in a
 * complete table or clears the old one, and VxOrvixIO returns that copy or, while nothing is
 * bound, a table of functions that just fail, so its pointers can be called without a null test.
 * The option and answer helpers fetch the table anew on each call and so follow a later bind or
 * unbind.
 */
#include "wizard/core/vx_orvixio.h"

#include <cstring>
#include <string>

namespace {

int32_t Fail() { return -1; }
int32_t FailSamples(float*, int32_t) { return -1; }
int32_t FailOption(const char*, const char*) { return -1; }
const char* NoOption(const char*) { return nullptr; }
OrvixIOKeyCallback NoCallback(OrvixIOKeyCallback) { return nullptr; }
int32_t FailPosition(float*, float*) { return -1; }
int32_t FailMove(float, float) { return -1; }
int32_t FailScan(float, float, float, float) { return -1; }

// An SDK without instruments: every call fails, the key is never pressed.
const OrvixIOEntryPoints kNoSdk{Fail, Fail, Fail, FailSamples, FailSamples, FailOption, NoOption,
                                Fail, Fail, NoCallback, FailPosition, FailMove, Fail, FailScan, Fail};

OrvixIOEntryPoints g_entryPoints{};
bool g_bound = false;

bool Complete(const OrvixIOEntryPoints& e) {
  return e.calibrate && e.triggerMeasurement && e.getSampleCount && e.getSpectrum && e.getTristimulus &&
         e.setOption && e.getOption && e.checkKey && e.checkDevice && e.setKeyCallback && e.getTablePosition &&
         e.moveTable && e.parkTable && e.scanTableRow && e.checkTable;
}

// The SDK's error text as the devices read it: its first 2046 characters.
std::string LastErrorText(const char* lastError) {
  if (!lastError) return std::string();
  // strnlen stops at the terminator or after 2046 characters, so a longer text is cut there and
  // not read further.
  return std::string(lastError, strnlen(lastError, 2046));
}

}  // namespace

void VxBindOrvixIO(const OrvixIOEntryPoints* entryPoints) {
  // A table with even one function missing counts as null: it binds nothing and also drops an
  // earlier binding.
  g_bound = entryPoints && Complete(*entryPoints);
  g_entryPoints = g_bound ? *entryPoints : OrvixIOEntryPoints{};
}

bool VxIsOrvixIOBound() { return g_bound; }

const OrvixIOEntryPoints& VxOrvixIO() { return g_bound ? g_entryPoints : kNoSdk; }

bool VxSetSdkOption(const char* key, const char* value) { return VxOrvixIO().setOption(key, value) == 0; }

bool VxSetSdkFlag(const char* key, bool on) { return VxSetSdkOption(key, on ? "yes" : "no"); }

const char* VxGetSdkOption(const char* key) {
  const char* text = VxOrvixIO().getOption(key);
  return text ? text : "";
}

bool VxSdkDeviceAnswers() { return VxOrvixIO().checkDevice() == 0; }

bool VxSdkTableAnswers() { return VxOrvixIO().checkTable() == 0; }

void VxResetSdk() {
  VxSetSdkOption("Reset", "All");
  VxOrvixIO().checkTable();
}

QsaStatus VxCalibrationFailureStatus(const char* lastError) {
  const std::string text = LastErrorText(lastError);
  // Tested first, so a text holding both phrases gives the dirty status; a null text becomes empty
  // and ends at the general failure.
  if (text.find("dirty") != std::string::npos) return kQsaCalibrationTileDirty;
  if (text.find("placed properly") != std::string::npos) return kQsaCalibrationNotPlaced;
  return kQsaCalibrationFailed;
}

QsaStatus VxSaturationStatus(const char* lastError) {
  const std::string text = LastErrorText(lastError);
  if (text == "no error" || text.find("Sensor is saturated") == std::string::npos) return kQsaOk;
  return kQsaSensorSaturated;
}
