#pragma once
// The printer profile builder: from the chart's device values and measured
// colours, the device-to-PCS tables 'A2B0', 'A2B1', 'A2B2', the PCS-to-
// device tables 'B2A0', 'B2A1', 'B2A2', 'gamt', 'wtpt' and, for CMYK,
// 'kTRC'.
#include "colorlib/measure/meas_data.h"
#include "engine/api/tsm_session.h"

// 20704 for a device space without printer tables ('wtpt' is written
// first); 21524 for an unknown gamut-mapping name; 21002 out of memory;
// otherwise the first failing step's status (the tags written before stay);
// a failed grey-axis refinement leaves its table unrefined, the build goes
// on and its status is the result.
QsaStatus TsmBuildPrinterProfile(TsmSession* session);

// The profile under construction through the session's profile world, the
// perceptual transformation and (for mappings from version 4 on) the
// mapping's unmapping: the node callback of the perceptual A2B tables.
QsaStatus TsmProfileNodeCallback(icColorSpaceSignature inputSpace, const double* device,
                                 icColorSpaceSignature outputSpace, double* out, void* session);

// Every channel value below its limit is pulled towards 0 or 2v - limit
// the more the other channels of the patch exceed the limit.
QsaStatus TsmCleanPrimaries(QsaMeasData* deviceSet, const double* limits);

// From the last patch to the first: a patch flagged negative whose device
// values another patch repeats (squared distance at most 9) is removed from
// the device set and, at the same index, from the colour set.  The first
// failure stops and is returned.
QsaStatus TsmRemoveDuplicatePatches(QsaMeasData* deviceSet, QsaMeasData* colourSet);
