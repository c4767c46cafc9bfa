// Library load of the native engine library: register the gamut-mapping
// methods.
#include "engine/api/gamut_registry.h"

namespace {

__attribute__((constructor)) void AttachEngine() { TsmRegisterGamutMappings(); }

}  // namespace
