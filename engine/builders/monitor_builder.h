#pragma once
// The monitor builder: a matrix and tone-curve profile from an RGB
// display's measured colours (adapted to D50 by the calculation), with the
// video card ramp as 'vcgt'.
#include "engine/api/tsm_session.h"
#include "engine/models/polynomial_model.h"

// PCS and the six grid sizes from the profile size and the grid options.
QsaStatus TsmPrepareMonitor(TsmSession* session);
// Curve sets A and B: per-channel power curves of the estimated gammas / 2.2.
QsaStatus TsmLineariseMonitor(TsmSession* session);
// Colorants, white point, luminance, tone curves and 'vcgt'.
QsaStatus TsmBuildMonitorTags(TsmSession* session);

// The monitor model of terms 1..3: power curves of the three gammas and
// the rows of matrix (linear RGB to XYZ relative to white) times the D50
// white.  21002 when out of memory.
QsaStatus TsmMakeMonitorModel(const double* matrix, const double* gammas, QsaPolynomialModel** out);
