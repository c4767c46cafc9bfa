/*
 * Runs one thread that carries bytes between a COM port and the SerialLine. Start sets up the port
 * before the thread exists, and Serve then polls until Stop clears running_. The mutex guards the
 * line, which Inspect callers also touch, but not the port.
 */
#include "outside/instrument/serial_server_win32.h"

#include <windows.h>

#include <cstdio>

namespace instrument {

bool SerialServer::Start(const char* port) {
  char path[32];
  // The device prefix is what lets CreateFileA open ports above COM9.
  snprintf(path, sizeof path, "\\\\.\\%s", port);
  HANDLE h = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DCB dcb;
  dcb.DCBlength = sizeof dcb;
  if (GetCommState(h, &dcb)) {
    dcb.BaudRate = 9600;
    dcb.fBinary = TRUE;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    SetCommState(h, &dcb);
  }
  // A read returns at once with what has arrived; the thread polls.
  COMMTIMEOUTS timeouts{MAXDWORD, 0, 0, 0, 1000};
  SetCommTimeouts(h, &timeouts);
  PurgeComm(h, PURGE_RXCLEAR | PURGE_TXCLEAR);
  port_ = h;
  running_ = true;
  thread_ = std::thread([this] { Serve(); });
  return true;
}

void SerialServer::Stop() {
  if (!running_) return;
  running_ = false;
  // The thread must have ended before the handle closes, since it may still be reading or writing.
  thread_.join();
  CloseHandle(port_);
  port_ = nullptr;
}

void SerialServer::Serve() {
  uint8_t in[256], out[256];
  while (running_) {
    DWORD got = 0;
    if (!ReadFile(port_, in, sizeof in, &got, nullptr)) got = 0;
    size_t answer = 0;
    {
      // Released before WriteFile, so a slow host does not hold up Inspect.
      std::lock_guard<std::mutex> lock(mutex_);
      if (got) line_.FromHost(in, got);
      answer = line_.ToHost(out, sizeof out);
    }
    DWORD written = 0;
    if (answer) WriteFile(port_, out, DWORD(answer), &written, nullptr);
    if (!got && !answer) Sleep(1);
  }
}

}  // namespace instrument
