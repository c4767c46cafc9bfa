#pragma once
// The one thread on which a device runs the caller's key handler when the
// instrument's key starts a measurement.  Key presses that arrive while
// the handler still runs are folded into one further run, so handlers never
// overlap one another; the thread is stopped and joined when the object
// goes, so no handler outlives its device.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

using TVxKeyHandler = void (*)(int32_t argument);

class TVxKeyHandlerThread {
 public:
  TVxKeyHandlerThread() = default;
  ~TVxKeyHandlerThread() { Stop(); }
  TVxKeyHandlerThread(const TVxKeyHandlerThread&) = delete;
  TVxKeyHandlerThread& operator=(const TVxKeyHandlerThread&) = delete;

  // Asks for one run of handler(argument); starts the thread at the first request.
  void Request(TVxKeyHandler handler, int32_t argument);
  // Lets a running handler finish, drops a waiting request and joins the thread.
  void Stop();

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::thread thread_;
  TVxKeyHandler handler_ = nullptr;
  int32_t argument_ = 0;
  bool requested_ = false;
  bool stopping_ = false;
};
