#pragma once
// Window position memory and small window utilities: rectangles saved into
// and restored from property trees, the dialogs' own sub-trees of the
// main object's preferences, moving and growing windows, window icons.
// Windows tree only.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "framework/core/property_tree.h"
#include "framework/platform/geometry.h"

// The rectangles of the screens attached now, in virtual-screen pixels.
using QsaScreenRectsProc = std::vector<QsaRect> (*)();
// Replaces where the screens come from (null: the system's monitors).
void QsaSetScreenRectsProc(QsaScreenRectsProc proc);
std::vector<QsaRect> QsaGetScreenRects();

// "Dialogs" > dialog id of the main object's preferences, made when
// missing; null without a main object or preferences.
QsaPropertyTree* QsaGetDialogSettings(int32_t dialogId);

// The window rectangle as "left top right bottom" under key; 20003 for a
// null window or tree.
QsaStatus QsaSaveWindowRect(HWND window, QsaPropertyTree* tree, const char* key);
// Moves the window to the rectangle under key (only its top-left corner
// with keepSize) when that lies inside a screen attached now; 20003 for a
// null window or tree, 20004 when nothing or no four numbers are stored.
QsaStatus QsaRestoreWindowRect(HWND window, QsaPropertyTree* tree, const char* key, bool keepSize);

void QsaGetWindowScreenRect(HWND window, QsaRect* out);
void QsaMoveWindowToRect(const QsaRect* rect, HWND window);
// The item's rectangle in the window's client coordinates.
void QsaGetItemRectIn(HWND window, int32_t item, QsaRect* out);
// Keeps the top-left corner, moves the right edge by dx and the bottom by dy.
QsaStatus QsaGrowWindow(HWND window, int32_t dx, int32_t dy);
// The icon resource of the number as the window's large icon, and as the
// small icon of a frame that hosts the window; 21201 when there is none.
QsaStatus QsaSetWindowIcon(HWND window, int32_t iconNumber);
