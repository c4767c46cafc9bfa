#pragma once
// Tone values (dot areas in percent) of predicted tints, measured
// densitometrically: Murray-Davies on the DIN density of the ink's filter
// (cyan, magenta, yellow and visual for the inks of 'CMYK', 'CMY ' and
// 'GRAY') or on the spectral density at the wavelength where the solid is
// densest (any other ink).
#include "colorlib/measure/meas_data.h"
#include "colorlib/separation/tone_curve_set.h"

// Predicts the 36-band reflectance of the device values (ten doubles, the
// set's channels used) with the engine; a non-zero status stops the
// analysis.
using QsaSpectrumPrediction = QsaStatus (*)(const QsaMeasData* set, void* engine, const double* values,
                                            double* out);

// For every channel of the set's space: 11 control points at 0, 10, ...,
// 100 whose outputs are the dot areas of the predicted tints between the
// predicted paper and solid; a tint whose dot area cannot be measured (an
// unusable paper) keeps its tint value.  The first failing prediction or
// curve preparation is returned; 20003 without set or curves.
QsaStatus QsaComputeToneValues(QsaSpectrumPrediction predict, const QsaMeasData* set, void* engine,
                               toneCurveSet* curves);

// Dot area in percent of sample between paper and solid for the ink code
// (0 cyan, 1 magenta, 2 yellow, 3 black, any other: densest wavelength),
// by Murray-Davies on DIN densities relative to the paper (the densitometry
// of metrics/ochra; spectra in single precision).  A given paper becomes
// the paper white, null keeps the one set before.  20003 without output,
// without a usable paper white, or when the calculation fails.
QsaStatus QsaDotArea(const double* sample, const double* paper, const double* solid, int inkCode, double* percent);
