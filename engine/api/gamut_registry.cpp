/*
 * Turns method names into new gamut-mapping objects and ties them to the component registry. The
 * table feeds the factory, the factory is registered under the names made public at load, and
 * TsmCreateGamutMapping goes back through the registry. Registration must therefore come before
 * creation or enumeration.
 */
#include "engine/api/gamut_registry.h"

#include <cstring>
#include <new>

#include "engine/api/tsmcore.h"
#include "engine/gamut/ciecam_mapping.h"
#include "engine/gamut/mapping_methods.h"
#include "framework/core/components.h"

namespace {

template <typename Mapping>
TGamutMapping* Make() {
  // The conversion to TGamutMapping* happens here, before the factory returns void*, because
  // TsmCreateGamutMapping casts that pointer back to this base type. Null when memory runs out.
  return new (std::nothrow) Mapping();
}

struct Method {
  const char* name;
  TGamutMapping* (*make)();
};

constexpr Method kMethods[] = {
    {"DefaultGamutMapping", Make<TDefaultGamutMapping>},
    {"NewGamutMapping L0.3", Make<TChromaPlusGamutMapping>},
    {"CIECAM02 GamutMapping", Make<TCIECAMGamutMapping>},
    {"Kesa Classic CIECAM02 mapping", Make<TDefaultGamutMappingInCIECAM>},
    {"Combined GamutMapping", Make<TChromaPlusGamutMapping2>},
    {"Min DeltaE Mapping", Make<TMinDeltaEMapping>},
};
// Counts from the top of kMethods, so the order of the table decides what is registered; the later
// entries are known to the factory but not registered here.
constexpr int kRegisteredAtLoad = 3;

}  // namespace

void* TsmGamutMappingFactory(const char* name) {
  for (const Method& method : kMethods)
    if (std::strcmp(method.name, name) == 0) return method.make();
  return nullptr;
}

void TsmRegisterGamutMappings() {
  for (int i = 0; i < kRegisteredAtLoad; ++i)
    QsaRegisterComponent(kMethods[i].name, kTsmGamutMappingCategory, TsmGamutMappingFactory);
}

namespace {

struct NameSearch {
  const char* name;
  bool found;
};

QsaStatus MatchName(void* user, const char* name, const char*) {
  auto* search = static_cast<NameSearch*>(user);
  // Each call overwrites found, so the search relies on ForEach ending at the non-zero return of a
  // match.
  search->found = std::strcmp(name, search->name) == 0;
  return search->found ? 1 : 0;
}

}  // namespace

TGamutMapping* TsmCreateGamutMapping(const char* name) {
  // Only a component of the mapping category is taken for a mapping.
  ComponentManager* manager = QsaGetComponentManager();
  NameSearch search = {name, false};
  if (!manager || !name) return nullptr;
  manager->ForEach(kTsmGamutMappingCategory, MatchName, &search);
  return search.found ? static_cast<TGamutMapping*>(manager->Find(name)) : nullptr;
}

int16_t TSMEnumGamutMappingMethods(TsmMethodCallback callback, void* user) {
  ComponentManager* manager = QsaGetComponentManager();
  if (!manager || !callback) return 0;
  return manager->ForEach(kTsmGamutMappingCategory, callback, user);
}
