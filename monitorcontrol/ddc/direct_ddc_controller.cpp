#include "monitorcontrol/ddc/direct_ddc_controller.h"

#include <cstring>

#include "monitorcontrol/ddc/edid.h"
#include "monitorcontrol/ddc/i2c_driver_library.h"
#include "monitorcontrol/ddc/monitor_pause.h"

namespace {

constexpr uint8_t kHostAddress = 0x51;
constexpr uint8_t kDisplayAddress = 0x6E;
constexpr int kReadAttempts = 6;
// A request whose frame is not taken or whose reply is broken is sent
// again, three times in all, as DDC/CI hosts do.
constexpr int kRequestAttempts = 3;
constexpr uint8_t kReplyChecksumSeed = 0x50;  // the host's virtual address
constexpr uint8_t kVcpReplyOpcode = 0x02;
constexpr uint8_t kFragmentReplyOpcode = 0xE3;
constexpr uint32_t kVcpReplyLength = 11;  // source, length, eight data bytes, checksum
constexpr uint32_t kPauseMs = 50;
constexpr uint32_t kGetSettleMs = 100;
constexpr uint32_t kSaveSettleMs = 200;
constexpr uint32_t kVcpReplySize = 1000;
constexpr uint32_t kFragmentReplySize = 256;
constexpr uint32_t kFragmentOverhead = 6;  // source, length, opcode, two offset bytes, checksum
// The text and its two closing zeros must fit the buffer and a 16-bit length.
constexpr uint32_t kMaxCapabilityData = kCapabilityBufferSize - 3;

// Process-wide buffers of the protocol.
char g_capabilities[kCapabilityBufferSize];
uint8_t g_reply[kVcpReplySize];

int Io(uint32_t port, uint32_t request, uint8_t* buffer, uint32_t size) {
  const I2cDriverEntryPoints* driver = I2cDriver();
  return driver ? driver->deviceIoControl(port, request, buffer, &size) : 0;
}

// Reads a reply after up to six 50 ms waits; false when none came.
bool ReadReply(uint32_t port, uint8_t* buffer, uint32_t room, uint32_t* size) {
  const I2cDriverEntryPoints* driver = I2cDriver();
  for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
    MonitorPause(kPauseMs);
    std::memset(buffer, 0, room);
    *size = room;
    if (driver && driver->deviceIoControl(port, kI2cReadReply, buffer, size) != 0) return true;
  }
  return false;
}

int16_t SignedBigEndianWord(const uint8_t* b) { return static_cast<int16_t>((b[0] << 8) | b[1]); }

// A reply from the display whose length byte matches what was read and
// whose checksum holds.
bool ReplyIntact(const uint8_t* reply, uint32_t size, uint32_t room) {
  if (size < 4 || size > room || reply[0] != kDisplayAddress || (reply[1] & 0x80) == 0) return false;
  if (uint32_t(reply[1] & 0x7F) + 3 != size) return false;
  uint8_t checksum = kReplyChecksumSeed;
  for (uint32_t i = 0; i + 1 < size; ++i) checksum ^= reply[i];
  return checksum == reply[size - 1];
}

// The reply to a VCP request for code: intact, of its length and opcode,
// and about that code (a stale reply about another code is refused).
bool VcpReplyValid(const uint8_t* reply, uint32_t size, int code) {
  return size == kVcpReplyLength && ReplyIntact(reply, size, kVcpReplySize) && reply[2] == kVcpReplyOpcode &&
         reply[4] == static_cast<uint8_t>(code);
}

// One VCP request and its reply into g_reply; false when no valid reply came.
bool RequestVcp(uint32_t port, int mapped) {
  uint8_t frame[4] = {kHostAddress, 0x82, 0x01, static_cast<uint8_t>(mapped)};
  std::memset(g_reply, 0, sizeof g_reply);
  if (Io(port, kI2cWriteFrame, frame, sizeof frame) == 0) return false;
  MonitorPause(kGetSettleMs);
  uint32_t size = 0;
  return ReadReply(port, g_reply, sizeof g_reply, &size) && VcpReplyValid(g_reply, size, mapped);
}

// One capability fragment at offset into the process buffer; the number of
// data bytes, or a negative controller status.
int ReadFragment(uint32_t port, uint32_t offset) {
  uint8_t frame[5] = {kHostAddress, 0x83, 0xF3, static_cast<uint8_t>(offset >> 8),
                      static_cast<uint8_t>(offset)};
  Io(port, kI2cWriteFrame, frame, sizeof frame);
  MonitorPause(kPauseMs);
  uint8_t reply[kFragmentReplySize];
  uint32_t size = 0;
  const bool answered = ReadReply(port, reply, sizeof reply, &size);
  MonitorPause(kPauseMs);
  // No reply, an empty one, or one too short to be a fragment.
  if (!answered || size < kFragmentOverhead) return kControllerFailed;
  if (size > kFragmentReplySize) return kControllerAnswerTooLong;
  // A broken fragment, or one of another offset, is not taken.
  if (!ReplyIntact(reply, size, sizeof reply) || reply[2] != kFragmentReplyOpcode ||
      uint32_t((reply[3] << 8) | reply[4]) != offset)
    return kControllerFailed;
  const uint32_t data = size - kFragmentOverhead;
  if (offset + data > kMaxCapabilityData) return kControllerAnswerTooLong;
  std::memcpy(g_capabilities + offset, reply + 5, data);
  return static_cast<int>(data);
}

}  // namespace

int16_t CDirectDdcController::SetVcp(MonitorConnection connection, int code, int16_t value) {
  const int mapped = GetCodeMapping(code);
  int v = value - GetValueOffset(code);
  if (AreBiasesReversed() && IsBiasCode(mapped)) v = 255 - v;
  uint8_t frame[6] = {kHostAddress, 0x84, 0x03, static_cast<uint8_t>(mapped),
                      static_cast<uint8_t>((v >> 8) & 0xFF), static_cast<uint8_t>(v & 0xFF)};
  for (int attempt = 0; attempt < kRequestAttempts; ++attempt) {
    const bool taken = Io(connection.port, kI2cWriteFrame, frame, sizeof frame) == 1;
    MonitorPause(kPauseMs);
    if (taken) return kControllerOk;
  }
  return kControllerFailed;
}

int16_t CDirectDdcController::GetVcp(MonitorConnection connection, int code, int16_t* maximum,
                                     int16_t* current, int16_t* resultCode) {
  bool replied = false;
  for (int attempt = 0; attempt < kRequestAttempts && !replied; ++attempt) {
    replied = RequestVcp(connection.port, GetCodeMapping(code));
    if (!replied) MonitorPause(kPauseMs);
  }
  if (!replied) {
    // No valid reply leaves no earlier value behind.
    *maximum = 0;
    *current = 0;
    return kControllerFailed;
  }
  MonitorPause(kPauseMs);
  *resultCode = g_reply[3];
  *maximum = static_cast<int16_t>(SignedBigEndianWord(g_reply + 6) + GetValueOffset(code));
  *current = static_cast<int16_t>(SignedBigEndianWord(g_reply + 8) + GetValueOffset(code));
  MonitorPause(kPauseMs);
  if (AreBiasesReversed() && IsBiasCode(code)) *current = static_cast<int16_t>(255 - *current);
  MonitorPause(kPauseMs);
  return kControllerOk;
}

int16_t CDirectDdcController::ReadCapabilities(MonitorConnection connection, char* text,
                                               int16_t* length) {
  std::memset(g_capabilities, 0, sizeof g_capabilities);
  uint32_t offset = 0;
  for (;;) {
    const int data = ReadFragment(connection.port, offset);
    if (data < 0) return static_cast<int16_t>(data);
    if (data == 0) break;
    offset += static_cast<uint32_t>(data);
  }
  *length = static_cast<int16_t>(offset + 2);
  std::memcpy(text, g_capabilities, offset + 2);
  return kControllerOk;
}

int16_t CDirectDdcController::ReadEdid(MonitorConnection connection, uint8_t block[]) {
  for (int attempt = 0; attempt < kRequestAttempts; ++attempt) {
    std::memset(block, 0, kEdidBlockSize);
    if (Io(connection.port, kI2cReadEdid, block, kEdidBlockSize) != 0 && EdidBlockIntact(block)) return kControllerOk;
    MonitorPause(kPauseMs);
  }
  std::memset(block, 0, kEdidBlockSize);
  return kControllerFailed;
}

bool CDirectDdcController::SaveCurrentSettings(MonitorConnection connection) {
  uint8_t frame[4] = {kDisplayAddress, kHostAddress, 0x81, 0x0C};
  if (Io(connection.port, kI2cWriteFrame, frame, sizeof frame) == 0) return false;
  MonitorPause(kSaveSettleMs);
  return true;
}

int CDirectDdcController::CheckDdcSupport(MonitorConnection connection) {
  int16_t maximum = 0, current = 0, resultCode = 0;
  return GetVcp(connection, 0x10, &maximum, &current, &resultCode) == kControllerOk ? kDdcEnabled
                                                                                    : kDdcGetRangeFailed;
}
