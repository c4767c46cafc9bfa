#pragma once
// Inks that never turn back along the neutral axis of a printer output
// table.  Walking the greys from black to white, every ink should only
// fall: one that rises again on the way prints as a band in a grey
// vignette.  The nodes of the table's neutral column and of the columns
// around it are taken from the darkest to the lightest; each ink of a node is capped at that of the
// node below it, and a node that a cap changed is solved again within the
// caps for the colour it printed before, through the profile's 'A2B1'.
// The caps add up to no more than the inks below, so the ink limits hold.
#include "engine/api/tsm_session.h"
#include "engine/builders/grey_axis_refinement.h"
#include "engine/builders/inverse_table_refinement.h"

// CMY and CMYK tables only (others: 0, table unchanged); the table's
// intent does not matter.  4 when the profile's colour world cannot be
// made, 5 when it cannot evaluate a colour (the table then partly
// changed).
QsaStatus TsmMonotonicNeutralInks(TsmSession* session, const TsmGreyTable& table, const TsmInkLimits& limits);
