/*
 * Seeds the real registry and Windows folder for the clean-up tests and takes the seeds out again.
 * SweepSeed creates parents before children and records what it newly made, so that Remove can
 * undo it backwards and leave alone the keys and folders that were there before. SeededUsbDevice
 * registers a device with a linked interface for as long as the object lives. The free functions
 * read the state back for the checks, and UnlockKey opens up keys that a test has secured.
 */
#include "tools/sweep/tests/test_seed_win32.h"

#include <sddl.h>
#include <shlwapi.h>

#include <cstdio>

#include "tools/sweep/machine_key_win32.h"
#include "tools/sweep/windows_folder_win32.h"

namespace {

// Returns the growing prefixes of the path, not its single names: "A\B\C" gives "A", "A\B" and
// "A\B\C", so a caller that creates them in order has each parent in time. A backslash at the end
// adds nothing.
std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  for (size_t start = 0, end; start < path.size(); start = end + 1) {
    end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(0, end));
  }
  return parts;
}

// The access asked for must cover the parts named by what: WRITE_OWNER for the owner, WRITE_DAC
// for the access list.
LONG SetDescriptor(const std::string& path, const char* sddl, REGSAM access, SECURITY_INFORMATION what) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &descriptor, nullptr))
    return ERROR_INVALID_PARAMETER;
  MachineKey key;
  LONG result = key.Open(path, access);
  if (result == ERROR_SUCCESS) result = RegSetKeySecurity(key.Handle(), what, descriptor);
  LocalFree(descriptor);
  return result;
}

}  // namespace

void SweepSeed::Key(const std::string& path) {
  for (const std::string& part : Components(path)) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, part.c_str(), 0, nullptr, 0, KEY_READ, nullptr, &key, &disposition) !=
        ERROR_SUCCESS)
      return;
    RegCloseKey(key);
    // Opening an existing key also succeeds, so the disposition decides; recording a key such as
    // SOFTWARE would make Remove delete it with all its contents.
    if (disposition == REG_CREATED_NEW_KEY) keys_.push_back(part);
  }
}

void SweepSeed::Text(const std::string& path, const char* valueName, const std::string& value) {
  Key(path);
  MachineKey key;
  if (key.Open(path, KEY_SET_VALUE) == ERROR_SUCCESS)
    RegSetValueExA(key.Handle(), valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
}

void SweepSeed::Secure(const std::string& path, const char* sddl) {
  SetDescriptor(path, sddl, WRITE_DAC | WRITE_OWNER, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION);
}

void SweepSeed::Folder(const std::string& relativePath) {
  const std::string windows = WindowsFolder();
  // Creating a folder that exists fails, which keeps it off the list.
  for (const std::string& part : Components(relativePath))
    if (CreateDirectoryA((windows + part).c_str(), nullptr)) folders_.push_back(windows + part);
}

void SweepSeed::File(const std::string& relativePath, const std::string& content, bool readOnly) {
  size_t slash = relativePath.find_last_of('\\');
  if (slash != std::string::npos) Folder(relativePath.substr(0, slash));
  const std::string path = WindowsFolder() + relativePath;
  // This has to be asked before the file is opened for writing, which creates it; afterwards no
  // file would count as new.
  if (!WindowsFileExists(relativePath)) files_.push_back(path);
  if (FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(content.data(), 1, content.size(), file);
    std::fclose(file);
  }
  // The attribute comes last, because a read-only file cannot be opened for writing.
  if (readOnly) SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
}

// Files go first and inner folders before outer ones, since RemoveDirectoryA takes only empty
// folders. Seeds that the clean-up has already deleted just make their call fail, which is
// ignored.
void SweepSeed::Remove() {
  for (auto it = files_.rbegin(); it != files_.rend(); ++it) {
    // DeleteFileA refuses a read-only file, so the attribute is taken off first.
    SetFileAttributesA(it->c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(it->c_str());
  }
  for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) RemoveDirectoryA(it->c_str());
  for (auto it = keys_.rbegin(); it != keys_.rend(); ++it) SHDeleteKeyA(HKEY_LOCAL_MACHINE, it->c_str());
  files_.clear();
  folders_.clear();
  keys_.clear();
}

namespace {

const GUID kUsbDeviceClass = {0x36FC9E60, 0xC465, 0x11CF, {0x80, 0x56, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID kUsbInterfaceClass = {0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};

// Marks the interface as linked, which is what makes it present.
bool LinkInterface(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* interfaceData) {
  BYTE buffer[1024];
  auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(buffer);
  detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
  if (!SetupDiGetDeviceInterfaceDetailA(set, interfaceData, detail, sizeof buffer, nullptr, nullptr)) return false;
  std::string name = detail->DevicePath;  // "\\?\usb#...#{guid}" -> "##?#usb#...#{guid}"
  // The replacement below swaps exactly four characters, so a path with another beginning is
  // turned down.
  if (name.compare(0, 4, "\\\\?\\") != 0) return false;
  name.replace(0, 4, "##?#");
  const std::string control =
      "System\\CurrentControlSet\\Control\\DeviceClasses\\{A5DCBF10-6530-11D2-901F-00C04FB951ED}\\" + name +
      "\\#\\Control";
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, control.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  DWORD linked = 1;
  LONG result = RegSetValueExA(key, "Linked", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&linked), sizeof linked);
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

}  // namespace

SeededUsbDevice::SeededUsbDevice(const std::string& instanceId)
    : set_(SetupDiCreateDeviceInfoList(&kUsbDeviceClass, nullptr)) {
  device_.cbSize = sizeof device_;
  SP_DEVICE_INTERFACE_DATA interfaceData = {};
  interfaceData.cbSize = sizeof interfaceData;
  // Each step needs the one before it, and && stops at the first failure; made_ is true only when
  // the interface is linked as well.
  made_ = set_ != INVALID_HANDLE_VALUE &&
          SetupDiCreateDeviceInfoA(set_, instanceId.c_str(), &kUsbDeviceClass, nullptr, nullptr, 0, &device_) &&
          SetupDiRegisterDeviceInfo(set_, &device_, 0, nullptr, nullptr, nullptr) &&
          SetupDiCreateDeviceInterfaceA(set_, &device_, &kUsbInterfaceClass, nullptr, 0, &interfaceData) &&
          LinkInterface(set_, &interfaceData);
}

SeededUsbDevice::~SeededUsbDevice() {
  if (set_ == INVALID_HANDLE_VALUE) return;
  // Goes by DevInst and not by made_, because a chain that broke at a later step may already have
  // created the device.
  if (device_.DevInst) SetupDiRemoveDevice(set_, &device_);
  SetupDiDestroyDeviceInfoList(set_);
}

bool KeyExists(const std::string& path) { return MachineKeyExists(path); }

bool ValueExists(const std::string& path, const char* valueName) {
  MachineKey key;
  // Null for type and data asks only whether the value is there; a key that cannot be opened
  // counts as having no such value.
  return key.Open(path, KEY_QUERY_VALUE) == ERROR_SUCCESS &&
         RegQueryValueExA(key.Handle(), valueName, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

bool WindowsFileExists(const std::string& relativePath) {
  return GetFileAttributesA((WindowsFolder() + relativePath).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Gives the access list without the owner, so a key secured with "O:SYD:P(A;;KR;;;WD)" reads back
// as "D:P(A;;KR;;;WD)". The result is empty when the key cannot be opened or its descriptor
// exceeds 4096 bytes.
std::string KeyAccessList(const std::string& path) {
  MachineKey key;
  if (key.Open(path, READ_CONTROL) != ERROR_SUCCESS) return {};
  BYTE buffer[4096];
  DWORD size = sizeof buffer;
  if (RegGetKeySecurity(key.Handle(), DACL_SECURITY_INFORMATION, buffer, &size) != ERROR_SUCCESS) return {};
  char* text = nullptr;
  if (!ConvertSecurityDescriptorToStringSecurityDescriptorA(buffer, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text,
                                                            nullptr))
    return {};
  std::string list = text;
  LocalFree(text);
  return list;
}

// The owner is changed first, because an owner may rewrite the access list even when the list does
// not say so. That is why a key granting administrators nothing but WRITE_OWNER can still be
// opened up. The two steps open the key separately, as the second right exists only after the
// first step. Subkeys follow last, since listing them needs the access just granted.
void UnlockKey(const std::string& path) {
  SetDescriptor(path, "O:BA", WRITE_OWNER, OWNER_SECURITY_INFORMATION);
  SetDescriptor(path, "D:(A;;KA;;;BA)", WRITE_DAC, DACL_SECURITY_INFORMATION);
  MachineKey list;
  if (list.Open(path, KEY_ENUMERATE_SUB_KEYS) == ERROR_SUCCESS)
    for (const std::string& name : list.SubkeyNames()) UnlockKey(path + "\\" + name);
}
