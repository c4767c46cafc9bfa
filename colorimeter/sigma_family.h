#pragma once
// The PLL register search of the instruments with a programmable clock.
#include <cstdint>

// N and R for a display refresh frequency; false for a type without a PLL
// search or a frequency that is not a positive number.
bool VxsPllSearch(int calibratorType, double refreshHz, uint16_t* n, uint16_t* r);
