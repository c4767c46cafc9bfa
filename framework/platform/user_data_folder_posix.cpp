/*
 * Takes the base folder from XDG_DATA_HOME, else from HOME, makes the folders that are absent and
 * copies the path out only when it fits with its terminator.
 */
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "framework/platform/user_data_folder.h"

namespace {

bool MakeFolder(const std::string& path) {
  return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace

QsaStatus QsaGetUserDataFolder(char* path, size_t size) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  std::string base;
  if (xdg && *xdg) {
    base = xdg;
  } else if (home && *home) {
    base = std::string(home) + "/.local";
    // mkdir makes a single level, so this parent must come before share.
    MakeFolder(base);
    base += "/share";
  } else {
    return kQsaBadArgument;
  }
  const std::string folder = base + "/Norvane";
  if (!MakeFolder(base) || !MakeFolder(folder) || folder.size() + 1 > size) return kQsaBadArgument;
  folder.copy(path, folder.size());
  path[folder.size()] = 0;
  return kQsaOk;
}
