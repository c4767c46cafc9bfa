#pragma once
// Base curves of a tone-curve set from a profile: the device values that
// print or show the neutral grey ramp.
#include "colorlib/icc/profile.h"
#include "colorlib/separation/tone_curve_set.h"

// For channel c (every channel for -1) of the profile's device space, the
// base curve sampled at 100 grey levels (black to white for RGB, white to
// black, the direction of colorant amounts, for every other space); the two
// control points put onto it, linear mode.  21002 without a world; the
// status of the world or the conversion otherwise.
QsaStatus QsaToneCurveBaseFromProfile(QsaProfileRec* profile, toneCurveSet* set, int32_t c);
