#pragma once
// The profile calculation behind TSMCalcProfile.
#include "colorlib/spaces/spectral_tables.h"
#include "engine/api/tsm_handle.h"

// Runs the calculation for the handle's device type in three phases:
// the session's settings, the working data (adapted, compensated, made
// relative to the media white) and the profile assembly.  The progress
// entry is asked between phases; a non-zero answer stops with 20002.
// Device types without a builder answer 20005.
QsaStatus TsmCalculate(TsmHandle* handle);

// The observer of a spectral set: 10 degree when its "OBSERVER_ANGLE"
// keyword reads "10", else 2 degree.
const QsaObserverTable* TsmSpectralObserver(const QsaMeasData* spectra);
