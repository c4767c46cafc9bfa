#pragma once
// The engine's own data: text resources and language tables found as data
// files in the program's data folder or as resources of the engine's
// module, and the language texts that name the engine's objects.
#include <cstdint>

#include "framework/core/memory.h"
#include "framework/core/property_tree.h"

// Module handles searched for resources: the engine's own one (recorded
// at library load and by every TSMInit) and up to ten further ones.
constexpr int kTsmResourceModules = 10;
void* TsmRecordModuleHandle(void* module);
// Puts a module into one of the further slots; 20003 outside 0..9.
QsaStatus TsmSetResourceModule(int slot, void* module);

// A resource of a data kind (100, 101 raw data; 102 "TEXT") searched in
// the given module, the engine's module, the further modules and the main
// module, copied into a new movable block with one zero byte after it.
// Not found: the last system error as a negative status (21001 when there
// is none) and a null block.
QsaStatus TsmLoadResource(void* module, int32_t kind, const char* name, QsaHandle* out);
// A data file of that kind and name first, else the resource.
QsaStatus TsmLoadData(void* module, int32_t kind, const char* name, QsaHandle* out);
// The whole file in a new movable block with a zero byte after it; 20206
// when it cannot be opened, 21002 out of memory.
QsaStatus TsmReadWholeFile(const char* path, QsaHandle* out, size_t* outSize);
// Parses the block's text as a property tree into tree.
QsaStatus TsmParseTreeFromBlock(QsaPropertyTree* tree, QsaHandle block);

// Loads the language's table ("<name>Language", "DefaultLanguage" for
// null) with English as fallback, replacing the loaded tables.
QsaStatus TsmLoadLanguage(const char* name);
// The text of a number: English is loaded when nothing is; trailing blanks
// are removed from the stored text; "-" when no table has it.
const char* TsmGetLanguageText(int32_t number);
// Frees the loaded tables.
void TsmUnloadLanguages();

// Items "0", "1", ... holding the values printed with "%.18g"; the first
// failing store is returned.
QsaStatus TsmWriteNumberList(QsaPropertyTree* tree, int32_t count, const double* values);

// The module of the engine library ("Tsmcore.dll"); null where modules
// carry no resources or the library is not loaded as a module.
void* TsmFindOwnModule();
