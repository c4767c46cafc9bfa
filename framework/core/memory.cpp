/*
 * Wraps memmove with its arguments swapped; a zero count leaves both pointers unused.
 */
#include <cstring>

#include "framework/core/memory.h"

void QsaMoveMemory(const void* source, void* destination, size_t count) {
  if (count) std::memmove(destination, source, count);
}
