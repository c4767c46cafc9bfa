#pragma once
// The folders every file of the monitor library is placed in: the maker's
// folder in the user's application data (the data and output folder) and
// the calibration resources folder.  Buffers hold at least 260 bytes;
// folders end with the path separator.
#include <cstddef>

constexpr size_t kVxtunePathSize = 260;

// APPDATA + separator + "Norvane" + separator, created with its parents.
bool GetMakerAppDataFolder(char* buffer);
// The maker's folder; where every report and trace file goes.
bool GetOutputFolder(char* buffer);
bool GetDataFolder(char* buffer);
// The data folder followed by name; false when it does not fit.
bool BuildDataFilePath(const char* name, char* buffer);
// CALIBRATION_RESOURCES + separator; false when the variable is not set.
bool GetCalibrationResourcesFolder(char* buffer);
// Creates the folder and every missing parent.
bool CreateFolderPath(const char* path);
