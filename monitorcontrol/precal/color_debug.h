#pragma once
// The calibration's trace file "Color Debug.txt": the monitor writes its
// photometry lines to it only while it is open (a null file when closed).
#include <cstdio>

void SetColorDebugFile(FILE* file);
FILE* ColorDebugFile();
// Writes to the open trace file and flushes; nothing when it is closed.
void ColorDebugTrace(const char* format, ...);
