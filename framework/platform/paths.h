#pragma once
// Taking paths apart and putting them together.  Paths are 8-bit texts in
// buffers of kQsaPathSize bytes; both the backslash and the slash separate
// folders (the backslash wins where a path holds both).
#include <cstddef>

#include "framework/core/status.h"

constexpr size_t kQsaPathSize = 1024;

// The position just after the last backslash, else after the last slash,
// else the whole path.
const char* QsaGetFileName(const char* path);
char* QsaGetFileName(char* path);
// Copies the file-name part into a buffer of kQsaPathSize bytes.
void QsaCopyFileName(const char* path, char* buffer);
// Cuts path after its last separator and appends name (a path without
// separator becomes name); the result is cut to kQsaPathSize - 1.
void QsaReplaceFileName(char* path, const char* name);
// destination = folder + separator (unless the folder ends with one) +
// name, cut to kQsaPathSize - 1; destination may be folder.  20003 for a
// null argument.
QsaStatus QsaAppendPathComponent(char* destination, const char* folder, const char* name);
// The extension (with its dot, ".tif") is looked for in the file name only.
// With replace set a different extension is overwritten; with replace
// clear an equal one (ignoring case) stays; otherwise it is appended.
// The path buffer holds kQsaPathSize bytes.  Returns path.
char* QsaSetFileExtension(char* path, const char* extension, bool replace);
// Drive and folder of the path with the trailing separator.
QsaStatus QsaGetFolderOfPath(const char* path, char* buffer);
// The folder as a message names it: without the trailing separator, except
// a drive's own ("C:\\").
QsaStatus QsaGetShownFolderOfPath(const char* path, char* buffer);
inline const char* QsaNativePath(const char* path) { return path; }
void QsaClearPath(char* buffer);  // zero-fills kQsaPathSize bytes
bool QsaIsShortcutFile(const char* path);  // ".lnk" in any case
