// The transport's platform on Windows: the COMM API for serial ports,
// DeviceIoControl for the USB driver, the system clock.
#include <windows.h>

#include <ctime>

#include "colorimeter/transport_platform.h"

namespace {

// Handles travel through the platform interface as integers, which keeps Windows types out of its
// header; this turns one back.
HANDLE AsHandle(uintptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// Writes the handle only on success, so a failed open leaves the caller's variable as it was.
bool OpenDevice(const char* name, DWORD share, uintptr_t* handle) {
  // OPEN_EXISTING because a device cannot be created. The zero flags leave out overlapped mode,
  // which is why later transfers may pass a null OVERLAPPED pointer and block.
  HANDLE h = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING, 0, nullptr);
  // CreateFileA signals failure with INVALID_HANDLE_VALUE, not null, so a null test would miss it.
  if (h == INVALID_HANDLE_VALUE) return false;
  *handle = reinterpret_cast<uintptr_t>(h);
  return true;
}

class Win32SerialPort : public VxsSerialPort {
 public:
  bool Open(const char* name, uintptr_t* handle) override {
    char path[48];
    wsprintfA(path, "\\\\.\\%s", name);
    // Share mode 0 is what Windows requires for a communications port: one opener at a time.
    return OpenDevice(path, 0, handle);
  }
  void Close(uintptr_t handle) override { CloseHandle(AsHandle(handle)); }
  bool Configure(uintptr_t handle) override {
    DCB dcb;
    // The current state is read first, so DCB fields not assigned below keep the driver's values.
    if (!GetCommState(AsHandle(handle), &dcb)) return false;
    dcb.DCBlength = 28;
    dcb.BaudRate = 9600;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    // Both lines are taken out of automatic control so that SetDtr and SetRts can drive them;
    // EscapeCommFunction may not move a line that is in handshake mode.
    dcb.fDtrControl = DTR_CONTROL_DISABLE;
    dcb.fRtsControl = RTS_CONTROL_DISABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fTXContinueOnXoff = FALSE;
    // With XON/XOFF off in both directions, the bytes 0x11 and 0x13 pass as ordinary data.
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    // Zero bytes are kept; discarding them would shorten binary replies.
    dcb.fNull = FALSE;
    dcb.fAbortOnError = FALSE;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    return SetCommState(AsHandle(handle), &dcb) != 0;
  }
  bool SetupBuffers(uintptr_t handle, uint32_t input, uint32_t output) override {
    return SetupComm(AsHandle(handle), input, output) != 0;
  }
  void SetDtr(uintptr_t handle, bool on) override { EscapeCommFunction(AsHandle(handle), on ? SETDTR : CLRDTR); }
  void SetRts(uintptr_t handle, bool on) override { EscapeCommFunction(AsHandle(handle), on ? SETRTS : CLRRTS); }
  bool GetTimeouts(uintptr_t handle, SerialTimeouts* t) override {
    COMMTIMEOUTS c;
    if (!GetCommTimeouts(AsHandle(handle), &c)) return false;
    *t = SerialTimeouts{c.ReadIntervalTimeout, c.ReadTotalTimeoutMultiplier, c.ReadTotalTimeoutConstant,
                        c.WriteTotalTimeoutMultiplier, c.WriteTotalTimeoutConstant};
    return true;
  }
  bool SetTimeouts(uintptr_t handle, const SerialTimeouts& t) override {
    // Positional initialisation: the order must follow COMMTIMEOUTS, the same order GetTimeouts
    // uses.
    COMMTIMEOUTS c{t.readInterval, t.readTotalMultiplier, t.readTotalConstant, t.writeTotalMultiplier,
                   t.writeTotalConstant};
    return SetCommTimeouts(AsHandle(handle), &c) != 0;
  }
  bool Write(uintptr_t handle, const uint8_t* bytes, size_t length) override {
    DWORD written = 0;
    // A write timeout can leave WriteFile successful with fewer bytes sent. Comparing the counts
    // turns 3 of 5 written into a failure.
    return WriteFile(AsHandle(handle), bytes, DWORD(length), &written, nullptr) && written == length;
  }
  // Unlike Write, a short read is a success: asking for 12 bytes and timing out after 5 returns
  // true with got = 5, so callers must check the count.
  bool Read(uintptr_t handle, uint8_t* bytes, size_t length, size_t* got) override {
    DWORD read = 0;
    BOOL ok = ReadFile(AsHandle(handle), bytes, DWORD(length), &read, nullptr);
    *got = read;
    return ok != 0;
  }
  bool PurgeTransmit(uintptr_t handle) override { return PurgeComm(AsHandle(handle), PURGE_TXABORT) != 0; }
  bool PurgeReceive(uintptr_t handle) override { return PurgeComm(AsHandle(handle), PURGE_RXABORT) != 0; }
  void ClearError(uintptr_t handle) override {
    // The call is made for its side effect, clearing the error state so that I/O can go on; both
    // outputs are dropped.
    DWORD errors = 0;
    COMSTAT status;
    ClearCommError(AsHandle(handle), &errors, &status);
  }
};

class Win32UsbDriver : public VxsUsbDriver {
 public:
  bool Open(const char* name, uintptr_t* handle) override {
    // Shared for reading and writing, so the device can be open more than once, unlike a serial
    // port.
    return OpenDevice(name, FILE_SHARE_READ | FILE_SHARE_WRITE, handle);
  }
  void Close(uintptr_t handle) override { CloseHandle(AsHandle(handle)); }
  bool Control(uintptr_t handle, uint32_t code, const uint8_t* request, uint8_t* answer, uint32_t* error) override {
    // A successful call need not reset the thread's last error. Clearing it first keeps an older
    // failure from being reported as this request's error.
    SetLastError(0);
    DWORD returned = 0;
    // Both buffers must hold kVxsUsbReportSize bytes whatever the command uses. The const_cast
    // only satisfies the API's non-const input parameter.
    BOOL ok = DeviceIoControl(AsHandle(handle), code, const_cast<uint8_t*>(request), DWORD(kVxsUsbReportSize), answer,
                              DWORD(kVxsUsbReportSize), &returned, nullptr);
    *error = GetLastError();
    return ok != 0;
  }
};

class Win32Clock : public VxsClock {
 public:
  void SleepMs(uint32_t ms) override { Sleep(ms); }
  // Milliseconds since system start, wrapping after about 49.7 days; compare ticks by unsigned
  // subtraction.
  uint32_t TickMs() override { return GetTickCount(); }
  double NowSeconds() override { return double(time(nullptr)); }
};

}  // namespace

VxsPlatform VxsSystemPlatform() {
  // The statics keep the returned pointers valid for the life of the program, and all callers
  // share them.
  static Win32SerialPort serial;
  static Win32UsbDriver usb;
  static Win32Clock clock;
  return VxsPlatform{&serial, &usb, &clock};
}
