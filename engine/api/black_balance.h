#pragma once
// The black point balance of a CMYK separation: the maximum amounts of
// cyan and magenta are moved against yellow, their sum kept, until the
// darkest black is deep and neutral with and without black ink.
#include "colorlib/measure/meas_data.h"

// maxima: C, M, Y, K (0..100), read and written back.  The printer model
// of the device and colour sets predicts the blacks.  20003 for a missing
// set or maxima; the minimiser's status otherwise.
QsaStatus TsmBalanceBlackPoint(QsaMeasData* deviceSet, QsaMeasData* colorSet, double* maxima);
