#pragma once
// Memory blocks of the C-style modules.  Blocks may be freed by another
// module of the suite (the profile engine frees tag blocks that the wizard
// allocated and the reverse), so every module allocates and frees them
// here: on Windows the process's global heap, in the native tree a heap
// block with a small header.
#include <cstddef>

#include "framework/core/status.h"

// Handle of a movable block; its address is valid only while locked.
using QsaHandle = void*;

void* QsaAllocMemory(size_t count);  // fixed block, null on failure
void QsaFreeMemory(void* blockOrHandle);
QsaHandle QsaAllocHandle(size_t count);  // movable block, null on failure
void* QsaLockHandle(QsaHandle handle);   // null handle gives null
// Unlocks completely: as many unlocks as the block's lock count.
void QsaUnlockHandle(QsaHandle handle);
size_t QsaGetHandleSize(QsaHandle handle);  // 0 for a null handle
// Copies count bytes, correct for overlapping ranges.  Source first.
void QsaMoveMemory(const void* source, void* destination, size_t count);

// The lock count of a movable block (0 for null): what the platform keeps.
unsigned QsaGetLockCount(QsaHandle handle);
