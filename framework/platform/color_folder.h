#pragma once
// The system's colour-profile folder.
#include "framework/core/status.h"

// Fills the 1024-byte buffer with the system's colour-profile folder; with
// create set the fallback folder is created and the answer is 0, without
// it the answer is the status of binding the colour-management functions.
QsaStatus QsaGetColorDirectory(char* path, bool create);
