/*
 * Runs one profile calculation from opening the engine to stamping the profile. VxCalculateProfile
 * is the path through the rest: a fresh handle, the two data sets passed over as temporary files,
 * the options, the engine's computation, then the check and the stamp. The steps share the engine
 * handle kept in the profiling data, so VxOpenEngine has to come first. A failure in opening, data
 * transfer, computation or check ends the run with its status, and the handle stays in the data.
 */
#include "wizard/core/vx_profile_calculation.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "colorlib/measure/meas_data.h"
#include "colorlib/measure/meas_text_writer.h"
#include "colorlib/spaces/spectral_tables.h"
#include "framework/core/config_file.h"
#include "framework/core/property_text.h"
#include "framework/core/string_tables.h"
#include "framework/core/system_services.h"
#include "framework/platform/file_system.h"
#include "framework/platform/paths.h"
#include "framework/platform/user_data_folder.h"
#include "wizard/core/vx_multi_screen_handler.h"
#include "wizard/core/vx_profile_check.h"
#include "wizard/core/vx_profile_stamp.h"
#include "wizard/core/vx_profiling_data.h"

namespace {

constexpr int32_t kTextTemporaryFolderFailed = 90857;

bool IsPrinter(const TVxProfilingData* data) { return data->deviceKind == kVxDevicePrinter; }

int32_t ReferencePatches(const TVxProfilingData* data) { return QsaMeasDataGetCount(data->referenceData); }

// Looks at the patch count alone: 50 is reduced, 51 is not. Callers add IsPrinter where the device
// matters.
bool IsReducedChart(const TVxProfilingData* data) { return ReferencePatches(data) <= kVxReducedChartPatches; }

bool IsCmykChart(const TVxProfilingData* data) {
  return QsaMeasDataGetColorSpace(data->referenceData) == kQsaSigCMYK;
}

// The configured method when it is not empty and the engine lists it.
std::string GamutMethod(const TVxProfilingData* data, const TVxConfigFile& config) {
  // A reduced chart takes the default method whatever the configuration says.
  if (IsReducedChart(data)) return kVxDefaultGamutMethod;
  char methods[kVxMethodListSize] = {};
  TSMEnumGamutMappingMethods(AppendGamutMethodName, methods);
  const std::string configured = config.GetValue("GamutMappingMethod");
  // strstr finds an empty text in every list, so an empty setting has to be ruled out first.
  if (!configured.empty() && std::strstr(methods, configured.c_str())) return configured;
  return kVxDefaultGamutMethod;
}

void SetReducedChartOptions(TsmHandle* handle) {
  TSMSetOption(handle, ".TC22_VXPILOT", "true");
  TSMSetOption(handle, ".RefineGray", "false");
  TSMSetOption(handle, ".TC22_ENHANCECOLOR", "false");
  TSMSetOption(handle, ".HueCorrectionfactor85P", "2.5");
  TSMSetOption(handle, "CopyPerceptualToColRI", "1");
}

void SetPrinterOptions(TVxProfilingData* data, TsmHandle* handle) {
  if (IsCmykChart(data)) TSMSetOption(handle, "BalanceBlackPoint", "1");
  TSMSetOption(handle, "CopyPerceptualToColRI", "1");
  // Any answer of the detection other than 1 switches the compensation off.
  TSMSetOption(handle, "CompensateFluorescence", TSMDetectBrightener(handle) == 1 ? "1" : "0");
}

void SetHeaderInformation(TVxProfilingData* data, TsmHandle* handle) {
  // The conditional applies to the whole && expression: 1 for a scanner that scans transparencies,
  // else 0.
  const uint32_t attributes = data->deviceKind == kVxDeviceScanner && data->ScansTransparency() ? 1 : 0;
  const int32_t version = VxGetICCProfileVersion();
  TSMSetProfileHeaderInformation(handle, 0, 0, 0, attributes, uint32_t(version));
  // The major version sits in the top byte, so this holds from 0x04000000 on, that is for version
  // 4 profiles.
  if (version > 0x03FFFFFF) TSMSetOption(handle, "ICCProfileVersion", "4.1");
}

}  // namespace

TVxCalculationFiles::~TVxCalculationFiles() { Delete(); }

// Emptying each path makes a second call harmless; WriteAndRead deletes the files and the
// destructor calls this again.
void TVxCalculationFiles::Delete() {
  for (char* path : {reference, sample})
    if (*path) {
      QsaDeleteFile(path);
      *path = 0;
    }
}

// Both names are made before either set is saved, and the first failure skips the remaining steps.
// Files already made are left for Delete.
QsaStatus TVxCalculationFiles::Write(const TVxProfilingData* data) {
  QsaStatus status = QsaMakeTempFilePath(reference);
  if (status == kQsaOk) status = QsaMakeTempFilePath(sample);
  if (status == kQsaOk) status = QsaMeasDataSaveFile(data->referenceData, nullptr, reference);
  if (status == kQsaOk) status = QsaMeasDataSaveFile(data->sampleData, nullptr, sample);
  return status;
}

QsaStatus TVxCalculationFiles::WriteAndRead(TVxProfilingData* data, TsmHandle* handle) {
  QsaStatus status = Write(data);
  // Cleared on every run, so that a folder noted by an earlier failure does not show up in the
  // text of this one.
  data->unwritableFolder.clear();
  // Tested before the engine reads anything: a reading failure further down must not be reported
  // as an unwritable folder.
  if (status != kQsaOk) {
    char folder[256] = {};
    QsaGetTempPath(folder);
    data->unwritableFolder = folder;
  }
  if (status == kQsaOk) status = TSMReadReferenceData(handle, reference);
  if (status == kQsaOk) status = TSMReadMeasurementData(handle, sample);
  Delete();
  return status;
}

std::string VxUnwritableFolderText(const TVxProfilingData& data) {
  if (data.unwritableFolder.empty()) return {};
  char text[kQsaPathSize + 512];
  // The string table entry serves as the format and receives the folder as its one argument; text
  // beyond the buffer is cut off.
  std::snprintf(text, sizeof text, QsaGetString(kTextTemporaryFolderFailed), data.unwritableFolder.c_str());
  return text;
}

int16_t AppendGamutMethodName(void* text, const char* name, const char* category) {
  if (!text || !name || !category) return 0;
  char* list = static_cast<char*>(text);
  const size_t used = std::strlen(list), length = std::strlen(name);
  // The 2 covers the line break and the closing zero. With 2000 bytes used, a name of 46 just
  // fills the 2048; one of 47 is left out whole, and a shorter one after it may still fit.
  if (used + length + 2 <= kVxMethodListSize) {
    std::memcpy(list + used, name, length);
    list[used + length] = '\n';
    list[used + length + 1] = 0;
  }
  return 0;
}

QsaStatus VxOpenEngine(TVxProfilingData* data) {
  if (data->engineHandle) TSMExit(data->engineHandle);
  // Assigned even when it is null, so the data never keeps the handle just closed.
  data->engineHandle = TSMInit(int16_t(data->deviceKind));
  TsmHandle* handle = data->engineHandle;
  if (!handle) return kQsaOutOfMemory;
  TSMSetPerceptualMode(handle, int16_t(data->perceptualMode));
  TSMSetProfileSize(handle, data->profileSize);
  if (!IsPrinter(data)) return kQsaOk;
  // A reduced chart that is not CMYK gets neither call and keeps the separation of the new handle.
  if (!IsReducedChart(data))
    TSMSetPredefinedSeparation(handle, int16_t(data->predefinedSeparation));
  else if (IsCmykChart(data))
    TSMSetSeparation(handle, 6, 35.0, 90.0, 360.0);
  return kQsaOk;
}

QsaStatus VxSetEngineOptions(TVxProfilingData* data, const TVxConfigFile& config, const char* optionsPath) {
  TsmHandle* handle = data->engineHandle;
  if (!handle) return kQsaBadArgument;
  if (IsPrinter(data) && IsReducedChart(data)) SetReducedChartOptions(handle);
  if (IsPrinter(data)) TSMSetOption(handle, "GamutMappingMethod", GamutMethod(data, config).c_str());
  TSMSetOption(handle, "Copyright", QsaGetString(kVxCopyrightText));
  if (IsPrinter(data)) SetPrinterOptions(data, handle);
  SetHeaderInformation(data, handle);
  if (IsPrinter(data)) TSMSetViewingCondition(handle, "D50", QsaIlluminantD50Spectrum);
  if (data->deviceKind == kVxDeviceCamera) data->ApplyCameraOptions(handle);
  if (optionsPath) VxApplyOptionsFile(handle, optionsPath);
  return kQsaOk;
}

void VxApplyOptionsFile(TsmHandle* handle, const char* path) {
  QsaPropertyTree* tree = QsaNewPropertyTree();
  if (!tree) return;
  if (QsaReadPropertyTreeFromFile(tree, path) == kQsaOk) {
    for (int32_t i = 0; i < tree->count; ++i) {
      // The value is passed on as a character pointer below, which holds for string items only.
      if (QsaGetPropertyTypeAt(tree, i) != kQsaPropertyString) continue;
      TSMSetOption(handle, QsaGetPropertyNameAt(tree, i),
                   reinterpret_cast<const char*>(QsaGetPropertyValueAt(tree, i)));
    }
  }
  QsaDisposePropertyTree(tree, true);
}

QsaStatus VxProfilingOptionsPath(char* path, size_t size) {
  char folder[kQsaUserFolderSize];
  QsaStatus status = QsaGetUserDataFolder(folder, sizeof folder);
  if (status != kQsaOk) return status;
  char joined[kQsaPathSize];
  status = QsaAppendPathComponent(joined, folder, kVxProfilingOptionsFile);
  // The 1 counts the closing zero, so the strcpy below fits; on failure path is left untouched.
  if (status != kQsaOk || std::strlen(joined) + 1 > size) return kQsaBadArgument;
  std::strcpy(path, joined);
  return kQsaOk;
}

void VxChooseOptionsPath(const char* given, char* path) {
  path[0] = 0;
  // An empty given path is still a given one: it yields "" and so no options file, without a look
  // into the user's data folder.
  if (given)
    std::snprintf(path, kQsaPathSize, "%s", given);
  else if (VxProfilingOptionsPath(path, kQsaPathSize) != kQsaOk)
    path[0] = 0;
}

QsaStatus VxCalculateProfile(TVxProfilingData* data, const TVxCalculationHooks& hooks) {
  const TVxConfigFile programConfig;
  const TVxConfigFile& config = hooks.config ? *hooks.config : programConfig;
  QsaStatus status = VxOpenEngine(data);
  if (status != kQsaOk) return status;
  TsmHandle* handle = data->engineHandle;
  // The temporary record lives until the end of this statement, so both files are gone before the
  // options are set and the computation starts.
  status = TVxCalculationFiles().WriteAndRead(data, handle);
  if (status != kQsaOk) return status;
  char optionsPath[kQsaPathSize];
  VxChooseOptionsPath(hooks.optionsPath, optionsPath);
  // Its status can be dropped: the one failure it returns is a missing handle, which VxOpenEngine
  // has already ruled out.
  VxSetEngineOptions(data, config, optionsPath[0] ? optionsPath : nullptr);
  status = TSMCalcProfile(handle, nullptr, hooks.progress, hooks.user);
  if (status != kQsaOk) return status;
  TVxProfileCheck check;
  InitProfileCheck(&check, data, hooks.parentWindow);
  if (hooks.beep) hooks.beep();
  // Just the reduced printer chart goes unchecked; a scanner chart of 30 patches is still checked.
  if (!IsReducedChart(data) || !IsPrinter(data)) status = RunProfileCheck(&check);
  // Freed before the status is tested, so that a failed or declined check releases its data too.
  FreeProfileCheck(&check);
  if (status != kQsaOk) return status;
  QsaProfileRec* profile = nullptr;
  // The stamp is optional: without a profile reference the calculation still returns kQsaOk.
  if (TSMGetProfileRef(handle, &profile) == kQsaOk) QsaWriteProfileStamp(profile, kQsaStampAllTags);
  return kQsaOk;
}
