#pragma once
// The profile calculation behind TSMCalcProfile.
#include "engine/api/tsm_handle.h"

// Runs the calculation for the handle's device type.  The controller and
// the device builders are not part of the engine yet: the calculation
// answers 20005 and leaves the session as it is.
QsaStatus TsmCalculate(TsmHandle* handle);
