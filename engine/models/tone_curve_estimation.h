#pragma once
// Tone curves and the linear-RGB-to-XYZ matrix of a three-channel device,
// estimated from a measured chart: one gamma per channel, sampled curves
// per channel, and the alternating estimation of curves and matrix.  Also
// the sampled Lab channel curves of printers with a Lab connection space.
#include <cstdint>

#include "colorlib/adapt/channel_curves.h"
#include "colorlib/measure/meas_data.h"

// The start of QsaIterateModelFit; each row adds up to 1.
inline constexpr double QsaDefaultDeviceMatrix[9] = {0.61875637, 0.17675841, 0.20448522,  //
                                                     0.299,      0.5864,     0.1146,      //
                                                     0.0,        0.05584657, 0.94415343};

// One gamma per device channel: the mean of ln(v) / ln(d) over the patches
// whose normalised device value d and linear value v (XYZ / white through
// xyzToRgb) both lie strictly inside 0.1..0.9; 1.0 where none does.  The
// white and the device maxima are the sets' white patches with useSetWhite,
// else D50 and 255.  Always 0.
QsaStatus QsaEstimateChannelGammas(QsaMeasData* deviceSet, QsaMeasData* cieSet, double* gammas,
                                   const double* xyzToRgb, bool useSetWhite);

// pointCount samples per channel (channel after channel into points) of
// local fits v = c0 d^gamma + c1 + c2 d around each sample position.  After
// the first failed fit every later sample is the identity and that status
// is returned.
QsaStatus QsaEstimateSampledChannelCurves(QsaMeasData* deviceSet, QsaMeasData* cieSet, const double* gammas,
                                          const double* xyzToRgb, int16_t pointCount, double* points);

// One step: gammas and sampled curves through the inverse of matrix, then
// a new matrix fitted with them.  20104 for a singular matrix.
QsaStatus QsaRefineDeviceMatrix(QsaMeasData* deviceSet, QsaMeasData* cieSet, double* matrix, double* gammas,
                                bool commonGamma, int mode, int16_t pointCount, double* points);

// Up to 100 steps from QsaDefaultDeviceMatrix: mode 0 with power curves and
// no convergence test, other modes with 11-point curves until the relative
// change of the matrix is below tolerance.  stepsMade (optional) receives
// the number of completed steps.
QsaStatus QsaIterateModelFit(QsaMeasData* deviceSet, QsaMeasData* cieSet, double* matrix, double* gammas,
                             bool commonGamma, int mode, double tolerance, int* stepsMade = nullptr);

// Fills an n-entry table (ends 0 and 1) with the m values at the entries
// nearest to them, kept 0.3 / (n - 1) apart, and interpolates the gaps.
QsaStatus QsaPlaceCurveSamples(int16_t n, double* table, int16_t m, const double* values);

// Sampled curves for L*, a* and b* (n points, 3 <= n <= 256) placing the
// given patches (or, for none, the six chromatic corners) on an even ramp;
// darkPoint adds L* 3.1373, and a darkest patch (0 or more) is placed
// before the others.  At most 13 patches are used.  The status of reading
// or converting a patch; 20003 for null arguments or a bad n.
QsaStatus QsaBuildLabChannelCurves(int16_t n, QsaMeasData* set, QsaChannelCurveRec* curves, int16_t patchCount,
                                   const uint16_t* patchIndexes, bool darkPoint, int32_t darkestPatch = -1);
// The same over every patch of the set (at most 99).
QsaStatus QsaBuildLabChannelCurvesFromSet(int16_t n, QsaMeasData* set, QsaChannelCurveRec* curves, bool darkPoint);

// Kind 1, one 51-point curve per device channel: along the channel's ramp
// (bent by the contrast curve, -0.13 for RGB, 0.13 otherwise), the share of
// the way from no ink to the solid in X + Y + Z of the colours that the
// printer model interpolates from the chart.  A spectral chart is taken in
// Lab.  20003 for null arguments, else the first failed prediction.
QsaStatus QsaBuildChannelResponseCurves(QsaMeasData* deviceSet, QsaMeasData* cieSet, QsaChannelCurveRec* curves);
