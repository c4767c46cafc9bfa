#pragma once
// The device builders the calculation calls for the handle's device type:
// preparation (phase 1), device linearisation (phase 2) and the tags of
// the profile (assembly).  Device types without a builder answer 20005.
#include "engine/api/tsm_session.h"

QsaStatus TsmPrepareDevice(TsmSession* session);
// The per-device step once the media white and black are the chart's corner
// patches, before the table sets are made relative to them: a printer's
// darkest printable black, a camera's modelled white; 0 for monitors.
QsaStatus TsmPreStepDevice(TsmSession* session);
QsaStatus TsmLineariseDevice(TsmSession* session);
QsaStatus TsmBuildDeviceTags(TsmSession* session);
