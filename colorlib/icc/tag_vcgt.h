#pragma once
// The video card calibration tag 'vcgt'.  Its body is stored big-endian
// by these writers; the byte-order conversion touches only its type.
#include <cstdint>

#include "colorlib/icc/profile.h"

// Replaces 'vcgt' with a tag of length + 8 bytes: reserved 0, then the
// body as given.  0 without effect for a null record.
QsaStatus QsaICCSetVcgtTag(QsaProfileRec* profile, uint32_t length, const void* body);
// Stores the screen's current video card ramp as a 'vcgt' table of three
// channels of 256 16-bit entries.
QsaStatus QsaICCSetVcgtFromDisplay(QsaProfileRec* profile, int screen);
