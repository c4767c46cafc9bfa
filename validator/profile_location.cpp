/*
 * Copies a path into a zeroed location record, refusing one that leaves no room for a closing
 * zero.
 */
#include "validator/profile_location.h"

#include <cstring>

bool ProfileLocationOfPath(const std::string& path, QsaProfileLocation* location) {
  if (path.size() >= sizeof location->path) return false;
  std::memset(location, 0, sizeof *location);
  std::memcpy(location->path, path.data(), path.size());
  return true;
}
