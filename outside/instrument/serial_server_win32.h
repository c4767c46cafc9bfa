#pragma once
// Serves a simulated instrument on a COM port (Windows tree): a thread
// reads what the host writes on the other end of the line and writes the
// instrument's answers back.  Under Wine the two ends are two linked
// pseudo-terminals (scripts/serial-pair.py).
#include <atomic>
#include <mutex>
#include <thread>

#include "outside/instrument/serial_line.h"

namespace instrument {

class SerialServer {
 public:
  explicit SerialServer(SerialLine& line) : line_(line) {}
  ~SerialServer() { Stop(); }

  // Opens "COMn" and starts serving; false when the port cannot be opened.
  bool Start(const char* port);
  void Stop();
  // Runs `f` while the server holds the line still.
  template <class F>
  auto Inspect(F f) {
    std::lock_guard<std::mutex> lock(mutex_);
    return f();
  }

 private:
  void Serve();

  SerialLine& line_;
  void* port_ = nullptr;
  std::atomic<bool> running_{false};
  std::mutex mutex_;
  std::thread thread_;
};

}  // namespace instrument
