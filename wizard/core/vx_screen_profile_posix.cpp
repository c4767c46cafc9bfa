/*
 * Answers an empty profile path whatever screen is asked for.
 */
#include "wizard/core/vx_screen_profile.h"

KesaString::Utilities::String GetScreenProfilePath(int32_t) { return {}; }
