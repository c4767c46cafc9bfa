#pragma once
// The USB monitor-control library eizmon ("eizmon.dll"), whose seven
// functions are bound by ordinal.
#include <cstdint>

using EizoHandle = void*;

// Ordinals of the library's functions.
enum : int {
  kEizmonCreateMonitorOrdinal = 1,
  kEizmonEnumMonitorsOrdinal = 2,
  kEizmonGetFixDataOrdinal = 3,
  kEizmonGetDataOrdinal = 4,
  kEizmonSetDataOrdinal = 5,
  kEizmonGetArrayDataOrdinal = 6,
  kEizmonSetArrayDataOrdinal = 7,
};

// Items the suite uses.
enum : int {
  kEizoItemContrast = 1,
  kEizoItemColorPreset = 3,
  kEizoItemSingleLut = 7,
  kEizoItemRedGain = 9,
  kEizoItemGreenGain = 10,
  kEizoItemBlueGain = 11,
  kEizoItemIdentity = 38,  // 8 characters of serial number, then 8 of model name
  kEizoItemRedLut = 43,
  kEizoItemGreenLut = 44,
  kEizoItemBlueLut = 45,
};

constexpr int kEizoLutSize = 256;
constexpr int kEizoArrayDataSize = 20;

// Non-zero results mean success.
struct EizmonEntryPoints {
  int (*createEizoMonitor)();
  EizoHandle (*enumEizoMonitors)(int index);
  int (*getFixData)(EizoHandle handle, int item, int* minimum, int* maximum, char* flag);
  int (*getDataFromMonitor)(EizoHandle handle, int item, int* value);
  int (*setDataToMonitor)(EizoHandle handle, int item, int value);
  // buffer holds kEizoArrayDataSize bytes for the identity item, and the
  // kEizoLutSize 16-bit words of a table item (the monitor's table as it
  // takes it in setArrayDataToMonitor).
  int (*getArrayDataFromMonitor)(EizoHandle handle, int item, uint8_t* buffer);
  int (*setArrayDataToMonitor)(EizoHandle handle, int item, const int16_t* words);
};

// Loads "eizmon.dll" once and binds its ordinals (nothing to load in the
// native tree); null when it or one of the seven functions is missing.
void* LoadEizmonLibrary();
// Binds entry points directly; a null table unbinds.
void BindEizmonEntryPoints(const EizmonEntryPoints* entryPoints);
// The bound entry points, or null.
const EizmonEntryPoints* Eizmon();
