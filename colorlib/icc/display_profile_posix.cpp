#include "colorlib/icc/display_profile.h"

#include <cstring>

// The native tree has neither screens with profiles nor a registry: the
// lookup always falls back, and the colour folder is the shared one.
QsaStatus QsaGetDisplayProfileFromRegistry(char* path) {
  std::strcpy(path, kQsaDefaultDisplayProfile);
  return kQsaNotFound;
}

QsaStatus QsaGetDisplayProfilePath(char* path, int) {
  if (!path) return kQsaBadArgument;
  return QsaGetDisplayProfileFromRegistry(path);
}

QsaStatus QsaGetColorDirectory(char* path, bool create) {
  if (!path) return kQsaBadArgument;
  std::strcpy(path, "/usr/share/color/icc");
  return create ? kQsaOk : kQsaNotImplemented;
}
