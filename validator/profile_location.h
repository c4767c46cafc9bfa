#pragma once
// The profile location that names a file by its path.
#include <string>

#include "framework/platform/mem_file.h"

// Fills location with the path, zero-padded; false (location untouched)
// when the path does not fit.
bool ProfileLocationOfPath(const std::string& path, QsaProfileLocation* location);
