// The native tree has no module resources: the engine's data comes from
// data files only.
#include "engine/api/engine_resources.h"

namespace {
void* gOwnModule;
}  // namespace

void* TsmRecordModuleHandle(void* module) {
  gOwnModule = module;
  return gOwnModule;
}

QsaStatus TsmSetResourceModule(int slot, void*) {
  return slot < 0 || slot >= kTsmResourceModules ? kQsaBadArgument : kQsaOk;
}

QsaStatus TsmLoadResource(void*, int32_t, const char*, QsaHandle* out) {
  *out = nullptr;
  return kQsaSystemError;
}

void* TsmFindOwnModule() { return nullptr; }
