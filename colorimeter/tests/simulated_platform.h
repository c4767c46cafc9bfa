#pragma once
// Puts simulated instruments behind the driver's platform: serial ports
// "COMn" served by instrument serial lines, USB devices "\\.\VXSENSn"
// served by 8-byte reports, and a clock that never waits.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "colorimeter/transport_platform.h"
#include "colorimeter/vxsense.h"
#include "outside/instrument/serial_line.h"
#include "outside/instrument/simulated_instrument.h"

class FakeClock : public VxsClock {
 public:
  void SleepMs(uint32_t ms) override {
    sleeps.push_back(ms);
    now += ms / 1000.0;
  }
  uint32_t TickMs() override { return uint32_t(now * 1000); }
  double NowSeconds() override {
    now += step;  // time passes between two looks at the clock
    return now;
  }
  std::vector<uint32_t> sleeps;
  double now = 1.7e9;
  double step = 0.25;
};

class SimulatedSerialPorts : public VxsSerialPort {
 public:
  void Attach(int number, instrument::SerialLine* line) { lines_[number] = line; }
  bool Open(const char* name, uintptr_t* handle) override;
  void Close(uintptr_t handle) override { closed.push_back(int(handle)); }
  bool Configure(uintptr_t) override { return true; }
  bool SetupBuffers(uintptr_t, uint32_t, uint32_t) override { return true; }
  void SetDtr(uintptr_t, bool on) override { lineEvents.push_back(on ? "DTR+" : "DTR-"); }
  void SetRts(uintptr_t, bool on) override { lineEvents.push_back(on ? "RTS+" : "RTS-"); }
  bool GetTimeouts(uintptr_t, SerialTimeouts* t) override {
    *t = timeouts;
    return true;
  }
  bool SetTimeouts(uintptr_t, const SerialTimeouts& t) override {
    timeouts = t;
    timeoutWrites.push_back(t);
    return true;
  }
  bool Write(uintptr_t handle, const uint8_t* bytes, size_t length) override;
  bool Read(uintptr_t handle, uint8_t* bytes, size_t length, size_t* got) override;
  bool PurgeTransmit(uintptr_t) override { return true; }
  bool PurgeReceive(uintptr_t) override { return true; }
  void ClearError(uintptr_t) override {}

  SerialTimeouts timeouts{};
  std::vector<SerialTimeouts> timeoutWrites;
  std::vector<std::string> lineEvents;
  std::vector<std::string> openAttempts;  // every port name asked for
  std::vector<int> closed;
  int failReadsAfter = -1;  // reads that succeed before every read fails

 private:
  instrument::SerialLine* Line(uintptr_t handle);
  std::map<int, instrument::SerialLine*> lines_;
};

class SimulatedUsbDevices : public VxsUsbDriver {
 public:
  // A null instrument: the device opens but never answers.
  void Attach(int number, instrument::SimulatedInstrument* instrument) { devices_[number] = instrument; }
  bool Open(const char* name, uintptr_t* handle) override;
  void Close(uintptr_t handle) override { closed.push_back(int(handle) - 1000); }
  bool Control(uintptr_t handle, uint32_t code, const uint8_t* request, uint8_t* answer, uint32_t* error) override;

  std::vector<std::vector<uint8_t>> requests;
  std::vector<int> closed;
  std::vector<int> opened;

 private:
  std::map<int, instrument::SimulatedInstrument*> devices_;
};

// Installs the simulated platform for the lifetime of the object.
class SimulatedPlatform {
 public:
  SimulatedPlatform() : old_(VxsSetPlatform(VxsPlatform{&serial, &usb, &clock})) {}
  ~SimulatedPlatform() { VxsSetPlatform(old_); }
  SimulatedSerialPorts serial;
  SimulatedUsbDevices usb;
  FakeClock clock;

 private:
  VxsPlatform old_;
};

// One simulated instrument of a type, on serial port COM3 and USB device 5.
struct InstrumentRig {
  explicit InstrumentRig(int type) : InstrumentRig(instrument::ProfileForType(type)) {}
  explicit InstrumentRig(instrument::InstrumentProfile profile) : instrument(std::move(profile)), line(instrument) {
    platform.serial.Attach(kSerialPort, &line);
    platform.usb.Attach(kUsbDevice, &instrument);
  }
  int OpenSerial() { return ChromaOpenComm_M(&block, 0, kSerialPort); }
  int OpenUsb() {
    block.header.usbDeviceNumber = kUsbDevice;
    return ChromaOpenComm_M(&block, 1, kUsbDevice);
  }

  static constexpr int kSerialPort = 3;
  static constexpr int kUsbDevice = 5;
  SimulatedPlatform platform;
  instrument::SimulatedInstrument instrument;
  instrument::SerialLine line;
  CaldataBlock block{};
};
