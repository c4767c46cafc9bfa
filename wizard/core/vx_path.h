#pragma once
// The framework path with the program's own folders.
#include "framework/platform/tpath.h"

class TVxPath : public TPath {
 public:
  TVxPath() = default;
  TVxPath(const TVxPath& other) = default;

  // The program folder followed by "Screens": the user-interface pictures.
  QsaStatus SetToScreensFolder();
};

// Creates the data folders below the folder, each when missing (failures
// are ignored): "Measurement data" with "Scanner", "Printer" and "Light
// Sources", then "Scan Tiffs" and "Edits".
void VxCreateDataFolders(const char* programFolder);
