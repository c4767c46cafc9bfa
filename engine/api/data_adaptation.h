#pragma once
// The colour operations the calculation applies to a whole data set:
// chromatic adaptation to D50 and the optical brightener compensation.
#include "colorlib/measure/meas_data.h"

// Adapts every patch from sourceWhite (XYZ) to D50 with the CAT02 cone
// matrix and the given degree; extraXYZ (optional) is adapted too and
// matrix (optional) receives the 3 x 3 adaptation.  20199 for a white that
// is not finite, 20799 for one whose X/Y, Z/Y, Y/X or Y/Z exceeds 200
// (both leave the set and give the identity matrix).
QsaStatus TsmAdaptDataSet(QsaMeasData* set, const double* sourceWhite, double* extraXYZ, double* matrix,
                          double degree);

// Moves the set's white corner patch to a target white and scales every
// patch in XYZ by the same per-channel factors.  Method 1 aims at
// (L - b/6, a bTarget / b, bTarget) and leaves a white with b* = 0 as it
// is; other methods pull whites with b* <= -3 towards neutral.
QsaStatus TsmCompensateBrightener(QsaMeasData* set, int method, double bTarget);
