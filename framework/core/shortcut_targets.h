#pragma once
// Whether a shortcut file leads to a target: the shell resolves it in the
// Windows tree; the native tree has no shortcuts, so none resolves.
bool QsaShortcutResolves(const char* linkPath);
