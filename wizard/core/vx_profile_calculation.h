#pragma once
// The profile of a wizard run computed by the profile engine from the
// wizard data's two data sets.  Every calculation starts with a fresh
// engine handle (the previous one of the data is closed first) and leaves
// the handle open for the final page.  The data sets reach the engine
// through two measurement files made under unique names in the user's
// temporary folder and deleted before the calculation returns; the
// optional engine options file is read from the user's data folder only.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/api/tsmcore.h"
#include "framework/core/status.h"
#include "framework/platform/paths.h"

class TVxConfigFile;
class TVxProfilingData;

// Charts of at most this many patches are the reduced printer chart.
constexpr int32_t kVxReducedChartPatches = 50;
constexpr size_t kVxMethodListSize = 2048;
inline constexpr char kVxDefaultGamutMethod[] = "CIECAM02 GamutMapping";
inline constexpr char kVxProfilingOptionsFile[] = "ProfilingOptions.txt";
constexpr int32_t kVxCopyrightText = 14700;

// What a calculation needs of its page.
struct TVxCalculationHooks {
  TsmProgressCallback progress = nullptr;  // progress and cancel (null: none)
  void* user = nullptr;                    // the progress callback's user value
  void (*beep)() = nullptr;                // once the engine is done (null: none)
  void* parentWindow = nullptr;            // owner of the check's questions
  const TVxConfigFile* config = nullptr;   // null: the program folder's "Config"
  const char* optionsPath = nullptr;       // null: kVxProfilingOptionsFile in the user's data folder
};

// The two measurement files of one calculation, made under unique names
// in the user's temporary folder and deleted with the record.
struct TVxCalculationFiles {
  ~TVxCalculationFiles();
  QsaStatus Write(const TVxProfilingData* data);
  // Writes both sets, lets the engine read them and deletes both files
  // again whatever happened; the first failing status.  The data's
  // unwritableFolder names the temporary folder when the sets could not
  // be written there.
  QsaStatus WriteAndRead(TVxProfilingData* data, TsmHandle* handle);
  void Delete();
  char reference[kQsaPathSize] = {};
  char sample[kQsaPathSize] = {};
};

// The engine's method lister callback: appends "name\n" to the text
// (kVxMethodListSize bytes) while it fits; always 0 (go on).
int16_t AppendGamutMethodName(void* text, const char* name, const char* category);

// A fresh handle of the data's device kind with perceptual mode, profile
// size and, for printers, the separation (the predefined one above 50
// reference patches, else for a 'CMYK' chart separation 6 with black from
// 35 up to 90 and 360 total ink).  21002 when no handle can be made.
QsaStatus VxOpenEngine(TVxProfilingData* data);
// The options, header information, viewing condition and camera options
// that follow the data sets, in the engine's order; the options file's
// string items last (a missing file is no error).
QsaStatus VxSetEngineOptions(TVxProfilingData* data, const TVxConfigFile& config, const char* optionsPath);
// Passes every string item of the property-tree file to the engine; other
// items (numbers, truth values, sub-trees) are left out.  0 also when the
// file cannot be read.
void VxApplyOptionsFile(TsmHandle* handle, const char* path);
// The options file's place: the user's data folder; 20003 without one.
QsaStatus VxProfilingOptionsPath(char* path, size_t size);

// The options file of a calculation into path (kQsaPathSize bytes): the
// given one, else the one in the user's data folder, else "" (none).
void VxChooseOptionsPath(const char* given, char* path);

// What the user is told when a calculation could not write its
// measurements to the temporary folder (the data's unwritableFolder);
// empty when it could.
std::string VxUnwritableFolderText(const TVxProfilingData& data);

// The whole calculation and, for full charts and every non-printer, the
// check against the measurements; the profile gets the stamp of kind 2.  21002 without handle; a file, reading,
// engine or check failure returns its status (20002 when cancelled or a
// question declined).
QsaStatus VxCalculateProfile(TVxProfilingData* data, const TVxCalculationHooks& hooks);
