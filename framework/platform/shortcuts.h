#pragma once
// Shell shortcut files (Windows only), made and resolved through the
// shell's link object with the component library started for each call.
#include <windows.h>

#include "framework/core/status.h"

// The system's result code (negative on failure).  workingFolder and
// description may be null.
HRESULT QsaCreateShellLink(const char* target, const char* relativePath, const char* workingFolder,
                           const char* linkPath, const char* description);
// Adds ".LNK" unless the link path already ends in it (any case); the
// working folder is the target's folder.
HRESULT QsaCreateShortcut(const char* linkPath, const char* target, const char* relativePath);
// The link's target (UNC names preferred) into a buffer of kQsaPathSize
// bytes; 20218 when a step fails.
QsaStatus QsaResolveShellLink(const char* linkPath, char* buffer, HWND window);
QsaStatus QsaResolveShortcut(const char* linkPath, char* buffer);
