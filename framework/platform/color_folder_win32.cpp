#include "framework/platform/color_folder.h"

#include <windows.h>

#include <cstring>

#include "framework/platform/color_management_api.h"

QsaStatus QsaGetColorDirectory(char* path, bool create) {
  constexpr DWORD kPathSize = 1024;
  if (!path) return kQsaBadArgument;
  QsaStatus status = QsaLoadColorManagementApi();
  if (status == kQsaOk) {
    DWORD size = kPathSize;
    if (QsaGetColorDirectoryRaw(nullptr, path, &size)) return kQsaOk;
  }
  // Without the colour-management functions: the system folder's "Color".
  UINT n = GetSystemDirectoryA(path, kPathSize);
  if (n == 0 || n + 7 > kPathSize) path[0] = 0;
  std::strcat(path, "\\Color");
  if (!create) return status;
  CreateDirectoryA(path, nullptr);  // an existing folder is no error
  return kQsaOk;
}
