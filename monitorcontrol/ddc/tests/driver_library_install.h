#pragma once
// Installs the I2C driver stand-in where the suite loads it from: the
// system folder's "drivers", copied from the test program's folder.
#include <windows.h>

#include <string>

inline std::string TestProgramFolder() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path);
  return folder.substr(0, folder.find_last_of('\\'));
}

inline bool InstallDriverLibrary() {
  char system[MAX_PATH] = {};
  GetSystemDirectoryA(system, MAX_PATH);
  const std::string drivers = std::string(system) + "\\drivers";
  CreateDirectoryA(drivers.c_str(), nullptr);
  return CopyFileA((TestProgramFolder() + "\\direci2c.dll").c_str(), (drivers + "\\direci2c.dll").c_str(), FALSE) !=
         0;
}
