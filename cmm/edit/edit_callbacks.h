#pragma once
// The node callback of grid edits of lookup tables: (space, values, space
// again, result record holding the colour to edit, user data, the other
// side's space and values of the same node).  A non-zero status stops the
// edit.
#include <cstdint>

#include "colorlib/spaces/color_convert.h"

using QsaEditNodeProc = QsaStatus (*)(uint32_t space, const double* values, uint32_t sameSpace, QsaColorRec* result,
                                      void* user, uint32_t otherSpace, const double* otherValues);

// Curve edit: value in, result (holding the curve's current entry) out.
using QsaEditCurveProc = QsaStatus (*)(uint16_t value, uint16_t* result, void* user);
// Table edit: the ten channel values of one table entry in the space;
// result holds the same ten values and receives the new ones.
using QsaEditTableProc = QsaStatus (*)(uint32_t space, uint16_t channels, const uint16_t* values, uint16_t* result,
                                       void* user);
