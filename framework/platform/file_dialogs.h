#pragma once
// The system's open and save dialogs with filters of file kinds.  Paths and
// folders are buffers of kQsaPathSize bytes that give the proposal and
// receive the choice.  Where the system has no such dialog (outside
// Windows) every dialog answers 20005.
#include <cstdint>
#include <cstdio>

#include "framework/core/status.h"

// A window handle of the system, null for the program's owner window.
using QsaOwnerWindow = void*;

// The proposed name is the path's file name, the dialog starts in folder
// (null or empty: the system's choice).  Accepted: path and folder receive
// the choice, outKind (may be null) the kind of the chosen filter or -1.
// Cancelled or failed: 20002, nothing written back.  A save dialog's
// choice of an existing file is asked about in the program's words (string
// 95000); No shows the dialog again.
QsaStatus QsaFileDialog(char* path, const char* title, int32_t count, const int32_t* kinds, int32_t* outKind,
                        QsaOwnerWindow owner, bool save, char* folder);
// The kind and all files.
QsaStatus QsaAskOpenFile(char* path, int32_t kind, QsaOwnerWindow owner, const char* title, char* folder);
// QsaAskOpenFile with the title first, in the order of the save dialog.
QsaStatus QsaAskOpenFileTitled(char* path, const char* title, int32_t kind, QsaOwnerWindow owner, char* folder);
QsaStatus QsaAskSaveFile(char* path, const char* title, int32_t kind, QsaOwnerWindow owner, char* folder);
// The save dialog on a copy of path; the chosen file opened for writing
// into *out, and only then its path copied into path.  20003 for a null out.
QsaStatus QsaAskSaveFileAndOpen(FILE** out, char* path, const char* title, int32_t kind, QsaOwnerWindow owner,
                                char* folder);
