#pragma once
// The curve sets of a printer profile: device-side curves that linearise
// every ink in equal steps of colour difference, and the connection-space
// input curves of the B2A tables from the L*, a*, b* spread of the
// device's colours.
#include "colorlib/adapt/channel_curves.h"
#include "colorlib/measure/meas_data.h"
#include "engine/api/tsm_session.h"

class TGamutMapping;

inline constexpr int kTsmRampSteps = 51;

// Curve sets A (from the perceptual set) and G (from the colorimetric
// set), copied to B and H, for 'CMY ', 'CMYK' and '2CLR' .. 'ACLR'
// devices; other spaces keep their curves and give 0.
QsaStatus TsmBuildPrinterCurves(TsmSession* session);
// Kind 1, one 51-point curve per device channel from the device fraction
// to the colour-difference fraction, both normalised to 0..1.
QsaStatus TsmLinearizationCurve(const QsaMeasData* deviceSet, const QsaMeasData* colorSet,
                                QsaChannelCurveRec* curves);
// n steps of channel c from paper to solid (the other channels at their
// lower bound): x the device values, y the predicted colour's share of
// the paper-to-solid distance on that distance's scale, the first three
// inner steps blended towards the straight ramp.  An ink whose solid is
// the paper gives the straight ramp.
QsaStatus TsmMeasureRampStep(const QsaMeasData* deviceSet, const QsaMeasData* colorSet, int channel, int n,
                             double* x, double* y);
// Near-monotonic, sorted, and the inner points spread and smoothed.
QsaStatus TsmPrepareRampCurve(double* y, int count);

// Curve set C of the perceptual B2A tables (from the mapping's primaries
// when it has them, else from the perceptual set); D reset on success.
// 0 and nothing changed for a connection space other than 'Lab '.
QsaStatus TsmBuildPerceptualPcsCurves(TsmSession* session, TGamutMapping* mapping);
// Curve set F of B2A1 from the colorimetric set; D reset on success.
QsaStatus TsmBuildColorimetricPcsCurves(TsmSession* session);

// The Lab the printer model predicts for the device values.
QsaStatus TsmPredictLab(const QsaMeasData* deviceSet, const QsaMeasData* colorSet, const double* device,
                        double* lab);
// The XYZ the printer model predicts for the device values; sum (when
// given) receives X + Y + Z.
QsaStatus TsmPredictXYZ(const QsaMeasData* colorSet, const QsaMeasData* deviceSet, const double* values,
                        double* sum);
