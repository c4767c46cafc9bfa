// The transport's platform in the native tree: no serial port and no USB
// driver can be opened here (the protocol code is tested against simulated
// instruments); the clock is the system's.
#include <chrono>
#include <ctime>
#include <thread>

#include "colorimeter/transport_platform.h"

namespace {

// Every operation that can fail reports failure here, so code using this port sees a device that
// never opens. The void calls are empty because no handle can exist.
class NoSerialPort : public VxsSerialPort {
 public:
  bool Open(const char*, uintptr_t*) override { return false; }
  void Close(uintptr_t) override {}
  bool Configure(uintptr_t) override { return false; }
  bool SetupBuffers(uintptr_t, uint32_t, uint32_t) override { return false; }
  void SetDtr(uintptr_t, bool) override {}
  void SetRts(uintptr_t, bool) override {}
  bool GetTimeouts(uintptr_t, SerialTimeouts*) override { return false; }
  bool SetTimeouts(uintptr_t, const SerialTimeouts&) override { return false; }
  bool Write(uintptr_t, const uint8_t*, size_t) override { return false; }
  // The count is zeroed before failing, so a caller that looks at it after the false result finds
  // an empty read.
  bool Read(uintptr_t, uint8_t*, size_t, size_t* got) override {
    *got = 0;
    return false;
  }
  bool PurgeTransmit(uintptr_t) override { return false; }
  bool PurgeReceive(uintptr_t) override { return false; }
  void ClearError(uintptr_t) override {}
};

class NoUsbDriver : public VxsUsbDriver {
 public:
  bool Open(const char*, uintptr_t*) override { return false; }
  void Close(uintptr_t) override {}
  // Sets the error output to a nonzero value as well as returning false; the answer buffer is left
  // untouched.
  bool Control(uintptr_t, uint32_t, const uint8_t*, uint8_t*, uint32_t* error) override {
    *error = 2;
    return false;
  }
};

class SystemClock : public VxsClock {
 public:
  void SleepMs(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  uint32_t TickMs() override {
    // The steady clock does not jump when the system time is set, but its epoch is arbitrary, so
    // only differences between ticks mean anything.
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    // The cast keeps the low 32 bits, so the tick wraps after about 49.7 days. Unsigned
    // subtraction survives the wrap: from 4294967290 to 10 gives 16 ms.
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
  }
  // Whole seconds only, since time() has no fraction.
  double NowSeconds() override { return double(time(nullptr)); }
};

}  // namespace

VxsPlatform VxsSystemPlatform() {
  // Function-local statics outlive the returned struct, which holds only their addresses; every
  // call hands out the same three objects.
  static NoSerialPort serial;
  static NoUsbDriver usb;
  static SystemClock clock;
  return VxsPlatform{&serial, &usb, &clock};
}
