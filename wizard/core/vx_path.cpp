/*
 * Builds the path of the pictures folder and creates the program's data folders, where a failure
 * with one folder does not stop the rest.
 */
#include "wizard/core/vx_path.h"

QsaStatus TVxPath::SetToScreensFolder() {
  QsaStatus status = SetToProgramFolder();
  return status != kQsaOk ? status : Append("Screens");
}

void VxCreateDataFolders(const char* programFolder) {
  // "Measurement data" stands alone ahead of its subfolders, so the parent is tried first.
  static const char* const kFolders[][2] = {{"Measurement data", nullptr},      {"Measurement data", "Scanner"},
                                            {"Measurement data", "Printer"},    {"Measurement data", "Light Sources"},
                                            {"Scan Tiffs", nullptr},            {"Edits", nullptr}};
  for (const auto& parts : kFolders) {
    TPath folder(programFolder);
    folder.Append(parts[0]);
    if (parts[1]) folder.Append(parts[1]);
    if (!folder.Exists()) folder.CreateDirectory();
  }
}
