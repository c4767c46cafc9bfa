#pragma once
// Memory blocks for the tables of table transforms.  The system maps the
// pages of a fresh large block one at a time as they are first written,
// which costs a transform's set-up more than filling its tables; so the
// blocks of a freed transform are kept (the latest few, 16 MiB at most)
// and the next transform that needs a block of the same size takes one of
// them instead.
#include <cstddef>

// A block of bytes bytes (QsaAllocMemory), a kept one when there is one;
// null when memory is exhausted.
void* QsaTableBlockTake(size_t bytes);
// Gives back a block of bytes bytes from QsaTableBlockTake (null accepted):
// it is kept, the oldest kept ones freed (QsaFreeMemory) to make room.
void QsaTableBlockGive(void* block, size_t bytes);
