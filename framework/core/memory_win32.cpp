/*
 * Puts the blocks on the global heap, where GlobalFree takes fixed pointers and movable handles
 * alike, so one function frees both.
 */
#include <windows.h>

#include "framework/core/memory.h"

void* QsaAllocMemory(size_t count) { return GlobalAlloc(GMEM_FIXED, count); }

void QsaFreeMemory(void* block) {
  if (block) GlobalFree(block);
}

QsaHandle QsaAllocHandle(size_t count) { return GlobalAlloc(GMEM_MOVEABLE, count); }

void* QsaLockHandle(QsaHandle handle) { return handle ? GlobalLock(handle) : nullptr; }

unsigned QsaGetLockCount(QsaHandle handle) {
  return handle ? (GlobalFlags(handle) & GMEM_LOCKCOUNT) : 0;
}

void QsaUnlockHandle(QsaHandle handle) {
  // The count is read once, before the first unlock lowers it.
  for (unsigned n = QsaGetLockCount(handle); n > 0; --n) GlobalUnlock(handle);
}

size_t QsaGetHandleSize(QsaHandle handle) { return handle ? GlobalSize(handle) : 0; }
