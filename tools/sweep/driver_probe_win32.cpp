/*
 * Answers two questions from the live system: which USB interfaces are present now, and whether
 * traces of an old driver remain. The first walks a SetupAPI device set and fetches each path
 * through InterfacePath. The second combines a look at the device instances under the Enum\USB key
 * with a look for the INF and PNF files, and the helpers write each hit to the caller's log as
 * they find it.
 */
#include "tools/sweep/driver_probe_win32.h"

#include <windows.h>
#include <setupapi.h>

#include "framework/platform/file_system.h"
#include "framework/platform/text_utils.h"
#include "tools/sweep/machine_key_win32.h"
#include "tools/sweep/windows_folder_win32.h"

namespace {

const GUID kUsbDeviceInterfaceClass = {0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};

// The device path of one interface; false when its details cannot be read.
bool InterfacePath(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* data, std::string* path) {
  DWORD size = 0;
  // This call only asks for the size and is expected to fail for want of a buffer, so its result
  // is ignored; size stays 0 when even that fails, and the next check catches it.
  SetupDiGetDeviceInterfaceDetailA(set, data, nullptr, 0, &size, nullptr);
  if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A)) return false;
  std::vector<BYTE> buffer(size);
  auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(buffer.data());
  // SetupAPI wants the size of the fixed structure here, not that of the whole buffer, and refuses
  // the call otherwise.
  detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
  if (!SetupDiGetDeviceInterfaceDetailA(set, data, detail, size, nullptr, nullptr)) return false;
  *path = std::string(detail->DevicePath, strnlen(detail->DevicePath, size - offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath)));
  return true;
}

bool ServiceInstanceFound(const char* hardwareId, const char* serviceName, BoundedText* log) {
  const std::string path = std::string("SYSTEM\\CurrentControlSet\\Enum\\USB\\") + hardwareId + "\\";
  MachineKey key;
  if (key.Open(path, KEY_READ) != ERROR_SUCCESS) return false;
  bool found = false;
  // The loop goes on after a match, so that each instance running the service gets its own log
  // line.
  for (const std::string& instance : key.SubkeyNames()) {
    std::string service;
    if (!key.ReadText(instance, "Service", &service) || !QsaEqualStringsIgnoreCase(service.c_str(), serviceName))
      continue;
    log->Append("REGISTRY EXIST: %s%s\\%s:%s\n", path.c_str(), instance.c_str(), "Service", service.c_str());
    found = true;
  }
  return found;
}

bool InfFileFound(const char* infBaseName, const char* extension, BoundedText* log) {
  const std::string windows = WindowsFolder();
  if (windows.empty()) return false;
  const std::string path = windows + "INF\\" + infBaseName + extension;
  if (!QsaFileExists(path.c_str())) return false;
  log->Append("FILE EXIST: %s\n", path.c_str());
  return true;
}

}  // namespace

std::vector<std::string> PresentUsbInterfacePaths() {
  std::vector<std::string> paths;
  HDEVINFO set = SetupDiGetClassDevsA(&kUsbDeviceInterfaceClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (set == INVALID_HANDLE_VALUE) return paths;
  for (DWORD index = 0;; ++index) {
    SP_DEVICE_INTERFACE_DATA data = {};
    data.cbSize = sizeof data;
    std::string path;
    if (!SetupDiEnumDeviceInterfaces(set, nullptr, &kUsbDeviceInterfaceClass, index, &data)) break;
    if (!InterfacePath(set, &data, &path)) break;
    paths.push_back(path);
  }
  SetupDiDestroyDeviceInfoList(set);
  return paths;
}

bool IsDriverInstalled(const char* hardwareId, const DriverNames& driver, BoundedText* log) {
  bool found = ServiceInstanceFound(hardwareId, driver.serviceName, log);
  // The call stands left of ||, so the file is looked for and logged even when found is already
  // true.
  found = InfFileFound(driver.infBaseName, ".INF", log) || found;
  found = InfFileFound(driver.infBaseName, ".PNF", log) || found;
  return found;
}
