/*
 * Binds the gamma-ramp getter and setter once and forwards both calls through them. The static in
 * BoundRampCalls chooses the library on first use, so a later change of the environment variable
 * has no effect. A call whose name was not found sets ERROR_PROC_NOT_FOUND, which lets the caller
 * tell it from a failure of the display.
 */
#include "framework/platform/device_gamma_ramp_win32.h"

#include <cstdlib>
#include <cstring>

namespace {

using RampCall = BOOL(WINAPI*)(HDC, LPVOID);

struct RampCalls {
  RampCall get = nullptr;
  RampCall set = nullptr;
};

HMODULE RampLibrary() {
  const char* name = std::getenv("QSA_GAMMA_RAMP_LIBRARY");
  if (!name || !*name) return LoadLibraryA("gdi32.dll");
  // A separator or drive colon makes the value a path; it binds nothing, with no fallback to
  // gdi32.dll.
  if (std::strpbrk(name, "/\\:")) return nullptr;
  return LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
}

RampCall Lookup(HMODULE library, const char* name) {
  return library ? reinterpret_cast<RampCall>(reinterpret_cast<void*>(GetProcAddress(library, name))) : nullptr;
}

const RampCalls& BoundRampCalls() {
  static const RampCalls calls = [] {
    HMODULE library = RampLibrary();
    return RampCalls{Lookup(library, "GetDeviceGammaRamp"), Lookup(library, "SetDeviceGammaRamp")};
  }();
  return calls;
}

}  // namespace

BOOL QsaGetDeviceGammaRamp(HDC dc, void* ramp) {
  const RampCall get = BoundRampCalls().get;
  if (!get) SetLastError(ERROR_PROC_NOT_FOUND);
  return get ? get(dc, ramp) : FALSE;
}

BOOL QsaSetDeviceGammaRamp(HDC dc, void* ramp) {
  const RampCall set = BoundRampCalls().set;
  if (!set) SetLastError(ERROR_PROC_NOT_FOUND);
  return set ? set(dc, ramp) : FALSE;
}
