/*
 * Gives an empty path for each screen, whatever its number.
 */
#include "framework/platform/screen_profile_path.h"

KesaString::Utilities::String GetScreenProfilePath(int32_t) { return {}; }
