#pragma once
// The pieces of a plate's border: a shadow image tinted with the colour
// behind the plate, overlaid with the matching highlight image tinted
// with the plate's colour.
#include "framework/platform/geometry.h"
#include "imaging/formats/pixmap.h"

// True for a highlight pixel through which the shadow shows: red 0,
// green 250 or blue 0.
bool QsaIsPlateTransparent(const uint8_t* rgb);

// A new 8-bit RGB piece of the shadow's size into *out.  Where the plate
// image (aligned to the piece's right or bottom edge when asked) has an
// opaque pixel, that pixel scaled by the plate colour / 204 is used while
// it stays opaque; elsewhere the shadow's first sample / 255 of the shadow
// colour.  20003 for images that are not 8 bits per channel, 21002 when
// the piece cannot be made.
QsaStatus QsaComposePlatePiece(QsaPixmap* shadow, QsaPixmap* plate, QsaPixmap** out, QsaRGB shadowColor,
                               QsaRGB plateColor, bool alignRight, bool alignBottom);
