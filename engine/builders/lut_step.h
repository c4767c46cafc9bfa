#pragma once
// Lookup-table evaluation steps for the builders: a step over a 16-bit
// table under construction, and a step read from a profile's LUT tag.
#include <cstdint>

#include "cmm/world/color_world.h"

// A new step over table (not copied; it must outlive the step): inputs
// dimensions of grid points each, outputs 16-bit values per node, last
// input fastest, evaluated multilinearly.  20003 without out or with
// counts outside 1..10 inputs and outputs or 2..65 grid points; 21002 out
// of memory.
QsaStatus QsaNewLutStep(QsaWorldStep** out, int inputs, int outputs, int grid, const uint16_t* table);
// Frees the step and what it owns; null accepted.
void QsaFreeLutStep(QsaWorldStep* step);

// True when the profile's header version is 4 or later.
bool TsmProfileIsVersion4(const QsaProfileRec* profile);

// The step of the LUT tag for direction 0 (A2B) or 1 (B2A) and intent:
// 0 and 1028 the 0 tag, 1, 3 and 4 the 1 tag, 2 the 2 tag, each falling
// back to the 0 tag.  8001 other intents, 5005 no tag; the step is
// cleared first.
QsaStatus TsmLutStepFromProfile(QsaProfileRec* profile, int direction, int intent, QsaWorldStep* step);
