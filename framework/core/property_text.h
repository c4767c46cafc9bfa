#pragma once
// The text form of a property tree: "name = value" lines, quoted texts
// with backslash escapes, true/false, decimal integers, sub-trees in
// braces with tab-indented lines, '#' comments.  Bytes are read and
// written as they stand (8-bit, binary files).
#include <cstddef>
#include <cstdint>

#include "framework/core/property_tree.h"

// Byte source: any non-zero status, a count other than the one asked for
// or a zero byte ends the input.
using QsaReadProc = QsaStatus (*)(void* stream, int32_t count, int32_t* outCount, void* buffer);
using QsaWriteProc = QsaStatus (*)(void* stream, int32_t count, int32_t* outCount, const void* data);

// Reads one token into *buffer (a QsaAllocMemory block of *capacity bytes,
// grown as needed; it may start null).  20207 at the end of the input
// (with what was read so far), 20215 when the buffer cannot grow.
QsaStatus QsaReadToken(QsaReadProc read, void* stream, char** buffer, size_t* capacity, bool raw,
                       bool* quoted);

// Reads items into the tree until the input ends or a closing brace; items
// of a name already present get the new value.
QsaStatus QsaReadPropertyTree(QsaPropertyTree* tree, QsaReadProc read, void* stream);
QsaStatus QsaReadPropertyTreeFromMemory(QsaPropertyTree* tree, const void* data, size_t length);
QsaStatus QsaReadPropertyTreeFromFile(QsaPropertyTree* tree, const char* path);

// Writes the tree with the platform's line ends; the first failure of the
// write procedure stops it.  20003 for an item that has no text form.
QsaStatus QsaWritePropertyTree(const QsaPropertyTree* tree, QsaWriteProc write, void* stream);
// A new zero-terminated block of QsaAllocMemory; 21002 when it cannot be had.
QsaStatus QsaWritePropertyTreeToMemory(const QsaPropertyTree* tree, char** text);
QsaStatus QsaWritePropertyTreeToFile(const QsaPropertyTree* tree, const char* path);
