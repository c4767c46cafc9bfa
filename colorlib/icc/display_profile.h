#pragma once
// Where the machine keeps profiles: the profile in effect for a screen and
// the system's colour-profile folder.
#include "framework/core/status.h"

constexpr const char* kQsaDefaultDisplayProfile = "DisplayProfile.icc";

// Fills the 1024-byte buffer with the display profile of the screen (its
// number, or -1 for the desktop): the system's answer, else the "Monitor
// Profile" value of HKCU "Software\Kesa\Common", else that of the
// other application's HKLM key.  When none of them has one the buffer
// holds "DisplayProfile.icc" and the answer is 20206.
QsaStatus QsaGetDisplayProfilePath(char* path, int screen);
// Only the registry steps of the lookup above.
QsaStatus QsaGetDisplayProfileFromRegistry(char* path);
// Fills the 1024-byte buffer with the system's colour-profile folder; with
// create set the fallback folder is created and the answer is 0, without
// it the answer is the status of binding the colour-management functions.
QsaStatus QsaGetColorDirectory(char* path, bool create);
