#pragma once
// The two sets the printer-data preparation makes (relative CIE colours
// and reference device values) kept as the chart files "relCIED.txt" and
// "refDevD.txt" in the user's data folder, so that a later calculation can
// start from them.  Nothing is written or read unless the options ask for it.
#include "colorlib/measure/meas_data.h"

// Writes both sets; the first failure is returned.
QsaStatus TsmSavePreparedSets(const QsaMeasData* relativeCie, const QsaMeasData* referenceDevice);
// Reads both sets; on failure both outputs are null.
QsaStatus TsmLoadPreparedSets(QsaMeasData** relativeCie, QsaMeasData** referenceDevice);
