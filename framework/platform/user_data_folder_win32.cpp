#include <windows.h>

#include <string>

#include "framework/platform/user_data_folder.h"

QsaStatus QsaGetUserDataFolder(char* path, size_t size) {
  char base[MAX_PATH];
  const DWORD length = GetEnvironmentVariableA("APPDATA", base, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return kQsaBadArgument;
  const std::string folder = std::string(base) + "\\Norvane";
  if (!CreateDirectoryA(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return kQsaBadArgument;
  if (folder.size() + 1 > size) return kQsaBadArgument;
  folder.copy(path, folder.size());
  path[folder.size()] = 0;
  return kQsaOk;
}
