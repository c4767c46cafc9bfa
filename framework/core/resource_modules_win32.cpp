/*
 * Keeps a fixed table of module handles and searches it in slot order, so a resource in a lower
 * slot hides the same one in a higher slot. A data kind is first turned into a resource type and
 * then takes the same search.
 */
#include "framework/core/resource_modules.h"

#include "framework/core/data_files.h"

namespace {
HMODULE gModules[kQsaResourceModuleSlots];
}  // namespace

QsaStatus QsaSetResourceModule(int32_t slot, HMODULE module) {
  if (slot < 0 || slot >= kQsaResourceModuleSlots) return kQsaBadArgument;
  gModules[slot] = module;
  return kQsaOk;
}

LPCSTR QsaResourceTypeOfKind(int32_t kind) {
  switch (kind) {
    case kQsaDataKindRaw:
    case kQsaDataKindRawAlternate: return MAKEINTRESOURCEA(10);
    case kQsaDataKindText: return "TEXT";
    default: return MAKEINTRESOURCEA(kind);
  }
}

HMODULE QsaFindResourceModule(LPCSTR type, LPCSTR name) {
  for (HMODULE module : gModules) {
    if (module && FindResourceA(module, name, type)) return module;
  }
  // Also the answer when no registered module has the resource, so a non-null result does not
  // prove that it exists.
  return GetModuleHandleA(nullptr);
}

HMODULE QsaFindResourceOfKind(int32_t kind, LPCSTR name) {
  return QsaFindResourceModule(QsaResourceTypeOfKind(kind), name);
}
