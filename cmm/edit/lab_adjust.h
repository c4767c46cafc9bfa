#pragma once
// The lightness, contrast and saturation adjustment of the profile editor
// on Lab colours, and its table callback.
#include <cstdint>

#include "framework/core/status.h"

struct QsaLabAdjust {
  double lightness, contrast, saturation, coolness, aShift, bShift;
  uint32_t space;
};

// The six values 0 and the space.
void QsaLabAdjustInit(uint32_t space, QsaLabAdjust* adjust);
// The adjustment with every value negated, space 'Lab '.
QsaLabAdjust QsaLabAdjustNegated(const QsaLabAdjust& adjust);
// Lab colour (L, a, b) adjusted in place.
void QsaLabAdjustColor(double* lab, const QsaLabAdjust* adjust);
// Lightness contrast on 0..1: fixed points 0, 0.5 and 1, slope 1 + k at
// 0.5 for k >= 0; the inverse of the curve for -k when k < 0.
double QsaLabContrastCurve(double x, const QsaLabAdjust* adjust);

// A QsaEditTableProc (user: QsaLabAdjust) for 'Lab ' tables; 20704 for
// another space.
QsaStatus QsaLabAdjustTableProc(uint32_t space, uint16_t channels, const uint16_t* values, uint16_t* result,
                                void* user);
