/*
 * Counts every path as unresolved, so folder lists leave shortcut files out.
 */
#include "framework/core/shortcut_targets.h"

bool QsaShortcutResolves(const char*) { return false; }
