#pragma once
// Thin wrappers around C-library files that report statuses.
#include <cstdint>
#include <cstdio>

#include "framework/core/status.h"

// Modes of QsaOpenFile.
enum : int {
  kQsaFileRead = 1,         // "rb"
  kQsaFileWrite = 2,        // "wb", creating or truncating
  kQsaFileWriteAlso = 3,    // "wb" as well
  kQsaFileAppendRead = 4,   // "a+b"
};

// 20204 for an empty path, a mode outside 1-4 or a failed open (the out
// file is then null); else 0.
QsaStatus QsaOpenFile(const char* path, int mode, FILE** file);
QsaStatus QsaCloseFile(FILE* file);
// Reads up to count bytes; 20003 for a null buffer, 3003 when fewer bytes
// were read (outCount tells how many).
QsaStatus QsaReadFile(FILE* file, long count, long* outCount, void* buffer);
// 20003 for null data, 3004 when fewer bytes were written.
QsaStatus QsaWriteFile(FILE* file, long count, long* outCount, const void* data);
// From the start when absolute is set, else from the current position;
// 3002 when the seek fails.  Offsets reach past 2 GiB on every platform
// (the C library's long has 32 bits on Windows).
QsaStatus QsaSeekFile(FILE* file, int64_t offset, bool absolute);
// Size by seeking to the end and back; 3005 when a seek fails, or when
// the size does not fit a long (a file of 2 GiB or more on Windows).
QsaStatus QsaGetFileSize(FILE* file, long* outSize);
// The same for a file of any size.
QsaStatus QsaGetLargeFileSize(FILE* file, int64_t* outSize);
