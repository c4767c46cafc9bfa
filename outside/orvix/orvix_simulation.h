#pragma once
// The controls of the simulated instruments behind the stand-in SDK: which
// instruments are attached, what the display in front of the display
// colorimeter shows (a virtual monitor turns the colour into light), the
// white tile that the reflectance instrument sees, and injected faults.
#include "outside/orvix/orvix.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
  kOrvixAttachNone = 0,
  kOrvixAttachDisplay = 1,      // "OrvixDisplay"
  kOrvixAttachReflective = 2,   // "Orvix" with a reflectance mode
  kOrvixAttachEmissive = 4,     // "Orvix" without one
  kOrvixDisplayAmbient = 8      // the display colorimeter offers ambient light
};

// Attaches the instruments (a mask of the values above), clears the
// injected faults and lets the sensor see the screen again; the options
// stay as the SDK holds them.  Until a test attaches, the simulated
// devices' setting (ORVIXIO_SIMULATION) chooses the instruments: its
// display colorimeter (with its ambient mode) and its hand-held instrument
// as the reflectance one.
ORVIX_API void OrvixSimulationAttach(int mask);
// The colour in front of the sensor from now on (0..255 per channel),
// instead of the program's screen under it (the setting's "sensor").
ORVIX_API void OrvixSimulationShowColor(int r, int g, int b);
// The L*, C*, h of the white tile as the reflectance mode reads it.
ORVIX_API void OrvixSimulationSetTile(double l, double c, double h);
// The next call of the given ordinal fails with the error text.
ORVIX_API void OrvixSimulationFailNext(int ordinal, const char* lastError);
// The number of samples a trigger leaves (normally 1); -1 restores it.
ORVIX_API void OrvixSimulationSetSampleCount(int count);
// Emission readings from now on scatter as the colorimeter states it (on)
// or are exact, the scatter drawn from the seed.
ORVIX_API void OrvixSimulationSetScatter(int on, unsigned seed);
// How long a display reading lasts in real time, as a share of the time
// the colorimeter integrates (0.5 s in 40 cd/m2 and more, up to eight times
// that in the dark): 1 as the instrument does, less for a quicker test; 0
// reads what the sensor sees at the moment of the trigger.  The setting's
// "reading_time" gives it at first.
ORVIX_API void OrvixSimulationSetReadingTime(double share);
// Called on the program's GUI thread before each look of a reading at the
// screen under the sensor: the look's number in its reading (0 when the
// reading begins) and the share of the reading's time gone before it.
// Null stops the calls.
typedef void (*OrvixSimulationLookHook)(int look, double share, void* context);
ORVIX_API void OrvixSimulationSetLookHook(OrvixSimulationLookHook hook, void* context);

#ifdef __cplusplus
}
#endif
