#pragma once
// The video card calibration tag 'vcgt'.  Its body is stored big-endian
// by these writers; the byte-order conversion touches only its type.
#include <cstdint>

#include "colorlib/icc/profile.h"

struct QsaVideoLut;

// Replaces 'vcgt' with a tag of length + 8 bytes: reserved 0, then the
// body as given.  0 without effect for a null record.
QsaStatus QsaICCSetVcgtTag(QsaProfileRec* profile, uint32_t length, const void* body);
// Stores the screen's current video card ramp as a 'vcgt' table of three
// channels of 256 16-bit entries.
QsaStatus QsaICCSetVcgtFromDisplay(QsaProfileRec* profile, int screen);

// Reads the table form of a loaded 'vcgt' tag of size bytes (the type word
// and the reserved word first, neither read) into the table: channel c,
// entry j = the big-endian 16-bit value c x count + j, or that byte
// shifted left by 8 bits.  20005 for the formula form, an entry size
// other than 2 or 1, an entry count other than the table's, or a channel
// count other than 3 (checked in this order); 5015 when the tag is too
// short for its head or its tables, so that nothing past its end is read;
// 20003 for a null argument.  The table is changed only on success.
QsaStatus QsaParseVcgtTable(const void* tag, uint32_t size, QsaVideoLut* table);
