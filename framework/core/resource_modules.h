#pragma once
// The module that holds a resource (Windows tree): the registered resource
// modules first (a primary one and up to ten further ones), else the
// program's own module.  The program registers none; a language or skin
// library could.
#include <windows.h>

#include <cstdint>

#include "framework/core/status.h"

constexpr int32_t kQsaResourceModuleSlots = 11;  // slot 0 is the primary module

// Puts a module into a slot (null empties it); 20003 for a slot outside 0 to 10.
QsaStatus QsaSetResourceModule(int32_t slot, HMODULE module);
// The resource type of a data kind: 100 and 101 raw data (type 10), 102
// "TEXT", any other kind the type of that number.
LPCSTR QsaResourceTypeOfKind(int32_t kind);
// Type and name are texts or resource numbers.
HMODULE QsaFindResourceModule(LPCSTR type, LPCSTR name);
HMODULE QsaFindResourceOfKind(int32_t kind, LPCSTR name);
