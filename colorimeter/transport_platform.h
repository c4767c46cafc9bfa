#pragma once
// What the transport needs from the platform: a serial port, the USB
// driver's device-control request and a clock.  The Windows tree binds them
// to the COMM API, DeviceIoControl and the system clock; a test can put a
// simulated instrument behind them with VxsSetPlatform.
#include <cstddef>
#include <cstdint>

#include "colorimeter/caldata_block.h"

class VxsSerialPort {
 public:
  virtual ~VxsSerialPort() = default;
  // Opens "COMn" for reading and writing, not shared; false on failure.
  virtual bool Open(const char* name, uintptr_t* handle) = 0;
  virtual void Close(uintptr_t handle) = 0;
  // 9600 baud, 8 data bits, no parity, one stop bit, binary, no flow control.
  virtual bool Configure(uintptr_t handle) = 0;
  virtual bool SetupBuffers(uintptr_t handle, uint32_t input, uint32_t output) = 0;
  virtual void SetDtr(uintptr_t handle, bool on) = 0;
  virtual void SetRts(uintptr_t handle, bool on) = 0;
  virtual bool GetTimeouts(uintptr_t handle, SerialTimeouts* timeouts) = 0;
  virtual bool SetTimeouts(uintptr_t handle, const SerialTimeouts& timeouts) = 0;
  virtual bool Write(uintptr_t handle, const uint8_t* bytes, size_t length) = 0;
  // Reads up to length bytes within the port's time-outs; false on failure.
  virtual bool Read(uintptr_t handle, uint8_t* bytes, size_t length, size_t* got) = 0;
  // Abort pending transmissions or receptions; false on failure.
  virtual bool PurgeTransmit(uintptr_t handle) = 0;
  virtual bool PurgeReceive(uintptr_t handle) = 0;
  virtual void ClearError(uintptr_t handle) = 0;
};

constexpr size_t kVxsUsbReportSize = 8;
constexpr uint32_t kVxsUsbControlCode = 0x80002000;

class VxsUsbDriver {
 public:
  virtual ~VxsUsbDriver() = default;
  // Opens "\\.\VXSENSn" for reading and writing, existing device only.
  virtual bool Open(const char* name, uintptr_t* handle) = 0;
  virtual void Close(uintptr_t handle) = 0;
  // One device-control request with 8 bytes each way; false on failure,
  // with the system error code in *error.
  virtual bool Control(uintptr_t handle, uint32_t code, const uint8_t* request, uint8_t* answer, uint32_t* error) = 0;
};

class VxsClock {
 public:
  virtual ~VxsClock() = default;
  virtual void SleepMs(uint32_t ms) = 0;
  virtual uint32_t TickMs() = 0;    // milliseconds since some start, wrapping
  virtual double NowSeconds() = 0;  // wall-clock seconds
};

struct VxsPlatform {
  VxsSerialPort* serial;
  VxsUsbDriver* usb;
  VxsClock* clock;
};

// The platform in use; the tree's own unless a test set another.
const VxsPlatform& VxsCurrentPlatform();
// Replaces the platform (null members keep the tree's own); returns the old.
VxsPlatform VxsSetPlatform(const VxsPlatform& platform);
// The tree's own platform.
VxsPlatform VxsSystemPlatform();
