#pragma once
// Gamut transformations applied to every patch of a measurement data set,
// flagging the patches whose result left the valid range.
#include "colorlib/adapt/gamut_transformation.h"
#include "colorlib/measure/meas_data.h"

// Maps every patch in place, softening its chroma first when the set's
// information block asks for it.  Patch flags become -1 (out of range) or
// 0 when the transformation reports its range.  0 for a null set, 20003
// for a null transformation; the first failing patch ends the run with its
// status.
QsaStatus QsaMeasDataApplyTransformation(QsaMeasData* ds, gamutTransformation* transformation);

// Creates the transformation of the type (QsaCreateGamutTransformation)
// from a black point (first) and a white point (second), each ten values
// in space (0: the set's space) or null for the set's black or white
// corner patch, applies it and deletes it.  The points are converted into
// the set's space and passed on in it.  0 for a null or empty set; a point
// that cannot be converted or found ends the call with that status; 20003
// for an unknown type.
QsaStatus QsaMeasDataApplyGamutMapping(QsaMeasData* ds, int type, icColorSpaceSignature space, const double* first,
                                       const double* second, bool iccV4);
