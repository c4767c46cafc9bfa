/*
 * Loads the driver DLL from the system folder at the first successful call and keeps its module
 * handle and entry points for later calls. Loading hands the entry points to
 * BindI2cDriverEntryPoints, and freeing unbinds them again.
 */
#include <windows.h>

#include <string>

#include "monitorcontrol/ddc/i2c_driver_library.h"

namespace {

HMODULE g_driverModule = nullptr;
I2cDriverEntryPoints g_loadedDriverEntryPoints{};

template <typename F>
F Entry(HMODULE module, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

std::string DriverLibraryPath() {
  char folder[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
  // GetSystemDirectoryA returns 0 on failure and the size it needs when the buffer is too small,
  // so in both cases the folder text is unusable.
  if (length == 0 || length >= MAX_PATH) return std::string();
  return std::string(folder) + "\\drivers\\direci2c.dll";
}

}  // namespace

void* LoadI2cDriverLibrary() {
  if (!g_driverModule) {
    const std::string path = DriverLibraryPath();
    HMODULE module = path.empty() ? nullptr : LoadLibraryA(path.c_str());
    if (!module) return nullptr;
    g_loadedDriverEntryPoints = I2cDriverEntryPoints{Entry<GetCardInfoProc>(module, "GetCardInfo"),
                                         Entry<I2cDeviceIoControlProc>(module, "I2CDeviceIoControl")};
    if (!g_loadedDriverEntryPoints.getCardInfo || !g_loadedDriverEntryPoints.deviceIoControl) {
      // g_driverModule stays null here, so a later call tries the load afresh.
      FreeLibrary(module);
      return nullptr;
    }
    g_driverModule = module;
  }
  // Bound again on every call, in case other entry points were bound meanwhile.
  BindI2cDriverEntryPoints(&g_loadedDriverEntryPoints);
  return g_driverModule;
}

void FreeI2cDriverLibrary() {
  if (!g_driverModule) return;
  // Unbinding comes first so that I2cDriver() no longer offers pointers into a module about to be
  // unloaded.
  BindI2cDriverEntryPoints(nullptr);
  FreeLibrary(g_driverModule);
  g_driverModule = nullptr;
}
