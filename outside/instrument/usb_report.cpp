/*
 * Carries one request from the USB buffer to the simulated instrument and packs its reply into a
 * fixed-size answer.
 */
#include "outside/instrument/usb_report.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace instrument {

bool ExchangeUsbReport(SimulatedInstrument& instrument, const uint8_t* request, uint8_t* answer) {
  std::vector<uint8_t> reply;
  // The first byte counts those after it: 3 passes 4 bytes on, 200 is cut to 8.
  size_t length = std::min<size_t>(size_t(request[0]) + 1, kUsbReportSize);
  if (!instrument.Answer(request, length, &reply)) return false;
  // Clears what a short reply would leave stale.
  memset(answer, 0, kUsbReportSize);
  answer[1] = uint8_t(reply.size());
  memcpy(answer + 2, reply.data(), std::min<size_t>(reply.size(), kUsbReportSize - 2));
  return true;
}

}  // namespace instrument
