#pragma once
// Data files looked up by name in the data folder.  The program never sets
// the data folder, so it is empty and data-file paths are relative to the
// current directory (the program folder while the program runs).
#include <cstdint>

#include "framework/core/status.h"

// Kinds of data: 100 and 101 are raw data, 102 is text; any other kind
// number names a resource type of its own.
enum : int32_t {
  kQsaDataKindRaw = 100,
  kQsaDataKindRawAlternate = 101,
  kQsaDataKindText = 102,
};

// True for a name given as a resource number (a value below 65536 in the
// place of a text) rather than as a text.
bool QsaIsResourceNumber(const char* name);

// Copies the data folder text (empty) into a buffer of 256 bytes.
void QsaGetDataFolder(char* buffer256);
// The data folder, a slash when it is not empty, and the name, into a
// buffer of kQsaPathSize bytes (cut to fit).
void QsaGetDataFilePath(char* path, const char* name);
// A data file of a text name for the kinds 100 to 102 with flag 0: the
// name in the data folder when it exists, else the first entry of the
// data folder that has an extension and whose name without it equals the
// name exactly.  The path goes to a buffer of kQsaPathSize bytes.  20206
// when nothing is found and for every other request; the status of a
// listing that fails.
QsaStatus QsaFindDataFile(int32_t flag, int32_t kind, int32_t reserved, const char* name, char* path);
