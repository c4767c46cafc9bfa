#pragma once
// The graphics card's I2C driver library as the simulation answers it: one
// card whose port carries the virtual monitor, speaking DDC/CI in the
// frames and replies that the library's callers use.  Every call is
// recorded, as a bus analyser would show it.
#include <cstdint>
#include <string>
#include <vector>

#include "outside/virtualmonitor/virtual_monitor.h"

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

 private:
  int Write(const uint8_t* frame, uint32_t size);
  int Read(uint8_t* buffer, uint32_t* size);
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
  std::vector<VirtualI2cCall> calls_;
};

// The bus behind the library's two plain entry points (null: no card).
void SetActiveVirtualDdcBus(VirtualDdcBus* bus);
int VirtualGetCardInfo(int card, uint8_t* block);
int VirtualI2cDeviceIoControl(uint32_t port, uint32_t request, uint8_t* buffer, uint32_t* size);
