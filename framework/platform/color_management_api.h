#pragma once
// The colour-management ("mscms.dll") and multi-monitor ("user32.dll")
// functions, bound at run time by name so that programs start on systems
// without them.
#include "framework/core/status.h"

#ifdef _WIN32
#include <windows.h>
#include <icm.h>
#endif

// 20005 when a library cannot be loaded or one of its functions is
// missing; 0 once both libraries are loaded.  A missing function stays
// unbound and its wrapper answers 0 (or null).
QsaStatus QsaLoadColorManagementApi();

#ifdef _WIN32
// The system's colour translation, bound on first use: its answer, or 0
// when it fails or the service is missing.
BOOL QsaTranslateColors(HTRANSFORM transform, PCOLOR input, DWORD count, COLORTYPE inputType,
                        PCOLOR output, COLORTYPE outputType);
// This one assumes that the binding has been done.
BOOL QsaGetColorDirectoryRaw(PCSTR machine, PSTR buffer, PDWORD size);
// These bind first.
BOOL QsaEnumDisplayMonitors(HDC dc, LPCRECT clip, MONITORENUMPROC callback, LPARAM data);
HMONITOR QsaMonitorFromWindow(HWND window, DWORD flags);
BOOL QsaGetMonitorInfo(HMONITOR monitor, LPMONITORINFO info);

// The other bound colour-management functions, for the profile
// installation code (null while unbound).
struct QsaColorManagementFunctions {
  HPROFILE(WINAPI* openColorProfile)(PPROFILE, DWORD, DWORD, DWORD);
  BOOL(WINAPI* getColorProfileHeader)(HPROFILE, PPROFILEHEADER);
  HTRANSFORM(WINAPI* createMultiProfileTransform)(PHPROFILE, DWORD, PDWORD, DWORD, DWORD, DWORD);
  BOOL(WINAPI* closeColorProfile)(HPROFILE);
  BOOL(WINAPI* deleteColorTransform)(HTRANSFORM);
  BOOL(WINAPI* installColorProfile)(PCSTR, PCSTR);
  BOOL(WINAPI* uninstallColorProfile)(PCSTR, PCSTR, BOOL);
  BOOL(WINAPI* selectCMM)(DWORD);
  BOOL(WINAPI* enumColorProfiles)(PCSTR, PENUMTYPEA, PBYTE, PDWORD, PDWORD);
};
const QsaColorManagementFunctions& QsaColorManagement();
#endif
