#pragma once
// Matrix-shaper transforms: RGB to RGB through a chain that is linear in
// XYZ between an RGB matrix profile's tone curves and another's.  Pixels
// go through the source curves into linear light, one 3×3 matrix with an
// offset (the whole linear chain: the product of the profiles' matrices),
// a clip to the destination's range and the destination curves, in
// single-precision floating point, each output value rounded to the
// nearest code.  16-bit transforms from an RGB
// matrix profile or a grey profile to Lab take the same way into XYZ and
// then the CIE lightness function, which a table of the chain follows
// poorly in the dark where the source curves are (near) linear; 16-bit
// transforms from Lab to an RGB matrix profile the other way round, which
// a table follows poorly in the dark and where it clips.  8-bit transforms
// between an RGB matrix profile and Lab go the same ways as words.
#include <cstdint>

#include "cmm/transform/lut_transform.h"

struct QsaMatrixShaper;

// A matrix-shaper form of the world (or *out = null when the world is no
// such chain): two RGB matrix profiles' steps are the product of their
// matrices and of what the world does to XYZ between them (adaptation,
// white or black-point scaling, perceptual black: each affine), whatever
// the signs of the colorants and the intent; destination curves that fall
// keep the table.  The table transform's grid is then filled from that
// matrix.  21002 without memory.
QsaStatus QsaMatrixShaperNew(const QsaColorWorld* world, QsaLutTransform* lut, QsaMatrixShaper** out);
// The matrix-shaper form of a world of 16-bit pixels (bytes 2), or of
// 8-bit ones from an RGB profile (bytes 1: they go through the 16-bit
// loop as words), that is an RGB matrix profile's or an XYZ grey profile's
// step followed by the
// conversion from XYZ to Lab (or *out = null for any other world): the
// step's own matrix and what the world does to XYZ after it (white or
// black-point scaling; a grey step with those keeps the table).  21002
// without memory.
QsaStatus QsaMatrixShaperToLabNew(const QsaColorWorld* world, uint16_t bytes, QsaMatrixShaper** out);
// The matrix-shaper form of a world of 8-bit or 16-bit pixels (bytes) from
// Lab that is an RGB matrix profile's step after Lab, whose curves never
// fall, at any intent (or *out = null for any other world): each colour is
// evaluated, not looked up, and clipped channel by channel in the
// destination's linear light.  21002 without memory.
QsaStatus QsaMatrixShaperFromLabNew(const QsaColorWorld* world, uint16_t bytes, QsaMatrixShaper** out);
// The grid of the table transform of a shaper to or from Lab from the
// shaper's own words at its nodes, without input or output tables; 20003
// when they do not match.
QsaStatus QsaMatrixShaperFillGrid(const QsaMatrixShaper* shaper, QsaLutTransform* lut);
void QsaMatrixShaperFree(QsaMatrixShaper* shaper);  // null accepted

// As QsaLutApply: count pixels of three channel values (one from a grey
// profile) plus the extras,
// progress after pixel i for every i that is a multiple of 1024, the first
// non-zero answer the status (the run is still finished).
QsaStatus QsaMatrixShaperApply(const QsaMatrixShaper* shaper, int32_t count, const void* source, void* destination,
                               int16_t sourceExtra, int16_t destinationExtra, QsaLutProgressProc progress);

// The Lab words of count packed pixels of a shaper to Lab (inputChannels
// words each), as its pixel loops give them, each word's light worked out
// alone rather than filling its tables: for a few pixels.
void QsaMatrixShaperLabWords(const QsaMatrixShaper* shaper, const uint16_t* words, int32_t count, uint16_t* lab);

// The 8-bit output tables of the table transform from the shaper's own
// code tables (the code each word of linear light gets in its pixels),
// which spares evaluating the destination curve at every word; false
// (nothing done) for 16-bit transforms.
bool QsaMatrixShaperOutputCodes(const QsaMatrixShaper* shaper, QsaLutTransform* lut);
