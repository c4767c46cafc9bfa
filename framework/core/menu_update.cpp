/*
 * Gathers repeated marks into one flag, so that a single update command answers them.
 */
#include "framework/core/menu_update.h"

#include "framework/core/main_object.h"
#include "framework/core/object_list.h"

namespace {
bool gMenusNeedUpdate = true;
}

void QsaMarkMenusForUpdate() { gMenusNeedUpdate = true; }

bool QsaMenusNeedUpdate() { return gMenusNeedUpdate; }

QsaStatus QsaUpdateMenus(bool force) {
  if (!gMenusNeedUpdate && !force) return kQsaOk;
  // Cleared first, so a mark set during the dispatch survives it.
  gMenusNeedUpdate = false;
  return QsaSendCommand(nullptr, kQsaCommandUpdateMenus, 0);
}
