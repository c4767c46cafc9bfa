#pragma once
// The gamut-mapping methods in the process-wide component registry, under
// the category "GamutMapping".
#include "engine/gamut/gamut_mapping.h"

inline constexpr const char* kTsmGamutMappingCategory = "GamutMapping";

// A new mapping of that exact name (a TGamutMapping*), or null.
void* TsmGamutMappingFactory(const char* name);
// Registers "DefaultGamutMapping", "NewGamutMapping L0.3" and
// "CIECAM02 GamutMapping" in that order (done when the library loads).
void TsmRegisterGamutMappings();
// The mapping registered under that name; null when none.  The caller
// releases it with Release.
TGamutMapping* TsmCreateGamutMapping(const char* name);
