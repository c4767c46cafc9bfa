/*
 * Looks up one replaceable tick function on every call, so a change takes effect at once.
 */
#include "wizard/core/vx_clock.h"

#include "framework/core/qsa_event.h"

namespace {
VxTickSource gSource = nullptr;
}  // namespace

uint32_t VxTickCount() { return gSource ? gSource() : QsaTickCount(); }

void VxSetTickSource(VxTickSource source) { gSource = source; }
