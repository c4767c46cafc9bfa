#include "tools/sweep/usb_driver_cleaner_win32.h"

#include <shlwapi.h>

#include "framework/platform/text_utils.h"
#include "tools/sweep/delete_access_win32.h"

namespace {

const char kEnumUsb[] = "SYSTEM\\CurrentControlSet\\Enum\\USB\\";
const char kClassRoot[] = "SYSTEM\\CurrentControlSet\\Control\\CLASS\\";
const char kUsbClass[] = "SYSTEM\\CurrentControlSet\\Control\\CLASS\\{36FC9E60-C465-11CF-8056-444553540000}\\";
const char kPortInterfaces[] =
    "System\\CurrentControlSet\\Control\\DeviceClasses\\{219d0508-57a8-4ff5-97a1-bd86587c6c7e}\\";
const char kUsbInterfaces[] =
    "System\\CurrentControlSet\\Control\\DeviceClasses\\{A5DCBF10-6530-11D2-901F-00C04FB951ED}\\";
const char kServicesClassUsb[] = "System\\CurrentControlSet\\Services\\Class\\USB\\";
const char kProblemDevices[] = "System\\CurrentControlSet\\Control\\ASD\\Prob\\";
const char kPhantoms[] = "Software\\Microsoft\\Windows\\CurrentVersion\\cfgmgr32\\Phantom\\";
const char kServices[] = "System\\CurrentControlSet\\Services\\";
const char kUninstall[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
// The service and uninstall entry that both old drivers brought along.
const char kSharedOldService[] = "FT8U245";

// The first device instance under the enumeration root, of a device other
// than the one being cleaned, whose "Service" value is the service; empty
// when none is.
std::string InstanceUsingService(const char* serviceName, const char* hardwareId) {
  MachineKey root;
  if (root.Open(kEnumUsb, KEY_READ) != ERROR_SUCCESS) return {};
  for (const std::string& device : root.SubkeyNames()) {
    if (hardwareId && NamesDevice(device.c_str(), hardwareId)) continue;
    MachineKey deviceKey;
    if (deviceKey.Open(kEnumUsb + device, KEY_READ) != ERROR_SUCCESS) continue;
    for (const std::string& instance : deviceKey.SubkeyNames()) {
      std::string service;
      if (deviceKey.ReadText(instance, "Service", &service) && QsaEqualStringsIgnoreCase(service.c_str(), serviceName))
        return device + "\\" + instance;
    }
  }
  return {};
}

// The class key named by the first instance of the device key that names
// one; empty when no instance does.
std::string FirstInstanceClassKey(const std::string& deviceKeyPath) {
  MachineKey deviceKey;
  if (deviceKey.Open(deviceKeyPath, KEY_READ) != ERROR_SUCCESS) return {};
  for (const std::string& instance : deviceKey.SubkeyNames()) {
    std::string driver;
    if (deviceKey.ReadText(instance, "Driver", &driver) && IsClassKeyName(driver.c_str())) return driver;
  }
  return {};
}

}  // namespace

DriverCleaner& GetDriverCleaner() {
  static UsbDriverCleaner cleaner;
  return cleaner;
}

bool UsbDriverCleaner::CleanRegistry(const char* hardwareId, const char* serviceName, const char* uninstallName) {
  const std::string id = hardwareId;
  const std::string usbId = "USB\\" + id;
  // Keys an interrupted run left re-secured get their own lists back first.
  bool ok = RestoreRecordedAccess();
  if (!ok) errors_.Append("can't restore the recorded access lists under HKLM\\%s\n", kAccessRecordKey);
  ok = DeleteClassKeysOfInstances(kEnumUsb, hardwareId, kClassRoot) && ok;
  ok = DeleteSubkeysNaming(kEnumUsb, id) && ok;
  ok = DeleteSubkeysWhoseValueNames(kUsbClass, "MatchingDeviceId", usbId) && ok;
  ok = DeleteSubkeysNaming(kPortInterfaces, "##?#USB#" + id) && ok;
  ok = DeleteSubkeysNaming(kUsbInterfaces, "##?#USB#" + id) && ok;
  ok = DeleteSubkeysWhoseValueNames(kServicesClassUsb, "MatchingDeviceId", usbId) && ok;
  ok = DeleteValuesNaming(kProblemDevices, usbId) && ok;
  ok = DeleteSubkeysWhoseValueNames(kPhantoms, "HardWareKey", usbId) && ok;
  // The old service and its uninstall entry stay while another device uses it.
  if (KeepForOtherDevice(kSharedOldService, hardwareId)) return DeleteSubkeyNamed(kUninstall, uninstallName) && ok;
  ok = DeleteSubkeyNamed(kServices, kSharedOldService) && ok;
  ok = DeleteSubkeyNamed(kUninstall, kSharedOldService) && ok;
  ok = DeleteSubkeyNamed(kUninstall, uninstallName) && ok;
  return ok;
}

// A key that is not there is noted and is no failure: there is nothing
// to remove below it.
bool UsbDriverCleaner::OpenParent(MachineKey* key, const std::string& path, REGSAM access, bool* ok) {
  LONG result = key->Open(path, access);
  if (result == ERROR_SUCCESS) return true;
  errors_.Append("can't open key %s result=0x%x\n", path.c_str(), static_cast<unsigned>(result));
  if (result != ERROR_FILE_NOT_FOUND) *ok = false;
  return false;
}

bool UsbDriverCleaner::DeleteKey(const std::string& path) {
  log_.Append("DELETING: %s\n", path.c_str());
  LONG result = SHDeleteKeyA(HKEY_LOCAL_MACHINE, path.c_str());
  if (result == ERROR_ACCESS_DENIED) result = DeleteWithAccessGranted(path);
  if (result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND) return true;
  errors_.Append("can't delete key %s\n", path.c_str());
  return false;
}

// The one retry after an access failure; a key that survives it gets its
// old access lists back.
LONG UsbDriverCleaner::DeleteWithAccessGranted(const std::string& path) {
  log_.Append("SET ALL ACCESS: %s\n", path.c_str());
  DeleteAccess access;
  LONG result = ERROR_ACCESS_DENIED;
  if (access.Grant(path)) result = SHDeleteKeyA(HKEY_LOCAL_MACHINE, path.c_str());
  if (result == ERROR_SUCCESS)
    access.Forget();
  else if (!access.Restore())
    errors_.Append("can't restore access of key %s\n", path.c_str());
  return result;
}

bool UsbDriverCleaner::DeleteSubkeysWhere(const std::string& parent, const SubkeyTest& test) {
  MachineKey key;
  bool ok = true;
  if (!OpenParent(&key, parent, KEY_READ, &ok)) return ok;
  for (const std::string& name : key.SubkeyNames())
    if (test(key, name)) ok = DeleteKey(parent + name) && ok;
  return ok;
}

bool UsbDriverCleaner::DeleteSubkeysNaming(const std::string& parent, const std::string& id) {
  return DeleteSubkeysWhere(parent, [&](const MachineKey&, const std::string& name) {
    return NamesDevice(name.c_str(), id.c_str());
  });
}

bool UsbDriverCleaner::DeleteSubkeysWhoseValueNames(const std::string& parent, const char* valueName,
                                                    const std::string& id) {
  return DeleteSubkeysWhere(parent, [&](const MachineKey& key, const std::string& name) {
    std::string value;
    return key.ReadText(name, valueName, &value) && NamesDevice(value.c_str(), id.c_str());
  });
}

bool UsbDriverCleaner::DeleteSubkeyNamed(const std::string& parent, const char* wanted) {
  return DeleteSubkeysWhere(parent, [&](const MachineKey&, const std::string& name) {
    return QsaEqualStringsIgnoreCase(name.c_str(), wanted);
  });
}

// A service that another device still present uses stays, with what
// belongs to it: it is that device's driver now.
bool UsbDriverCleaner::KeepForOtherDevice(const char* serviceName, const char* hardwareId) {
  const std::string user = InstanceUsingService(serviceName, hardwareId);
  if (user.empty()) return false;
  log_.Append("KEEPING: %s%s (used by %s%s)\n", kServices, serviceName, kEnumUsb, user.c_str());
  return true;
}

bool UsbDriverCleaner::DeleteValuesNaming(const std::string& parent, const std::string& id) {
  MachineKey root;
  bool ok = true;
  if (!OpenParent(&root, parent, KEY_READ, &ok)) return ok;
  for (const std::string& subkey : root.SubkeyNames()) {
    MachineKey key;
    if (!OpenParent(&key, parent + subkey, KEY_QUERY_VALUE | KEY_SET_VALUE, &ok)) continue;
    for (const std::string& value : key.ValueNames()) {
      if (!NamesDevice(value.c_str(), id.c_str())) continue;
      log_.Append("DELETING: %s%s\\\"%s\"\n", parent.c_str(), subkey.c_str(), value.c_str());
      if (RegDeleteValueA(key.Handle(), value.c_str()) == ERROR_SUCCESS) continue;
      errors_.Append("can't delete value %s\n", value.c_str());
      ok = false;
    }
  }
  return ok;
}

// Only the first instance of each device key that names a class key is
// followed; class keys of further instances that name the device go in the
// "MatchingDeviceId" step.
bool UsbDriverCleaner::DeleteClassKeysOfInstances(const std::string& enumRoot, const char* hardwareId,
                                                  const std::string& classRoot) {
  MachineKey root;
  bool ok = true;
  if (!OpenParent(&root, enumRoot, KEY_READ, &ok)) return ok;
  for (const std::string& device : root.SubkeyNames()) {
    if (!NamesDevice(device.c_str(), hardwareId)) continue;
    std::string classKey = FirstInstanceClassKey(enumRoot + device);
    if (!classKey.empty()) ok = DeleteKey(classRoot + classKey) && ok;
  }
  return ok;
}
