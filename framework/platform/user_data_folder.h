#pragma once
// The suite's folder in the user's data folder ("Norvane" under the
// roaming application data on Windows, under $XDG_DATA_HOME or
// ~/.local/share elsewhere).
#include <cstddef>

#include "framework/core/status.h"

inline constexpr size_t kQsaUserFolderSize = 1024;

// The folder, made when missing; 20003 when the user has no data folder
// or the path does not fit size bytes.
QsaStatus QsaGetUserDataFolder(char* path, size_t size);
