#pragma once
// A file name made from free text.
#include <cstddef>

// Copies text into name (size bytes) as a name of one file in the current
// folder: separators, reserved and control characters become '_', a dot
// that follows a dot becomes '_', trailing dots and blanks are dropped,
// reserved device names get a leading '_'; an empty result is "Untitled".
void TsmSafeFileName(const char* text, char* name, size_t size);
