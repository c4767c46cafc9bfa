#pragma once
// The wizard program's millisecond clock: the system's tick count unless
// another source is set (tests step it by hand).
#include <cstdint>

using VxTickSource = uint32_t (*)();

uint32_t VxTickCount();
// Null puts the system's tick count back.
void VxSetTickSource(VxTickSource source);
