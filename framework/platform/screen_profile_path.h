#pragma once
// The display profile that the system associates with a screen; the
// native tree has none.
#include <cstdint>

#include "framework/platform/kesa_string.h"

// The first colour profile (at most 260 characters) that the system's
// profile enumeration gives for the device context of screen index n;
// empty for a screen outside the list or without a profile.
KesaString::Utilities::String GetScreenProfilePath(int32_t screen);
