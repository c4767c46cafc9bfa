#pragma once
// Windows-only system services: documents, threads, beeps, message
// pumping, the screen saver, the three process-wide window handles and
// the cache of solid brushes for dialog colours.
#include <windows.h>

#include <cstdint>

#include "framework/core/status.h"

// Opens the file with its associated program; 20003 for a null path, the
// shell's result when it is 32 or less, else 0.
QsaStatus QsaOpenDocument(const char* path);

using QsaThreadProc = int (*)(void* userData);
// Starts callback(userData) on a new thread; the caller owns the handle
// stored in outThread (null on failure).
QsaStatus QsaStartThread(QsaThreadProc callback, void* userData, HANDLE* outThread);

void QsaBeep(int tenthsOfSecond);
QsaStatus QsaFlushMessageQueue();
// Dispatches every pending message and then posts a quit request: always
// when keepQuit is clear; only when a quit was pending when it is set.
QsaStatus QsaPumpMessages(bool keepQuit);
// How many of the two loops above run now, one inside the other: each runs
// inside some handler, whose objects must outlive what it dispatches.
int32_t QsaNestedMessageLoops();
int QsaResetScreenSaverTimer();

void QsaSetMenuWindow(HWND window);
HWND QsaGetMenuWindow();
void QsaSetMainWindow(HWND window);
HWND QsaGetMainWindow();
void QsaSetOwnerWindow(HWND window);
HWND QsaGetOwnerWindow();
// A window over the whole screen in front of the program's other windows
// (the monitor wizard's colour field): while it shows, a new box or dialog
// lies in front of it, not hidden behind it where it would still take the
// keyboard.  Null: none.
void QsaSetScreenCover(HWND window);
// The window a new box or dialog for the window (null: one of its own)
// belongs to: the screen cover while it shows, unless the window is that
// cover or lies in front of it already (one it owns); else the window.
HWND QsaBoxOwner(HWND window);
QsaStatus QsaCloseMainWindow();

// A solid brush of the colour word's low 24 bits from a cache of 100;
// null once the cache is full of other colours.
HBRUSH QsaGetSolidBrush(uint32_t colorWord);
