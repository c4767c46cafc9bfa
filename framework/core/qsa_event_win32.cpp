/*
 * Serves the event record's tick count and file drops through the Windows API; count and paths
 * must be read before QsaFinishDrop frees the handle.
 */
#include <windows.h>
#include <shellapi.h>

#include "framework/core/qsa_event.h"

uint32_t QsaTickCount() { return GetTickCount(); }

uint32_t QsaDropFileCount(void* dropHandle) {
  // Index 0xFFFFFFFF asks for the number of files.
  return DragQueryFileA(static_cast<HDROP>(dropHandle), 0xFFFFFFFFu, nullptr, 0);
}

QsaStatus QsaDropFilePath(void* dropHandle, uint32_t index, char* buffer) {
  UINT n = DragQueryFileA(static_cast<HDROP>(dropHandle), index, buffer, 1024);
  return (n == 0 || n >= 1024) ? kQsaOleFailed : kQsaOk;
}

void QsaFinishDrop(void* dropHandle) { DragFinish(static_cast<HDROP>(dropHandle)); }
