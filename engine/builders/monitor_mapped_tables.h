#pragma once
// The gamut-mapped A2B and B2A tables of a monitor profile over Lab: a
// full polynomial model of the display gives the forward table, and the
// inverse table sends every Lab node through the gamut mapping into the
// display's gamut and then through the model's inverse to device RGB.
#include "engine/api/tsm_session.h"
#include "engine/models/polynomial_model.h"

// A model of all 19 terms with identity curves fitted to the two sets;
// *out is null on failure.  21002 when out of memory.
QsaStatus TsmFitFullMonitorModel(QsaMeasData* deviceSet, QsaMeasData* colorSet, QsaPolynomialModel** out);

// Device RGB (0..255) whose colour through the model is closest to lab:
// a search from the nearest of a coarse set of model colours, held to the
// device cube.  start (optional) replaces the coarse search.
QsaStatus TsmInvertMonitorModel(const QsaPolynomialModel* model, const double* lab, const double* start,
                                double* device);

// Writes A2B0 (A2B1 and A2B2 linked to it) and B2A0 (B2A1 and B2A2
// linked) when the A2B0 and B2A0 grid sizes are both above 0.  21524 when
// no gamut mapping of the configured name exists, 21002 out of memory,
// 20002 cancelled; the mapping's and the model fit's failures as they come.
QsaStatus TsmWriteMonitorMappedTables(TsmSession* session);
