#pragma once
// The process-wide mark that the menus need their items enabled anew, and
// the update that command 400 carries to every menu.
#include "framework/core/status.h"

// Set at program start; dialogs set it when activation changes or a
// dialog closes.
void QsaMarkMenusForUpdate();
bool QsaMenusNeedUpdate();
// With the mark set or force non-zero: clears the mark and dispatches
// command 400 to every object; the dispatch status, else 0.
QsaStatus QsaUpdateMenus(bool force);
