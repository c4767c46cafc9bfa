#pragma once
// The A2B and B2A tables of a monitor profile computed from the monitor
// model: forward tables over the linearised device grid, the inverse over
// the connection space.
#include "engine/api/tsm_session.h"
#include "engine/builders/monitor_model.h"

// Writes A2B0, A2B1 (A2B2 linked to A2B0), B2A0 (B2A1 and B2A2 linked)
// when the A2B0 and B2A0 grid sizes are both above 0: the tables carry the
// display model, their curves are its tone curves and the inverse table's
// matrix is the inverse of its additive part.  20104 for a singular
// matrix, 21002 out of memory, 20002 cancelled.
QsaStatus TsmWriteMonitorModelTables(TsmSession* session, const TsmMonitorModel& model);
