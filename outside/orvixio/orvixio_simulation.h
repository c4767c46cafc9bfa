#pragma once
// Controls of the simulation behind the SDK stand-in, for tests and for
// runs without a user at the instrument (exported by name).
#include "outside/orvixio/orvixio.h"

#ifdef __cplusplus
extern "C" {
#endif

// Starts the simulation afresh with these setting items applied over the
// environment's (see simulation_settings.h); 0, or 2 with "LastError"
// naming the item that was not understood (the simulation then stays).
ORVIXIO_API int OrvixIOSimulationConfigure(const char* settings);
// The user presses the device key: CheckKey sees it once and the key
// callback runs (on the calling thread).
ORVIXIO_API void OrvixIOSimulationPressKey(void);
// The hand-held instrument rests on chart patch `patch` (single readings
// move on by one) and its next scan reads strip `strip`.
ORVIXIO_API void OrvixIOSimulationPlaceHandHeld(int patch, int strip);
// The next call of the entry point with this ordinal fails with the text.
ORVIXIO_API void OrvixIOSimulationFailNext(int ordinal, const char* lastError);

#ifdef __cplusplus
}
#endif
