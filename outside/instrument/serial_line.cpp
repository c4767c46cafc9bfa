/*
 * Cuts the host's byte stream into packets and queues the instrument's replies. FromHost appends
 * to pending_, AnswerPackets takes whole packets off its front, and ToHost drains to_host_ in
 * order. Nothing here locks, so threads sharing a line must serialise their calls.
 */
#include "outside/instrument/serial_line.h"

#include <algorithm>

namespace instrument {

void SerialLine::FromHost(const uint8_t* bytes, size_t length) {
  received_.insert(received_.end(), bytes, bytes + length);
  pending_.insert(pending_.end(), bytes, bytes + length);
  AnswerPackets();
}

void SerialLine::AnswerPackets() {
  for (;;) {
    // An incomplete prefix simply waits: its 0x41, read as a count byte, asks for 66 bytes.
    if (pending_.size() >= 3 && pending_[0] == 0x41 && pending_[1] == 0xFF && pending_[2] == 0x41) {
      pending_.erase(pending_.begin(), pending_.begin() + 3);
    }
    if (pending_.empty() || pending_.size() < size_t(pending_[0]) + 1) return;
    size_t length = size_t(pending_[0]) + 1;
    std::vector<uint8_t> reply;
    if (instrument_.Answer(pending_.data(), length, &reply)) {
      to_host_.push_back(uint8_t(reply.size()));
      to_host_.insert(to_host_.end(), reply.begin(), reply.end());
    }
    // The packet goes even when the instrument stayed silent.
    pending_.erase(pending_.begin(), pending_.begin() + long(length));
  }
}

size_t SerialLine::ToHost(uint8_t* bytes, size_t length) {
  size_t n = std::min(length, to_host_.size());
  std::copy(to_host_.begin(), to_host_.begin() + long(n), bytes);
  to_host_.erase(to_host_.begin(), to_host_.begin() + long(n));
  return n;
}

}  // namespace instrument
