#pragma once
// Setting the channel curves of a device model: identity, power curves,
// sampled curves and the linearisation curves of a printer chart.
#include <cstdint>

#include "colorlib/adapt/channel_curves.h"
#include "colorlib/measure/meas_data.h"

// Kind 0 (identity); a null record is ignored.
void QsaResetChannelCurves(QsaChannelCurveRec* curves);
// Kind 9: the sampled curves used the other way round (their samples stay);
// a null record is ignored.  Answers the record.
QsaChannelCurveRec* QsaUseInverseSampledCurves(QsaChannelCurveRec* curves);

// Kind 2 on channelCount channels: channel c is the power exponents[c],
// shifted by offset so that 0 and 1 stay fixed (offset 0: pure powers).
// 20003 for a null record.
QsaStatus QsaSetGammaChannelCurves(QsaChannelCurveRec* curves, int channelCount, const double* exponents,
                                   double offset);

// Kind 1, 3 channels of n points: x_i = i / (n - 1), channel c's y values at
// points[c n .. c n + n - 1].  20003 for null curves or n outside 2..256.
QsaStatus QsaSetSampledChannelCurves(QsaChannelCurveRec* curves, int16_t n, const double* points);

// Raises values[0] to lo and lowers values[n - 1] to hi, then keeps every
// entry from both ends inwards at least step / (n - 1) from its outer
// neighbour.  Returns 0.
QsaStatus QsaLimitCurveEnds(double lo, double hi, double step, int n, double* values);

// Kind 1, one 51-point channel per device channel: the visual response of
// each channel's ramp (the patches where only that channel prints), as the
// colour difference from the paper (the all-zero patch), sorted by device
// value and normalised to 0..1 in x and y.  A channel without at least two
// ramp patches keeps the identity.  20003 for null arguments, 20703 for
// sets of different sizes or a device space of more than ten channels.
QsaStatus QsaSetPrinterLinearisationCurves(const QsaMeasData* deviceSet, const QsaMeasData* cieSet,
                                           QsaChannelCurveRec* curves);
