#pragma once
// Where a profile calculation hands over to the multicolour engine of its
// handle: only while the handle holds an engine and a non-zero GopMode
// (the parameter and colorant tags whenever it holds an engine).
#include "colorlib/icc/profile.h"
#include "engine/api/tsm_session.h"

// Session preparation: the handle keeps a copy of its measured device set
// and calculates with the engine's reduction of it to the enabled
// replacement inks.
QsaStatus TsmMulticolorConvertDevice(TsmHandle* handle);
// After the working sets are adapted: the engine takes the illuminant,
// the fluorescence switch, the measured sets (the measured spectra as its
// characterisation chart) and the modelling switch, prepares, and then
// replaces the colour working set by its predictions; the handle's
// spectral view shows the predicted spectra until the calculation ends.
QsaStatus TsmMulticolorPrepareData(TsmSession* session, TsmHandle* handle);
// At the end of every calculation: the handle's measured device set and
// spectral view as the caller gave them.
void TsmMulticolorRestoreData(TsmHandle* handle);
// After 'Pmtr': the ink sets into it and 'clro'.
QsaStatus TsmMulticolorWriteParameters(const TsmSession* session);
// After the device tags: 'clrt'.
QsaStatus TsmMulticolorWriteColorantTable(const TsmSession* session);

// The printer builder's evaluation of the engine: the Lab the engine
// predicts for the device values (gradation first), converted to cieSpace.
QsaStatus TsmEngineEvaluate(icColorSpaceSignature deviceSpace, const double* device, icColorSpaceSignature cieSpace,
                            double* out, void* engine);
// A table node through the engine of the session's handle in output mode 1.
QsaStatus TsmEngineNodeCallback(icColorSpaceSignature inputSpace, const double* in, icColorSpaceSignature outputSpace,
                                double* out, void* session);
