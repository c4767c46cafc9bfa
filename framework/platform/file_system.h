#pragma once
// File-system operations on paths: existence, delete, move, empty and
// temporary files, and a write test.  System failures follow the
// last-error rule (QsaLastErrorStatus).
#include <cstddef>
#include <cstdio>
#include <functional>

#include "framework/core/status.h"

bool QsaFileExists(const char* path);  // file or folder
// Clears the read-only attribute, deletes, and tries once more on failure.
QsaStatus QsaDeleteFile(const char* path);
// Moves, replacing the target; across volumes by copying and deleting the
// source.  A source that cannot be deleted after the copy is reported.
QsaStatus QsaMoveFile(const char* from, const char* to);
QsaStatus QsaCreateEmptyFile(const char* path);  // 20204 when it fails
// A new empty file with the prefix "qsa" in the temporary folder; its path
// goes to a buffer of kQsaPathSize bytes.  3005 when that fails.
QsaStatus QsaMakeTempFilePath(char* buffer);
// True when the file can be opened for appending; a file that did not
// exist before is removed again.
bool QsaCanWriteFile(const char* path);
// True for the system's status of a full disk (or of a full quota).
bool QsaIsDiskFullStatus(QsaStatus status);

// Saves a whole file so that no failure loses the old one: write puts the
// contents into a new file beside path ("<path>.new"), which replaces path
// only when write answered 0 and the file was flushed and closed without
// error.  On any failure the new file is removed and path stays as it was;
// the status of the failure is returned.
QsaStatus QsaSaveFileWhole(const char* path, const std::function<QsaStatus(FILE*)>& write);
// QsaSaveFileWhole of count bytes.
QsaStatus QsaSaveBytesWhole(const char* path, const void* bytes, size_t count);
