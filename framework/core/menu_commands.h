#pragma once
// Menu commands of a program's frame as framework menu events.  Windows
// tree only.
#include <cstdint>

#include "framework/core/status.h"

// Dispatches the menu event of the command id (menu id / 100, item id %
// 100) through the object list, updates the menus and shows a failure
// other than 20002; the dispatch status.
QsaStatus QsaDispatchMenuCommand(int32_t commandId);
// The first menu of the object list numbered id / 100 answers for its
// item id % 100; false when there is none.
bool QsaIsMenuCommandEnabled(int32_t commandId);
