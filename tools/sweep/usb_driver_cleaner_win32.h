/*
 * Walks the subkeys of fixed parent keys and deletes those that a test function picks, logging
 * each deletion and retrying once with access granted when it is denied. A failed step makes the
 * registry result false but does not stop the later steps.
 */
#pragma once
// The cleaner of the registry entries and files of an old USB driver of
// the scanning table, and the process's one instance of it.
#include <functional>
#include <string>

#include "tools/sweep/driver_cleaner.h"
#include "tools/sweep/machine_key_win32.h"

class UsbDriverCleaner : public DriverCleaner {
 public:
  // Class keys go before the device keys, since their names are read from the instances' "Driver"
  // values.
  bool CleanRegistry(const char* hardwareId, const char* serviceName, const char* uninstallName) override;
  bool CleanFiles(const char* hardwareId, const char* serviceName, const char* infBaseName) override;

 private:
  using SubkeyTest = std::function<bool(const MachineKey& parent, const std::string& name)>;

  // Only ever sets *ok to false, so callers can carry one result across several opens.
  bool OpenParent(MachineKey* key, const std::string& path, REGSAM access, bool* ok);
  bool DeleteKey(const std::string& path);
  LONG DeleteWithAccessGranted(const std::string& path);
  bool DeleteSubkeysWhere(const std::string& parent, const SubkeyTest& test);
  bool DeleteSubkeysNaming(const std::string& parent, const std::string& id);
  bool DeleteSubkeysWhoseValueNames(const std::string& parent, const char* valueName, const std::string& id);
  // Compares the whole name, ignoring case: "vxio2" leaves "vxio20" alone.
  bool DeleteSubkeyNamed(const std::string& parent, const char* name);
  bool KeepForOtherDevice(const char* serviceName, const char* hardwareId);
  bool DeleteValuesNaming(const std::string& parent, const std::string& id);
  bool DeleteClassKeysOfInstances(const std::string& enumRoot, const char* hardwareId, const std::string& classRoot);

  bool DeleteFileLogged(const std::string& path);
  bool DeleteStoreFolder(const std::string& windows, const std::string& item);
  bool DeleteOemInfs(const std::string& windows, const char* hardwareId, const char* serviceName);
};

DriverCleaner& GetDriverCleaner();
