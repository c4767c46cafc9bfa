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

// The degree of the chromatic adaptations: for cameras as the option
// ".DCChromaticAdaptation" asks ("Yes", the default, full; "Partial" 0.8;
// anything else none), full for the other devices.
double TsmAdaptationDegree(const TsmSession* session, const TsmHandle* handle);

// With a named viewing condition other than D50: the set adapted from the
// white of a perfect reflector under its light to D50 (extraXYZ and matrix
// as TsmAdaptDataSet takes them); nothing otherwise.
QsaStatus TsmAdaptFromViewingLight(QsaMeasData* set, const TsmHandle* handle, double degree, double* extraXYZ,
                                   double* matrix);
