#pragma once
// Folders, the program's own path and caption, and whole-file text helpers.
#include <cstddef>
#include <cstdio>

#include "framework/core/status.h"

QsaStatus QsaGetCurrentDirectory(char* buffer, size_t length);
QsaStatus QsaSetCurrentDirectory(const char* path);
QsaStatus QsaCreateDirectory(const char* path);  // one level, no parents
// The user's temporary folder with its trailing separator; 20001 when the
// system call fails or the path needs 256 characters or more.
QsaStatus QsaGetTempPath(char* buffer256);
QsaStatus QsaGetProgramPath(char* buffer1024);
// The program path cut before its last separator; always 0.
QsaStatus QsaGetProgramFolder(char* buffer1024);

// The program's caption: its file name without ".exe" (any case), spelt as
// the suite's program list spells it when it is one of them.
const char* QsaGetApplicationCaption();
// The same rule for a given module path; the result points into path or
// into the program list.
const char* QsaCaptionOfModulePath(char* path);

// A new fixed block with the whole file and a zero byte after it, its size
// (without the zero) in outSize; null on any failure, outSize untouched.
char* QsaReadWholeFile(FILE* file, long* outSize);
QsaStatus QsaWriteString(FILE* file, const char* text);
// Creates or truncates the file and writes the text; 20003 for a null path.
QsaStatus QsaWriteTextFile(const char* path, const char* text);

// The Windows colour value of a colour word: its low 24 bits, red low.
inline uint32_t QsaToColorRef(uint32_t colorWord) { return colorWord & 0x00FFFFFFu; }
