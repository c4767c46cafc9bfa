#pragma once
// The serial side of a simulated instrument: takes the bytes the host
// writes (packets, each optionally preceded by 41 FF 41) and queues the
// answers as the instrument sends them: a length byte and the reply.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "outside/instrument/simulated_instrument.h"

namespace instrument {

class SerialLine {
 public:
  explicit SerialLine(SimulatedInstrument& instrument) : instrument_(instrument) {}

  // Bytes from the host; every complete packet is answered.
  void FromHost(const uint8_t* bytes, size_t length);
  // Up to `length` bytes waiting for the host; returns how many.
  size_t ToHost(uint8_t* bytes, size_t length);
  size_t Pending() const { return to_host_.size(); }
  // Queues raw bytes for the host, as a misbehaving instrument sends them.
  void Inject(const std::vector<uint8_t>& bytes) { to_host_.insert(to_host_.end(), bytes.begin(), bytes.end()); }
  // Every byte the host wrote, in order.
  const std::vector<uint8_t>& received() const { return received_; }
  void ClearReceived() { received_.clear(); }

 private:
  void AnswerPackets();

  SimulatedInstrument& instrument_;
  std::vector<uint8_t> pending_;
  std::deque<uint8_t> to_host_;
  std::vector<uint8_t> received_;
};

}  // namespace instrument
