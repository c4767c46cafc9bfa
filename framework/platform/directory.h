#pragma once
// Iteration over the entries of a folder, files and folders alike, without
// "." and "..".  An iteration makes the folder the current directory until
// it is closed (relative paths resolve against it meanwhile), so
// iterations over different folders must not be nested.
#include <cstdint>

#include "framework/core/status.h"

struct QsaDirIterator;

// Fails with the last-error status (or 21002) and the previous current
// directory in force; no iterator is returned then.
QsaStatus QsaOpenDirectory(const char* folder, QsaDirIterator** iterator);
// The next entry; its full path (folder + separator + name, cut to
// kQsaPathSize - 1) goes to buffer when one is given.
QsaStatus QsaNextDirectoryEntry(QsaDirIterator* iterator, char* buffer);
// Counts the remaining entries and starts the iteration again.
int32_t QsaCountDirectoryEntries(QsaDirIterator* iterator);
// Restores the previous current directory and frees the iterator.
void QsaCloseDirectory(QsaDirIterator* iterator);
// Every entry's full path in slots of kQsaPathSize bytes of one block of
// QsaAllocMemory, which the caller frees.  20003 for a null out argument.
QsaStatus QsaListDirectory(const char* folder, int32_t* count, char** names);
