/*
 * Finds a resource in a fixed order of modules and hands the caller its own copy of the bytes. The
 * recording functions fill the file-wide module slots that TsmLoadResource reads on each call, so
 * a module must be recorded before the first load that depends on it.
 */
#include <windows.h>

#include <cstring>

#include "engine/api/engine_resources.h"
#include "framework/core/platform_services.h"
#include "framework/core/resource_modules.h"

namespace {

HMODULE gOwnModule;
HMODULE gModules[kTsmResourceModules];

// Copies the resource into a new movable block with a zero byte after it.
QsaStatus CopyResource(HMODULE module, HRSRC resource, QsaHandle* out) {
  // A size of zero skips loading and ends in the error branch, so an empty resource yields no
  // block.
  DWORD size = SizeofResource(module, resource);
  HGLOBAL loaded = size ? LoadResource(module, resource) : nullptr;
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return QsaLastErrorStatus(false);
  QsaHandle block = QsaAllocHandle(size + 1);
  if (!block) return kQsaOutOfMemory;
  auto* copy = static_cast<char*>(QsaLockHandle(block));
  std::memcpy(copy, bytes, size);
  copy[size] = '\0';
  QsaUnlockHandle(block);
  *out = block;
  return kQsaOk;
}

}  // namespace

void* TsmRecordModuleHandle(void* module) {
  gOwnModule = static_cast<HMODULE>(module);
  return module;
}

QsaStatus TsmSetResourceModule(int slot, void* module) {
  if (slot < 0 || slot >= kTsmResourceModules) return kQsaBadArgument;
  gModules[slot] = static_cast<HMODULE>(module);
  return kQsaOk;
}

QsaStatus TsmLoadResource(void* module, int32_t kind, const char* name, QsaHandle* out) {
  *out = nullptr;
  LPCSTR type = QsaResourceTypeOfKind(kind);
  // Thirteen places: 0 the caller's module, 1 the engine's, 2 to 11 the further slots, 12 the main
  // module. The first hit wins.
  HMODULE candidates[kTsmResourceModules + 3] = {static_cast<HMODULE>(module), gOwnModule};
  for (int i = 0; i < kTsmResourceModules; ++i) candidates[2 + i] = gModules[i];
  candidates[kTsmResourceModules + 2] = GetModuleHandleA(nullptr);
  // Clears an older error, so that a failed search does not report it.
  SetLastError(0);
  for (HMODULE candidate : candidates) {
    // FindResourceA takes null for the main module, which would search it ahead of its turn, so
    // empty places are skipped.
    HRSRC resource = candidate ? FindResourceA(candidate, name, type) : nullptr;
    if (resource) return CopyResource(candidate, resource, out);
  }
  return QsaLastErrorStatus(false);
}

void* TsmFindOwnModule() { return GetModuleHandleA("Tsmcore.dll"); }
