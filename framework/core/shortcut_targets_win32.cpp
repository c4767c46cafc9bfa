/*
 * Resolves the link into a local buffer and reports only the success; the target path is dropped.
 */
#include "framework/core/shortcut_targets.h"

#include "framework/platform/paths.h"
#include "framework/platform/shortcuts.h"

bool QsaShortcutResolves(const char* linkPath) {
  char target[kQsaPathSize];
  return QsaResolveShortcut(linkPath, target) == kQsaOk;
}
