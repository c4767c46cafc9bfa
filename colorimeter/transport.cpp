/*
 * Carries command packets and replies between a block and its instrument, over a serial port or a
 * USB driver as header.connection selects. ChromaOpenComm_M records the connection, opens it and
 * only then sets isOpen, without which VxsTransfer refuses to run. Handles and time-outs belong to
 * each block's transport state, while the serial header switch is shared by all blocks. Every
 * system call goes through VxsCurrentPlatform, so the platform must not be swapped while a handle
 * is open.
 */
#include "colorimeter/transport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "colorimeter/trace.h"
#include "colorimeter/transport_platform.h"
#include "colorimeter/vxs_codes.h"
#include "colorimeter/vxsense.h"

namespace {

int g_serial_header = 0;
constexpr uint8_t kSerialHeader[3] = {0x41, 0xFF, 0x41};
// The first two bytes of a USB answer precede the data, which leaves 6 of its 8 bytes for the
// reply.
constexpr size_t kUsbReplyBytes = kVxsUsbReportSize - 2;

VxsSerialPort& Serial() { return *VxsCurrentPlatform().serial; }
VxsUsbDriver& Usb() { return *VxsCurrentPlatform().usb; }
VxsClock& Clock() { return *VxsCurrentPlatform().clock; }

// Requested and applied values start equal, so no time-out is pending after an open.
void ResetTimeoutFields(TransportState& t) {
  t.timeoutSync = 1;
  t.timeoutSeconds = 3;
  t.appliedTimeoutSeconds = 3;
}

// Rewrites the port's read total constant (when its time-outs can be read).
void ApplyReadTotal(TransportState& t, uint32_t seconds) {
  if (!Serial().GetTimeouts(t.serialHandle, &t.timeouts)) return;
  t.timeouts.readTotalConstant = seconds * 1000;
  Serial().SetTimeouts(t.serialHandle, t.timeouts);
}

// Applies a read time-out requested since the last transfer.
void ApplyPendingTimeout(TransportState& t) {
  // A difference between the two values marks a pending request. VxsAttachSerialHandle sets
  // applied to 0 so that the first transfer writes the 3 s time-out to the adopted port.
  if (t.timeoutSync != 1 || t.timeoutSeconds == t.appliedTimeoutSeconds) return;
  ApplyReadTotal(t, t.timeoutSeconds);
  t.appliedTimeoutSeconds = t.timeoutSeconds;
}

// With close false the handle is only dropped, leaving the port open for the caller that owns it.
void ForgetSerialHandle(CaldataBlock* block, bool close) {
  if (close && block->transport.serialHandle) Serial().Close(block->transport.serialHandle);
  block->transport.serialHandle = 0;
}

// Steps of the serial open after the port itself opened.
int SettleSerialPort(CaldataBlock* block) {
  TransportState& t = block->transport;
  uintptr_t h = t.serialHandle;
  if (!Serial().Configure(h) || !Serial().SetupBuffers(h, 1024, 1024)) return kVxsBufferSetupFailed;
  // Both lines are held low for 500 ms, then raised and given 1000 ms before use, so a serial open
  // takes at least 1.5 s.
  Serial().SetDtr(h, false);
  Serial().SetRts(h, false);
  Clock().SleepMs(500);
  // This works only because OpenSerial has already stored the handle in the block.
  VxsSetReadTimeout(block, 3);
  if (Serial().GetTimeouts(h, &t.timeouts)) {
    t.timeouts = SerialTimeouts{2500, 250, 1, 250, 250};
    Serial().SetTimeouts(h, t.timeouts);
  }
  Serial().SetDtr(h, true);
  Serial().SetRts(h, true);
  Clock().SleepMs(1000);
  uint8_t discarded;
  size_t got;
  // At most one byte is read and dropped. The result is ignored, so an instrument that sends
  // nothing still opens.
  Serial().Read(h, &discarded, 1, &got);
  // Puts the regular read total back, 3000 ms for the 3 s default, after the settings used while
  // the port settled.
  ApplyReadTotal(t, t.timeoutSeconds);
  return kVxsOk;
}

int OpenSerial(CaldataBlock* block, int number) {
  if (number < 1 || number > 8) return kVxsBadPort;
  TransportState& t = block->transport;
  snprintf(t.portName, sizeof t.portName, "COM%d", number);
  uintptr_t handle = 0;
  if (!Serial().Open(t.portName, &handle)) return kVxsFailed;
  t.serialHandle = handle;
  int result = SettleSerialPort(block);
  if (result != kVxsOk) {
    // Closing here keeps a failed open from leaving a handle in the block.
    ForgetSerialHandle(block, true);
    return result;
  }
  if (VxsTraceEnabled()) VxsTraceWrite(VxsFormat("Serial Open [%s]\n", VxsToolkitRevision()));
  return kVxsOk;
}

int OpenUsb(CaldataBlock* block) {
  char name[32];
  snprintf(name, sizeof name, "\\\\.\\VXSENS%d", block->header.usbDeviceNumber);
  uintptr_t handle = 0;
  if (!Usb().Open(name, &handle)) return kVxsFailed;
  block->transport.usbHandle = handle;
  if (VxsTraceEnabled()) VxsTraceWrite(VxsFormat("USB_Open:%s [%s]\n", name, VxsToolkitRevision()));
  return kVxsOk;
}

std::string HexBytes(const uint8_t* bytes, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += VxsFormat("%02x ", bytes[i]);
  return text;
}

int SerialTransfer(CaldataBlock* block, const uint8_t* packet, uint16_t length, uint8_t* reply, uint16_t* replyLength) {
  TransportState& t = block->transport;
  // This limit keeps the copy below within the send buffer, which has room for the header plus 64
  // bytes.
  if (length > kVxsMaxPacket) return kVxsOutOfRange;
  ApplyPendingTimeout(t);
  uint8_t send[sizeof kSerialHeader + kVxsMaxPacket] = {};
  // The header adds three bytes in front of the packet, so a 6-byte packet goes out as 9 bytes.
  size_t header = g_serial_header ? sizeof kSerialHeader : 0;
  memcpy(send, kSerialHeader, header);
  memcpy(send + header, packet, length);
  size_t total = header + length;
  // The trace shows nine bytes whatever the length; the buffer is zeroed, so a shorter packet is
  // padded with 00.
  if (VxsTraceEnabled()) VxsTraceWrite(VxsFormat("OUT[%d]: ", int(total)) + HexBytes(send, 9));
  Serial().Write(t.serialHandle, send, total);
  uint8_t count = 0;
  size_t got = 0;
  // The first byte received is the length of the reply body and is not passed on to the caller.
  if (!Serial().Read(t.serialHandle, &count, 1, &got) || got != 1) return kVxsNoReply;
  *replyLength = 0;
  // Only lengths 1 to 9 are followed by a body read. Any other value returns kVxsOk with
  // *replyLength 0, so callers must check the length as well as the result.
  if (int8_t(count) <= 0 || count >= 10) return kVxsOk;
  uint8_t body[kVxsReplyCapacity] = {};
  if (!Serial().Read(t.serialHandle, body, count, &got)) return kVxsReplyBodyFailed;
  // The body is gathered in a local buffer, so a short one never reaches the caller's reply.
  if (got < count) return kVxsNoReply;
  memcpy(reply, body, count);
  *replyLength = count;
  if (VxsTraceEnabled()) VxsTraceWrite(VxsFormat("IN[%d]: ", int(count)) + HexBytes(body, 8) + "\n");
  return kVxsOk;
}

// One pass of the USB request; true when the answer echoes the command.
bool UsbPass(CaldataBlock* block, int pass, const uint8_t* request, uint8_t* answer) {
  // Overwrites what an earlier pass left, so that old bytes are not read as this pass's answer.
  memset(answer, 0xFF, kVxsUsbReportSize);
  uint32_t error = 0;
  if (!block->transport.usbHandle) return false;
  // The start time is taken before the request but written with the outcome afterwards, so file
  // access does not fall between the two.
  std::string before;
  if (VxsTraceEnabled()) {
    std::string when = VxsDateTimeText();
    before = VxsFormat("%10ld %s ", long(Clock().TickMs()), when.substr(0, when.size() - 1).c_str());
  }
  bool ok = Usb().Control(block->transport.usbHandle, kVxsUsbControlCode, request, answer, &error);
  if (VxsTraceEnabled()) {
    VxsTraceWrite(before + VxsFormat("OUT%d: ", pass) + HexBytes(request, kVxsUsbReportSize) +
                  VxsFormat("Pass=%d error=%ld ", ok ? 1 : 0, long(error)) +
                  "IN: " + HexBytes(answer, kVxsUsbReportSize) +
                  VxsFormat("%10ld %s", long(Clock().TickMs()), VxsDateTimeText().c_str()));
  }
  // The command is byte 1 of the request and returns as byte 2 of the answer, which is also the
  // first byte of the reply data.
  return ok && answer[2] == request[1];
}

int UsbTransfer(CaldataBlock* block, const uint8_t* packet, uint16_t length, uint8_t* reply, uint16_t* replyLength) {
  int type = block->header.calibratorType;
  // Types 13 and 14 get up to ten attempts, and the first answer with a matching echo ends the
  // loop. Other types get one.
  int passes = (type == 13 || type == 14) ? 10 : 1;
  uint8_t request[kVxsUsbReportSize] = {};
  // A report is always 8 bytes: shorter packets are padded with zeros and longer ones are cut.
  memcpy(request, packet, std::min<size_t>(length, kVxsUsbReportSize));
  uint8_t answer[kVxsUsbReportSize];
  for (int pass = 0; pass < passes; ++pass) {
    if (!UsbPass(block, pass, request, answer)) continue;
    // The length comes from the device, so it is checked before the copy: 6 is the most the answer
    // can hold, and it fits the 12-byte reply buffer.
    if (answer[1] > kUsbReplyBytes) return kVxsReplyTooLong;
    memcpy(reply, answer + 2, answer[1]);
    *replyLength = answer[1];
    return kVxsOk;
  }
  // Once all attempts fail the block counts as closed, and later transfers return kVxsNotOpen
  // until it is opened again.
  block->header.isOpen = 0;
  return kVxsUsbFailed;
}

}  // namespace

// Leaves isOpen at 0 even on success; the caller sets it. The number matters only for a serial
// port, since USB uses header.usbDeviceNumber.
int VxsOpenTransport(CaldataBlock* block, int number) {
  ResetTimeoutFields(block->transport);
  block->header.isOpen = 0;
  if (block->header.connection == kVxsSerial) return OpenSerial(block, number);
  if (block->header.connection == kVxsUsb) return OpenUsb(block);
  return kVxsFailed;
}

int VxsCloseTransport(CaldataBlock* block) {
  // The type is forgotten even when the connection is unknown and kVxsFailed is returned.
  block->header.calibratorType = 0;
  TransportState& t = block->transport;
  if (block->header.connection == kVxsSerial) {
    if (t.serialHandle) {
      // Pending output is dropped and the lines are lowered first, because these calls need the
      // handle that is closed next.
      if (!Serial().PurgeTransmit(t.serialHandle)) Serial().ClearError(t.serialHandle);
      Serial().SetDtr(t.serialHandle, false);
      Serial().SetRts(t.serialHandle, false);
    }
    ForgetSerialHandle(block, true);
    block->header.isOpen = 0;
    if (VxsTraceEnabled()) VxsTraceWrite("Serial Close\n");
    return kVxsOk;
  }
  if (block->header.connection == kVxsUsb) {
    if (t.usbHandle) Usb().Close(t.usbHandle);
    t.usbHandle = 0;
    block->header.isOpen = 0;
    if (VxsTraceEnabled()) VxsTraceWrite("USB Close\n");
    return kVxsOk;
  }
  return kVxsFailed;
}

int VxsTransfer(CaldataBlock* block, const uint8_t* packet, uint16_t length, uint8_t* reply, uint16_t* replyLength) {
  if (block->header.isOpen == 0) return kVxsNotOpen;
  if (block->header.connection == kVxsSerial) return SerialTransfer(block, packet, length, reply, replyLength);
  if (block->header.connection == kVxsUsb) return UsbTransfer(block, packet, length, reply, replyLength);
  return kVxsFailed;
}

void VxsSetReadTimeout(CaldataBlock* block, uint32_t seconds) {
  TransportState& t = block->transport;
  if (block->header.connection != kVxsSerial || !t.serialHandle) return;
  // If the current time-outs cannot be read, timeoutSeconds keeps its old value too, so the block
  // does not record a setting the port never received.
  if (!Serial().GetTimeouts(t.serialHandle, &t.timeouts)) return;
  t.timeoutSeconds = seconds;
  t.timeouts.readTotalConstant = seconds * 1000;
  Serial().SetTimeouts(t.serialHandle, t.timeouts);
}

int VxsSetMeasurementTimeout(CaldataBlock* block, uint32_t* previous) {
  *previous = block->transport.timeoutSeconds;
  double seconds = block->eeprom.clockPeriodNs * 1e-9 * block->header.integrationTicks;
  // The rounded integration time gets 2 s of margin. With a 1000 ns clock, 5000000 ticks are 5 s
  // and need 7 s, which raises a 3 s time-out; 1000000 ticks need 3 s and leave it alone. The
  // time-out is never lowered here, so the caller uses *previous to restore it.
  uint32_t needed = uint32_t(seconds + 0.5) + 2;
  if (needed > block->transport.timeoutSeconds) VxsSetReadTimeout(block, needed);
  return kVxsOk;
}

// The port's line settings stay as the caller made them, and isOpen is not set, so VxsTransfer
// still refuses until the caller sets it.
int VxsAttachSerialHandle(CaldataBlock* block, uintptr_t handle) {
  if (block->header.connection != kVxsSerial) return kVxsFailed;
  if (!handle) return kVxsNoPortHandle;
  TransportState& t = block->transport;
  t.serialHandle = handle;
  t.timeoutSync = 1;
  t.timeoutSeconds = 3;
  t.appliedTimeoutSeconds = 0;
  if (!Serial().GetTimeouts(handle, &t.timeouts)) return kVxsTimeoutsUnreadable;
  return kVxsOk;
}

// Exports of the transport.

int ChromaSetCommDebugging(int on) { return VxsSetTraceEnabled(on); }

int ChromaSendSerialHeader(int on) {
  g_serial_header = on;
  return on;
}

int ChromaOpenComm_M(CaldataBlock* block, int kind, int16_t number) {
  if (block->header.isOpen == 1) return kVxsAlreadyOpen;
  if (kind != kVxsSerial && kind != kVxsUsb) return kVxsFailed;
  // The connection and device number must be stored before VxsOpenTransport, which reads them to
  // choose and name the device.
  block->header.connection = kind;
  block->header.usbDeviceNumber = number;
  int result = VxsOpenTransport(block, number);
  if (result == kVxsOk) block->header.isOpen = 1;
  return result;
}

int ChromaSendGetData_M(CaldataBlock* block, uint32_t, const uint8_t* packet, uint16_t length, uint8_t* reply,
                        uint16_t* replyLength) {
  return VxsTransfer(block, packet, length, reply, replyLength);
}

// Serial only: sends the bytes as they are, without the optional header, and reads no reply.
int ChromaSendDataOnly_M(CaldataBlock* block, uint32_t, const uint8_t* bytes, uint16_t length) {
  if (block->header.connection == kVxsUsb) return kVxsUsbFailed;
  if (block->header.connection != kVxsSerial) return kVxsFailed;
  if (block->header.isOpen == 0) return kVxsNotOpen;
  TransportState& t = block->transport;
  ApplyPendingTimeout(t);
  Serial().Write(t.serialHandle, bytes, length);
  return kVxsOk;
}

namespace {

// Reads what the instrument has sent, at most the buffer's capacity.
int DrainSerialInput(uintptr_t handle, uint8_t* buffer, uint16_t* count) {
  for (;;) {
    uint8_t byte;
    size_t got = 0;
    if (!Serial().Read(handle, &byte, 1, &got)) return kVxsNoReply;
    if (got == 0) return kVxsOk;
    // The check follows the read, so exactly 1024 bytes succeed, while a further byte is dropped
    // and gives kVxsReplyTooLong.
    if (*count == kVxsClearBufferCapacity) return kVxsReplyTooLong;
    buffer[(*count)++] = byte;
  }
}

}  // namespace

int ChromaClearBuffer_M(CaldataBlock* block, uint32_t, uint8_t* buffer, uint16_t* count) {
  if (block->header.connection == kVxsUsb) return kVxsOk;
  if (block->header.connection != kVxsSerial) return kVxsFailed;
  TransportState& t = block->transport;
  SerialTimeouts kept;
  if (!Serial().GetTimeouts(t.serialHandle, &kept)) return kVxsTimeoutsUnreadable;
  SerialTimeouts quick = kept;
  // The drain ends at the first read that finds nothing, so a short total keeps that last wait
  // brief. The kept time-outs are put back before the result is examined, on failure too.
  quick.readTotalConstant = 100;
  Serial().SetTimeouts(t.serialHandle, quick);
  buffer[0] = 0;
  *count = 0;
  int result = DrainSerialInput(t.serialHandle, buffer, count);
  Serial().SetTimeouts(t.serialHandle, kept);
  if (result == kVxsNoReply) return result;
  if (!Serial().PurgeTransmit(t.serialHandle)) Serial().ClearError(t.serialHandle);
  if (!Serial().PurgeReceive(t.serialHandle)) Serial().ClearError(t.serialHandle);
  return result;
}

// Returns kVxsOk even when nothing was set, as on a USB connection or without a serial handle.
int ChromaSetTimeOut_M(CaldataBlock* block, uint32_t, uint32_t seconds) {
  VxsSetReadTimeout(block, seconds);
  return kVxsOk;
}

int ChromaGetTimeOut_M(CaldataBlock* block, uint8_t* timeoutSync, int32_t* timeoutSeconds) {
  *timeoutSync = block->transport.timeoutSync;
  *timeoutSeconds = int32_t(block->transport.timeoutSeconds);
  return kVxsOk;
}

int ChromaSetMeasurementTimeOut_M(CaldataBlock* block, int32_t* previous) {
  uint32_t kept = 0;
  int result = VxsSetMeasurementTimeout(block, &kept);
  *previous = int32_t(kept);
  return result;
}

int ChromaGetPortHandle_M(CaldataBlock* block, void** handle) {
  *handle = reinterpret_cast<void*>(block->transport.serialHandle);
  return kVxsOk;
}

// For a port whose handle the caller owns: the block lets go of it, but the port stays open and
// its DTR and RTS lines are untouched.
int ChromaExistingClose_M(CaldataBlock* block) {
  block->header.calibratorType = 0;
  if (block->header.connection != kVxsSerial) return kVxsFailed;
  ForgetSerialHandle(block, false);
  block->header.isOpen = 0;
  return kVxsOk;
}
