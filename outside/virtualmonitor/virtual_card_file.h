#pragma once
// The virtual video card's ramp between programs.  A real card keeps the
// ramp that a program loaded until the next program loads another; the
// virtual card does the same through the file named by VMONITOR_CARD,
// which every program of a run over the simulated devices shares, under
// Wine and natively.  The file is text: "vcard-ramp 1", then one line of
// 256 values (0..65535) for red, green and blue.
#include <cstdint>
#include <string>

// The file named by VMONITOR_CARD; null when it is unset or empty.
const char* VirtualCardFile();

// ramp holds 3 x 256 entries: red, green, blue.
std::string CardRampText(const uint16_t* ramp);
// False (ramp untouched) for text that is not such a record or has a
// value outside 0..65535.
bool ParseCardRampText(const std::string& text, uint16_t* ramp);

// The card's ramp from the shared file; false (ramp untouched) without a
// file or with one that cannot be read.
bool ReadSharedCardRamp(uint16_t* ramp);
// The ramp into the shared file, when one is named.
void WriteSharedCardRamp(const uint16_t* ramp);
