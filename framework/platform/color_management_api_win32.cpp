/*
 * Binds the functions of mscms.dll and three monitor functions of user32.dll by name and forwards
 * calls to them. The pointers live in one static record handed out by Bound(), which
 * QsaLoadColorManagementApi fills. Each wrapper reads its own pointer there and answers FALSE or
 * null while that is unset. The translation and monitor wrappers run the load themselves, whereas
 * QsaGetColorDirectoryRaw and QsaColorManagement only read the record and see null pointers until
 * a load has run.
 */
#include "framework/platform/color_management_api.h"

namespace {

struct Bindings {
  HMODULE mscms = nullptr;
  bool user32Tried = false;
  bool user32Complete = false;
  QsaColorManagementFunctions cms{};
  BOOL(WINAPI* translateColors)(HTRANSFORM, PCOLOR, DWORD, COLORTYPE, PCOLOR, COLORTYPE) = nullptr;
  BOOL(WINAPI* getColorDirectory)(PCSTR, PSTR, PDWORD) = nullptr;
  BOOL(WINAPI* enumDisplayMonitors)(HDC, LPCRECT, MONITORENUMPROC, LPARAM) = nullptr;
  HMONITOR(WINAPI* monitorFromWindow)(HWND, DWORD) = nullptr;
  BOOL(WINAPI* getMonitorInfo)(HMONITOR, LPMONITORINFO) = nullptr;
};

Bindings& Bound() {
  static Bindings b;
  return b;
}

// Looks a function up by name; false when it is missing.
template <typename F>
bool Bind(HMODULE module, const char* name, F* function) {
  *function = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  return *function != nullptr;
}

QsaStatus BindColorManagement(Bindings& b) {
  b.mscms = LoadLibraryA("mscms.dll");
  if (!b.mscms) return kQsaNotImplemented;
  // The &= evaluates its right side even when all is already false, so one missing name does not
  // keep the functions after it from being bound.
  bool all = true;
  all &= Bind(b.mscms, "OpenColorProfileA", &b.cms.openColorProfile);
  all &= Bind(b.mscms, "GetColorProfileHeader", &b.cms.getColorProfileHeader);
  all &= Bind(b.mscms, "CreateMultiProfileTransform", &b.cms.createMultiProfileTransform);
  all &= Bind(b.mscms, "CloseColorProfile", &b.cms.closeColorProfile);
  all &= Bind(b.mscms, "DeleteColorTransform", &b.cms.deleteColorTransform);
  all &= Bind(b.mscms, "TranslateColors", &b.translateColors);
  all &= Bind(b.mscms, "GetColorDirectoryA", &b.getColorDirectory);
  all &= Bind(b.mscms, "InstallColorProfileA", &b.cms.installColorProfile);
  all &= Bind(b.mscms, "UninstallColorProfileA", &b.cms.uninstallColorProfile);
  all &= Bind(b.mscms, "SelectCMM", &b.cms.selectCMM);
  all &= Bind(b.mscms, "EnumColorProfilesA", &b.cms.enumColorProfiles);
  return all ? kQsaOk : kQsaNotImplemented;
}

QsaStatus BindMonitors(Bindings& b) {
  // Set before the load, so a user32.dll that fails to load is not tried again by later calls.
  b.user32Tried = true;
  HMODULE user32 = LoadLibraryA("user32.dll");
  if (!user32) return kQsaNotImplemented;
  bool all = true;
  all &= Bind(user32, "EnumDisplayMonitors", &b.enumDisplayMonitors);
  all &= Bind(user32, "MonitorFromWindow", &b.monitorFromWindow);
  all &= Bind(user32, "GetMonitorInfoA", &b.getMonitorInfo);
  b.user32Complete = all;
  return all ? kQsaOk : kQsaNotImplemented;
}

}  // namespace

// While its handle is null, mscms.dll is tried again on each call; user32.dll gets a single try.
// The status of the colour functions takes precedence, and that of the monitor functions counts
// only when the former is 0. Once neither branch has work left the answer is 0, even if an earlier
// call reported a missing function.
QsaStatus QsaLoadColorManagementApi() {
  Bindings& b = Bound();
  QsaStatus status = kQsaOk;
  if (!b.mscms) status = BindColorManagement(b);
  if (!b.user32Tried) {
    QsaStatus monitors = BindMonitors(b);
    if (!status) status = monitors;
  }
  return status;
}

const QsaColorManagementFunctions& QsaColorManagement() { return Bound().cms; }

BOOL QsaTranslateColors(HTRANSFORM transform, PCOLOR input, DWORD count, COLORTYPE inputType,
                        PCOLOR output, COLORTYPE outputType) {
  // The status is dropped because the pointer itself tells whether this one function was found,
  // even when others are missing.
  QsaLoadColorManagementApi();
  auto f = Bound().translateColors;
  return f ? f(transform, input, count, inputType, output, outputType) : FALSE;
}

BOOL QsaGetColorDirectoryRaw(PCSTR machine, PSTR buffer, PDWORD size) {
  auto f = Bound().getColorDirectory;
  return f ? f(machine, buffer, size) : FALSE;
}

BOOL QsaEnumDisplayMonitors(HDC dc, LPCRECT clip, MONITORENUMPROC callback, LPARAM data) {
  QsaLoadColorManagementApi();
  auto f = Bound().enumDisplayMonitors;
  return f ? f(dc, clip, callback, data) : FALSE;
}

HMONITOR QsaMonitorFromWindow(HWND window, DWORD flags) {
  QsaLoadColorManagementApi();
  auto f = Bound().monitorFromWindow;
  return f ? f(window, flags) : nullptr;
}

BOOL QsaGetMonitorInfo(HMONITOR monitor, LPMONITORINFO info) {
  QsaLoadColorManagementApi();
  auto f = Bound().getMonitorInfo;
  return f ? f(monitor, info) : FALSE;
}
