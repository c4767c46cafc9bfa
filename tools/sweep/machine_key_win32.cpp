/*
 * Wraps one registry handle under HKEY_LOCAL_MACHINE and reads names and short texts through it.
 * Open replaces the handle held before, and the destructor closes the last one. Both name lists
 * share the loop in EnumNames, which differs only in the enumeration function it is given.
 */
#include "tools/sweep/machine_key_win32.h"

namespace {

constexpr DWORD kNameSize = 256;

using EnumFunction = LONG (*)(HKEY, DWORD, char*, DWORD*);

LONG EnumKey(HKEY key, DWORD index, char* name, DWORD* length) {
  return RegEnumKeyExA(key, index, name, length, nullptr, nullptr, nullptr, nullptr);
}

LONG EnumValue(HKEY key, DWORD index, char* name, DWORD* length) {
  return RegEnumValueA(key, index, name, length, nullptr, nullptr, nullptr, nullptr);
}

std::vector<std::string> EnumNames(HKEY key, EnumFunction enumerate) {
  std::vector<std::string> names;
  for (DWORD index = 0;; ++index) {
    char name[kNameSize];
    // The call overwrites length with the length of the name it found, so the full size must be
    // set anew on each pass.
    DWORD length = kNameSize;
    LONG result = enumerate(key, index, name, &length);
    if (result == ERROR_SUCCESS) names.emplace_back(name, length);
    else if (result != ERROR_MORE_DATA) break;
  }
  return names;
}

}  // namespace

MachineKey::~MachineKey() {
  if (key_) RegCloseKey(key_);
}

LONG MachineKey::Open(const std::string& path, REGSAM access) {
  if (key_) RegCloseKey(key_);
  key_ = nullptr;
  LONG result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, access, &key_);
  if (result != ERROR_SUCCESS) key_ = nullptr;
  return result;
}

std::vector<std::string> MachineKey::SubkeyNames() const { return EnumNames(key_, EnumKey); }

std::vector<std::string> MachineKey::ValueNames() const { return EnumNames(key_, EnumValue); }

bool MachineKey::ReadText(const std::string& subkey, const char* valueName, std::string* text) const {
  HKEY source = key_;
  if (!subkey.empty() && RegOpenKeyExA(key_, subkey.c_str(), 0, KEY_QUERY_VALUE, &source) != ERROR_SUCCESS)
    return false;
  char data[kNameSize];
  // One byte is held back because the registry may store a text without its terminator; line by
  // line, 255 data bytes leave data[255] for it.
  DWORD length = kNameSize - 1;
  DWORD type = 0;
  LONG result = RegQueryValueExA(source, valueName, nullptr, &type, reinterpret_cast<BYTE*>(data), &length);
  // With an empty subkey source is key_ itself, which must stay open.
  if (source != key_) RegCloseKey(source);
  if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
  data[length] = '\0';
  *text = data;  // up to the first terminator
  return true;
}

bool MachineKeyExists(const std::string& path) {
  MachineKey key;
  return key.Open(path, KEY_QUERY_VALUE) != ERROR_FILE_NOT_FOUND;
}
