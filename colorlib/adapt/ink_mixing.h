#pragma once
// A quick prediction of the colour of an ink combination from the measured
// solid inks and paper, for previews of separations.
#include "colorlib/measure/meas_data.h"

// ds holds the n solid inks of inkSpace (n = its channel count) as patches
// 0 .. n-1 and, when present, the paper as patch n (else the D50 white is
// the paper).  amounts are percentages; out receives the colour in
// outputSpace.  The first failing step's status is returned.
QsaStatus QsaPredictInkMix(icColorSpaceSignature inkSpace, const double* amounts, icColorSpaceSignature outputSpace,
                           double* out, const QsaMeasData* ds);
