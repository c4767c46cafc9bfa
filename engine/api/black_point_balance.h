#pragma once
// The black point balance of a CMYK separation: C and M of the maximum
// black are moved (C + M + Y and K kept) until the full black and its
// CMY part print as neutral and dark as the printer model allows.
#include "colorlib/measure/meas_data.h"

// maxima (C, M, Y, K in percent) in and out.  20003 when a set or the
// maxima are missing; the minimiser's status otherwise.
QsaStatus TsmBalanceBlackPoint(QsaMeasData* deviceSet, QsaMeasData* labSet, double* maxima);
