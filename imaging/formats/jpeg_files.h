#pragma once
// JPEG files as pixmaps: reduced reading and writing.
#include <cstdint>

#include "imaging/formats/pixmap.h"

// Reads reduced into the size preset in the pixmap (the smaller of it and
// the image's).  20003 for a null pixmap or path, 21401 for a colour space
// other than grey, RGB or CMYK, 20002 when the progress callback cancels.
QsaStatus QsaReadJpegScaled(const char* path, QsaPixmap* pixmap, QsaProgressProc progress, void* userData);
// Grey, RGB and CMYK pixmaps of 8 bits (21401 otherwise), extra channels
// left out; a profile given is embedded in APP2 chunks.
QsaStatus QsaWriteJpegFile(QsaPixmap* pixmap, const char* path, QsaProgressProc progress, void* userData,
                           const uint8_t* profile = nullptr, uint32_t profileSize = 0);
