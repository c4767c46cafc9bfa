#pragma once
// The device builders the calculation calls for the handle's device type:
// preparation (phase 1), device linearisation (phase 2) and the tags of
// the profile (assembly).  Device types without a builder answer 20005.
#include "engine/api/tsm_session.h"

QsaStatus TsmPrepareDevice(TsmSession* session);
// The per-device step after the table sets are made (media white and
// black of scanners and cameras); 0 for the other devices.
QsaStatus TsmPreStepDevice(TsmSession* session);
QsaStatus TsmLineariseDevice(TsmSession* session);
QsaStatus TsmBuildDeviceTags(TsmSession* session);
