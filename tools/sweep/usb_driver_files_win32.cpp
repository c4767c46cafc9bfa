// The file part of the cleaner: the driver's system file, its INF and PNF
// files, its driver-store folder and the OEM INF files that install it.
#include <string>
#include <vector>

#include "tools/sweep/usb_driver_cleaner_win32.h"
#include "tools/sweep/windows_folder_win32.h"

namespace {

struct FoundEntry {
  std::string name;
  bool folder;
};

std::vector<FoundEntry> FindEntries(const std::string& pattern) {
  std::vector<FoundEntry> entries;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return entries;
  do {
    std::string name = data.cFileName;
    if (name != "." && name != "..") entries.push_back({name, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFileA(find, &data));
  FindClose(find);
  return entries;
}

bool HasInfExtension(const std::string& name) {
  return name.size() > 4 && StartsWithIgnoreCase(name.c_str() + name.size() - 4, ".inf");
}

}  // namespace

bool UsbDriverCleaner::CleanFiles(const char* hardwareId, const char* serviceName, const char* infBaseName) {
  const std::string windows = WindowsFolder();
  if (windows.empty()) {
    errors_.Append("can't find the Windows folder\n");
    return false;
  }
  // The driver's files stay while another device present uses its service.
  if (KeepForOtherDevice(serviceName, hardwareId)) return true;
  bool ok = DeleteFileLogged(windows + "SYSTEM32\\DRIVERS\\" + serviceName + ".SYS");
  ok = DeleteFileLogged(windows + "INF\\" + infBaseName + ".INF") && ok;
  ok = DeleteFileLogged(windows + "INF\\" + infBaseName + ".PNF") && ok;
  for (const std::string& item : SplitNameList(infBaseName)) ok = DeleteStoreFolder(windows, item) && ok;
  ok = DeleteOemInfs(windows, hardwareId, serviceName) && ok;
  return ok;
}

// A file that is not there counts as removed; one that stays after the
// second attempt is a failure.
bool UsbDriverCleaner::DeleteFileLogged(const std::string& path) {
  log_.Append("DELETING FILE: %s", path.c_str());
  bool deleted = DeleteFileA(path.c_str());
  if (!deleted) {
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    deleted = DeleteFileA(path.c_str());
  }
  DWORD error = deleted ? ERROR_SUCCESS : GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
    log_.Append("  FILE DOES NOT EXIST\n");
    return true;
  }
  log_.Append("\n");
  if (deleted) return true;
  errors_.Append("can't delete file %s result=0x%x\n", path.c_str(), static_cast<unsigned>(error));
  return false;
}

// The first folder of the driver store that belongs to the item, with the
// files in it.
bool UsbDriverCleaner::DeleteStoreFolder(const std::string& windows, const std::string& item) {
  const std::string store = windows + "SYSTEM32\\DRVSTORE\\";
  for (const FoundEntry& entry : FindEntries(store + item + "*")) {
    if (!entry.folder || !IsStoreFolderOf(entry.name.c_str(), item.c_str())) continue;
    const std::string folder = store + entry.name;
    bool ok = true;
    for (const FoundEntry& file : FindEntries(folder + "\\*.*")) ok = DeleteFileLogged(folder + "\\" + file.name) && ok;
    if (!RemoveDirectoryA(folder.c_str())) {
      errors_.Append("can't remove folder %s result=0x%x\n", folder.c_str(), static_cast<unsigned>(GetLastError()));
      ok = false;
    }
    return ok;
  }
  return true;
}

bool UsbDriverCleaner::DeleteOemInfs(const std::string& windows, const char* hardwareId, const char* serviceName) {
  const std::string infFolder = windows + "INF\\";
  bool ok = true;
  for (const FoundEntry& entry : FindEntries(infFolder + "OEM*.INF")) {
    if (entry.folder || !HasInfExtension(entry.name)) continue;
    if (!InfFileBelongsToDriver(infFolder + entry.name, hardwareId, serviceName)) continue;
    ok = DeleteFileLogged(infFolder + entry.name) && ok;
    ok = DeleteFileLogged(infFolder + PnfTwinName(entry.name)) && ok;
  }
  return ok;
}
