#pragma once
// Fills a multi-dimensional 16-bit lookup table by converting every grid
// point, with progress reporting.
#include <cstddef>
#include <cstdint>

#include "colorlib/adapt/channel_curves.h"
#include "colorlib/spaces/color_convert.h"

// Converts one colour for the grid fill.
using QsaGridConvertProc = QsaStatus (*)(void* userData, icColorSpaceSignature src, const double* values,
                                         icColorSpaceSignature dst, QsaColorRec* out);
// Progress from 0 to 65535; a non-zero answer stops the fill.
using QsaGridProgressProc = QsaStatus (*)(void* userData, int32_t progress);

// Writes channels(outSpace) words for each of gridPoints^channels(inSpace)
// points, the last input channel varying fastest; grid digit d is the
// input word d * 65535 / (gridPoints - 1).  The input channel values pass
// the inverse of inCurves (when given), are converted by convert (null
// means QsaColorConvert) and pass outCurves forwards (when given).  20703
// for a null table, 20003 for fewer than 2 grid points or a table of fewer
// than the needed tableWords, 20002 when the progress procedure asks to
// stop; a curve or conversion failure is returned as it is.
QsaStatus QsaFillLutGrid(uint16_t* table, size_t tableWords, int gridPoints, icColorSpaceSignature inSpace,
                         icColorSpaceSignature outSpace, QsaGridConvertProc convert, void* userData,
                         const QsaChannelCurveRec* inCurves, const QsaChannelCurveRec* outCurves,
                         QsaGridProgressProc progress, void* progressData, double progressFrom, double progressTo);
