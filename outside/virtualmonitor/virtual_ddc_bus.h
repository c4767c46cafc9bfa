#pragma once
// The graphics card's I2C driver library as the simulation answers it: one
// card whose port carries the virtual monitor, speaking DDC/CI in the
// frames and replies that the library's callers use.  Every call is
// recorded, as a bus analyser would show it.
#include <cstdint>
#include <string>
#include <vector>

#include "outside/virtualmonitor/virtual_monitor.h"

// Faults of a noisy bus or a monitor that misbehaves.
enum class VirtualDdcFault {
  kNone,
  kCorruptChecksum,  // a reply's (or the EDID's) last byte is damaged
  kShortReply,       // a reply loses its last three bytes
  kStaleReply,       // the reply last delivered comes again instead of this one
  kNak,              // a frame written is not acknowledged
  kSilent,           // the monitor stops answering: no call succeeds
};

struct VirtualI2cCall {
  uint32_t port;
  uint32_t request;
  uint32_t size;               // the size passed in
  std::vector<uint8_t> bytes;  // the frame of a write
};

class VirtualDdcBus {
 public:
  // The monitor sits on port `port` (0..3) of card 0.
  explicit VirtualDdcBus(VirtualMonitor* monitor, int port = 1);

  int GetCardInfo(int card, uint8_t* block);
  int DeviceIoControl(uint32_t port, uint32_t request, uint8_t* buffer, uint32_t* size);

  uint32_t MonitorPort() const { return portId_; }
  const std::vector<VirtualI2cCall>& Calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }

  // Behaviours of other hardware.
  void SetCardCount(uint32_t count) { cardCount_ = count; }
  void SetReplyOnRead(int n) { replyOnRead_ = n; }  // a reply is there only at the n-th read
  void SetCapabilityText(const std::string& text) { capabilityText_ = text; }
  void SetFragmentSize(int size) { fragmentSize_ = size; }
  // From the call after the next `after` calls on, the fault hits the next
  // `count` operations it applies to (replies read, the EDID read, frames
  // written; every call when silent), or all of them when count < 0.
  void SetFault(VirtualDdcFault fault, int count = -1, int after = 0);
  void ClearFault() { SetFault(VirtualDdcFault::kNone); }
  int FaultsDone() const { return faultsDone_; }

 private:
  int Write(const uint8_t* frame, uint32_t size);
  int Read(uint8_t* buffer, uint32_t* size);
  int ReadEdid(uint8_t* buffer);
  // True when the fault is due now for an operation it applies to (and
  // counts it).
  bool FaultHits(VirtualDdcFault fault);
  void QueueVcpReply(int code);
  void QueueFragment(int offset);
  void Queue(std::vector<uint8_t> body);

  VirtualMonitor* monitor_;
  uint32_t portId_;
  uint32_t cardCount_ = 1;
  int replyOnRead_ = 1;
  int readsOfReply_ = 0;
  int fragmentSize_ = 32;
  std::string capabilityText_;
  std::vector<uint8_t> reply_;
  std::vector<uint8_t> lastReply_;
  VirtualDdcFault fault_ = VirtualDdcFault::kNone;
  int faultsLeft_ = 0;
  int callsBeforeFault_ = 0;
  int faultsDone_ = 0;
  std::vector<VirtualI2cCall> calls_;
};

// The bus behind the library's two plain entry points (null: no card).
void SetActiveVirtualDdcBus(VirtualDdcBus* bus);
int VirtualGetCardInfo(int card, uint8_t* block);
int VirtualI2cDeviceIoControl(uint32_t port, uint32_t request, uint8_t* buffer, uint32_t* size);
