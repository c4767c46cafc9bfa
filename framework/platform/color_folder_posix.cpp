#include "framework/platform/color_folder.h"

#include <cstring>

// The native tree has no colour-management functions: the colour folder is
// the shared one.
QsaStatus QsaGetColorDirectory(char* path, bool create) {
  if (!path) return kQsaBadArgument;
  std::strcpy(path, "/usr/share/color/icc");
  return create ? kQsaOk : kQsaNotImplemented;
}
