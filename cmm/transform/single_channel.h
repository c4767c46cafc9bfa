#pragma once
// Transforms of one input channel at 8 bits: the output codes of each of
// the 256 input values, converted once through the whole chain (the code
// nearest to each word; a grey profile's to Lab the matrix way of its
// 16-bit pixels), so that a pixel is one lookup.  Every input value thus
// gets the chain's own colour, which a table transform would interpolate
// between its grid nodes.
#include <cstdint>

#include "cmm/transform/lut_transform.h"

struct QsaSingleChannel;

// The form of an 8-bit world of one input channel (*out = null for any
// other); a chain's failure is returned.  21002 without memory.
QsaStatus QsaSingleChannelNew(const QsaColorWorld* world, uint16_t bytes, QsaSingleChannel** out);
// The grid of the table transform of the smallest size (3 points) from
// the chain's words at its nodes, without input or output tables; 20003
// for a table transform of another shape.
QsaStatus QsaSingleChannelFillGrid(const QsaSingleChannel* table, QsaLutTransform* lut);
void QsaSingleChannelFree(QsaSingleChannel* table);  // null accepted

// As QsaLutApply.
QsaStatus QsaSingleChannelApply(const QsaSingleChannel* table, int32_t count, const void* source, void* destination,
                                int16_t sourceExtra, int16_t destinationExtra, QsaLutProgressProc progress);
