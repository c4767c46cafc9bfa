#pragma once
// The USB side of a simulated instrument: one 8-byte request in, one 8-byte
// answer out (byte 1 the reply length, the reply from byte 2 on).
#include <cstdint>

#include "outside/instrument/simulated_instrument.h"

namespace instrument {

constexpr int kUsbReportSize = 8;

// False when the instrument stays silent (the request fails).  A reply
// longer than the six bytes an answer carries keeps its full length in
// byte 1, as a confused device would report it.
bool ExchangeUsbReport(SimulatedInstrument& instrument, const uint8_t* request, uint8_t* answer);

}  // namespace instrument
