#pragma once
// Single-file DCS images: a PostScript header listing in %%PlateFile
// comments where each colour plate lies, and one plate per separation
// (binary or hexadecimal 8-bit samples) that becomes one channel of an
// n-colour pixmap.
#include <cstdint>

#include "framework/platform/special_file.h"
#include "imaging/formats/pixmap.h"

// The plates a DCS file may list.
constexpr int kQsaMaxDcsPlates = 15;

// Reads into *inOut (created when null).  20207 without "%!PS-Adobe",
// 20203 for a malformed header or plate, 20108 for a sixteenth plate,
// 20208 for plate data beyond the plate's end or bad hexadecimal text.
// On failure the pixmap is disposed and *inOut set to null.
QsaStatus QsaReadEpsFile(QsaPixmap** inOut, const char* path, QsaProgressProc progress, void* userData);
// One plate from the stream's position up to endOffset into the channel.
QsaStatus QsaReadDcsPlate(SpecialFile* stream, QsaPixmap** pixmap, int32_t channel, uint32_t endOffset);
