#include <windows.h>

#include <string>

#include "framework/platform/user_data_folder.h"

namespace {

// The user's application-data folder in the program's code page.  It is
// asked for in UTF-16: the 8-bit call of some systems cuts a value with
// multi-byte characters short.
std::string ApplicationDataFolder() {
  wchar_t wide[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(L"APPDATA", wide, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  char base[MAX_PATH * 4];
  const int bytes = WideCharToMultiByte(CP_ACP, 0, wide, -1, base, sizeof base, nullptr, nullptr);
  return bytes > 0 ? base : "";
}

}  // namespace

QsaStatus QsaGetUserDataFolder(char* path, size_t size) {
  const std::string base = ApplicationDataFolder();
  if (base.empty()) return kQsaBadArgument;
  const std::string folder = base + "\\Norvane";
  if (!CreateDirectoryA(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return kQsaBadArgument;
  if (folder.size() + 1 > size) return kQsaBadArgument;
  folder.copy(path, folder.size());
  path[folder.size()] = 0;
  return kQsaOk;
}
