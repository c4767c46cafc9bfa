#pragma once
// The reduced test-chart path of a printer calculation: the chart is
// checked, the reduced-chart model is built from it, fitted to it and
// kept in the session, and the working sets receive the model's patches
// beside the measured ones.  An RGB chart's grey refinement waits until
// the colorimetric set has been taken from the colour working set: the
// colorimetric table gives back the colours as measured.
#include "engine/api/tsm_session.h"

// Only for printers with ".TC22_VXPILOT" on (0 and nothing done
// otherwise).  20710 for a chart the check does not pass (a blank patch
// included); 21002 out of memory; otherwise the status of the model or of
// the synthesis of its patches.
QsaStatus TsmReducedChartPath(TsmSession* session);

// After the colorimetric set has been taken: the grey refinement of the
// working sets of an RGB printer's reduced chart (nothing done
// otherwise); the status of the refinement.
QsaStatus TsmRefineReducedChartGrey(TsmSession* session);
