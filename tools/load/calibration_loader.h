#pragma once
// The calibration loader's work: every screen's video card ramp from the
// 'vcgt' tag of the profile associated with the screen.
#include <cstdint>

#include "colorlib/icc/profile.h"
#include "framework/platform/kesa_string.h"

// The path of the profile of screen index i; empty when the screen has none.
using VxScreenProfileLookup = KesaString::Utilities::String (*)(int32_t screen);

// Loads the profile's table-form 'vcgt' into the ramp of screen index i
// and frees nothing: 5005 without the tag (or the lookup's own failure),
// 20005 when the tag is not of type 'vcgt' or not a usable table,
// 5015 when it is shorter than its tables, 21002 without memory, else
// the status of setting the ramp (a write reported as failed counts when
// reading the ramp back gives the table).
QsaStatus LoadVcgtIntoGammaRamp(QsaProfileRec* profile, int32_t screen);

// For every screen index 0 .. count - 1 in order: opens the profile at
// lookup's path and loads its 'vcgt'.  A screen without a profile, or
// whose profile cannot be opened, is skipped and the later screens are
// still loaded; a profile without a usable 'vcgt' leaves its screen's
// ramp as it was.  The number of screens whose ramp was loaded.
int32_t LoadCalibrations(int32_t count, VxScreenProfileLookup lookup);

#ifdef _WIN32
// The first profile that the system associates with screen index i
// (GetICMProfileA on a device context of the screen, 260 characters);
// empty without a device context or a profile.
KesaString::Utilities::String GetMonitorProfilePath(int32_t screen);
// LoadCalibrations over the framework's screen list with
// GetMonitorProfilePath.
void LoadAllCalibrations();
#endif
