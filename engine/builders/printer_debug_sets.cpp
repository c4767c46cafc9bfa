/*
 * Keeps two measurement sets as text files in the user's data folder and reads them back. Saving
 * and loading build their paths through the same helper and stop at the first failure, so the
 * second file is touched only once the first has succeeded.
 */
#include "engine/builders/printer_debug_sets.h"

#include <cstdio>
#include <string>

#include "colorlib/measure/meas_text_writer.h"
#include "engine/api/data_input.h"
#include "framework/platform/user_data_folder.h"

namespace {

constexpr const char* kRelativeCieFile = "relCIED.txt";
constexpr const char* kReferenceDeviceFile = "refDevD.txt";

// Leaves the path as it was when the folder lookup fails, so both callers test the status before
// they use it.
QsaStatus FilePath(const char* name, std::string* path) {
  char folder[kQsaUserFolderSize];
  const QsaStatus status = QsaGetUserDataFolder(folder, sizeof folder);
  if (status == kQsaOk) *path = std::string(folder) + "/" + name;
  return status;
}

QsaStatus Save(const QsaMeasData* set, const char* name) {
  std::string path;
  QsaStatus status = FilePath(name, &path);
  return status == kQsaOk ? QsaMeasDataSaveFile(set, nullptr, path.c_str()) : status;
}

QsaStatus Load(const char* name, QsaMeasData** set) {
  std::string path;
  QsaStatus status = FilePath(name, &path);
  return status == kQsaOk ? TsmLoadDataFile(path.c_str(), set) : status;
}

}  // namespace

QsaStatus TsmSavePreparedSets(const QsaMeasData* relativeCie, const QsaMeasData* referenceDevice) {
  QsaStatus status = Save(relativeCie, kRelativeCieFile);
  if (status == kQsaOk) status = Save(referenceDevice, kReferenceDeviceFile);
  return status;
}

QsaStatus TsmLoadPreparedSets(QsaMeasData** relativeCie, QsaMeasData** referenceDevice) {
  *relativeCie = *referenceDevice = nullptr;
  QsaStatus status = Load(kRelativeCieFile, relativeCie);
  if (status == kQsaOk) status = Load(kReferenceDeviceFile, referenceDevice);
  if (status != kQsaOk) {
    // When only the second load fails, the first set is already allocated and would leak without
    // this.
    QsaMeasDataFree(*relativeCie);
    QsaMeasDataFree(*referenceDevice);
    *relativeCie = *referenceDevice = nullptr;
  }
  return status;
}
