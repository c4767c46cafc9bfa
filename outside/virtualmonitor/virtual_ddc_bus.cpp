/*
 * Answers the I2C driver's calls by turning DDC/CI frames into calls on the virtual monitor. A
 * request frame only prepares a reply, which waits in reply_ until a read call fetches it, so a
 * caller writes first and reads afterwards, and a new request replaces an unread reply. Planned
 * faults are applied where frames are taken and where replies or the EDID go out. The free
 * functions at the end forward to the one active bus.
 */
#include "outside/virtualmonitor/virtual_ddc_bus.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kWriteFrame = 0x222018;
constexpr uint32_t kReadReply = 0x222000;
constexpr uint32_t kReadEdid = 0x222005;
constexpr uint8_t kHostAddress = 0x51;
constexpr uint8_t kDisplayAddress = 0x6E;
constexpr uint8_t kVirtualHostAddress = 0x50;  // checksum seed of a reply

VirtualDdcBus* g_bus = nullptr;

}  // namespace

// The port number goes in the upper 16 bits, counted from one: port 1 gives 2 x 65536 + 1 =
// 131073.
VirtualDdcBus::VirtualDdcBus(VirtualMonitor* monitor, int port)
    : monitor_(monitor), portId_(static_cast<uint32_t>(port + 1) * 65536u + 1u),
      capabilityText_(monitor->CapabilityString()) {}

int VirtualDdcBus::GetCardInfo(int card, uint8_t* block) {
  std::memset(block, 0, 32);
  // The card count goes into bytes 28 to 31, low byte first. The unsigned comparison below also
  // refuses a negative card number.
  for (int i = 0; i < 4; ++i) block[28 + i] = static_cast<uint8_t>(cardCount_ >> (8 * i));
  return static_cast<uint32_t>(card) < cardCount_ ? 1 : 0;
}

void VirtualDdcBus::SetFault(VirtualDdcFault fault, int count, int after) {
  fault_ = fault;
  faultsLeft_ = count;
  callsBeforeFault_ = after;
  faultsDone_ = 0;
}

// Asking uses a fault up, so call this only for an operation that the fault applies to. A negative
// faultsLeft_ is never counted down and so has no end.
bool VirtualDdcBus::FaultHits(VirtualDdcFault fault) {
  if (fault_ != fault || callsBeforeFault_ > 0 || faultsLeft_ == 0) return false;
  if (faultsLeft_ > 0) --faultsLeft_;
  ++faultsDone_;
  return true;
}

int VirtualDdcBus::DeviceIoControl(uint32_t port, uint32_t request, uint8_t* buffer, uint32_t* size) {
  VirtualI2cCall call{port, request, *size, {}};
  if (request == kWriteFrame) call.bytes.assign(buffer, buffer + *size);
  // Recorded before any refusal, so calls to a wrong port or a silent monitor appear as well. The
  // size is copied because a read overwrites it.
  calls_.push_back(call);
  if (callsBeforeFault_ > 0) --callsBeforeFault_;
  if (port != portId_ || cardCount_ == 0 || FaultHits(VirtualDdcFault::kSilent)) return 0;
  switch (request) {
    case kReadEdid:
      return ReadEdid(buffer);
    case kWriteFrame:
      return Write(buffer, *size);
    case kReadReply:
      return Read(buffer, size);
    default:
      return 0;
  }
}

// The callers' buffers hold the whole block.
int VirtualDdcBus::ReadEdid(uint8_t* buffer) {
  monitor_->Edid(buffer);
  if (FaultHits(VirtualDdcFault::kCorruptChecksum)) buffer[127] ^= 0x5A;
  return 1;
}

int VirtualDdcBus::Write(const uint8_t* f, uint32_t size) {
  if (FaultHits(VirtualDdcFault::kNak)) return 0;
  // The save command has a form of its own that begins with the display's address, so it must be
  // matched before the test for the host's address below.
  if (size == 4 && f[0] == kDisplayAddress && f[1] == kHostAddress && f[2] == 0x81 && f[3] == 0x0C) {
    monitor_->SaveSettings();
    return 1;
  }
  if (size < 3 || f[0] != kHostAddress) return 0;
  if (f[2] == 0x01 && size == 4) {
    QueueVcpReply(f[3]);
    return 1;
  }
  if (f[2] == 0x03 && size == 6) {
    // The value comes high byte first: 01 90 is 400. The frame counts as acknowledged even if the
    // monitor refuses the code or value.
    monitor_->SetVcp(f[3], static_cast<int16_t>((f[4] << 8) | f[5]));
    return 1;
  }
  if (f[2] == 0xF3 && size == 5) {
    QueueFragment((f[3] << 8) | f[4]);
    return 1;
  }
  return 0;
}

// The reply opcode 02: result, code, type, maximum and value high byte first.
void VirtualDdcBus::QueueVcpReply(int code) {
  int maximum = 0, current = 0;
  const bool known = monitor_->GetVcp(code, &maximum, &current);
  Queue({0x02, static_cast<uint8_t>(known ? 0 : 1), static_cast<uint8_t>(code), 0x00,
         static_cast<uint8_t>(maximum >> 8), static_cast<uint8_t>(maximum),
         static_cast<uint8_t>(current >> 8), static_cast<uint8_t>(current)});
}

// The reply opcode E3 with the offset and up to a fragment of the string;
// an offset at or past the end gives an empty fragment.
void VirtualDdcBus::QueueFragment(int offset) {
  std::vector<uint8_t> body = {0xE3, static_cast<uint8_t>(offset >> 8), static_cast<uint8_t>(offset)};
  // Both limits keep the copy inside the text: with 100 characters and fragments of 32, offset 96
  // gives 4 characters and offset 500 gives none.
  const size_t at = std::min<size_t>(static_cast<size_t>(offset), capabilityText_.size());
  const size_t n = std::min<size_t>(static_cast<size_t>(fragmentSize_), capabilityText_.size() - at);
  body.insert(body.end(), capabilityText_.begin() + at, capabilityText_.begin() + at + n);
  Queue(std::move(body));
}

// Source address, length byte, the body and the checksum.
void VirtualDdcBus::Queue(std::vector<uint8_t> body) {
  // An eight-byte VCP body gets the length byte 88. The checksum makes the XOR of the seed and the
  // whole reply zero, which is how a reader verifies it.
  reply_.assign({kDisplayAddress, static_cast<uint8_t>(0x80 | (body.size() & 0x7F))});
  reply_.insert(reply_.end(), body.begin(), body.end());
  uint8_t checksum = kVirtualHostAddress;
  for (uint8_t b : reply_) checksum ^= b;
  reply_.push_back(checksum);
  readsOfReply_ = 0;
}

int VirtualDdcBus::Read(uint8_t* buffer, uint32_t* size) {
  // With replyOnRead_ at 3, two reads fail and the third delivers. Reads with no reply waiting are
  // not counted.
  if (reply_.empty() || ++readsOfReply_ < replyOnRead_) return 0;
  std::vector<uint8_t> sent = reply_;
  if (FaultHits(VirtualDdcFault::kStaleReply) && !lastReply_.empty()) sent = lastReply_;
  if (FaultHits(VirtualDdcFault::kCorruptChecksum)) sent.back() ^= 0x5A;
  if (FaultHits(VirtualDdcFault::kShortReply)) sent.resize(sent.size() > 3 ? sent.size() - 3 : 0);
  std::memcpy(buffer, sent.data(), std::min<size_t>(*size, sent.size()));
  *size = static_cast<uint32_t>(sent.size());
  // Keeps what was really sent, damage included, for a later stale reply. Clearing reply_ means
  // that each reply is delivered once.
  lastReply_ = sent;
  reply_.clear();
  return 1;
}

// The bus is not owned: clear this pointer before the bus is destroyed.
void SetActiveVirtualDdcBus(VirtualDdcBus* bus) { g_bus = bus; }

int VirtualGetCardInfo(int card, uint8_t* block) {
  if (!g_bus) {
    std::memset(block, 0, 32);
    return 0;
  }
  return g_bus->GetCardInfo(card, block);
}

int VirtualI2cDeviceIoControl(uint32_t port, uint32_t request, uint8_t* buffer, uint32_t* size) {
  return g_bus ? g_bus->DeviceIoControl(port, request, buffer, size) : 0;
}
