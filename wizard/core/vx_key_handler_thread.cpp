/*
 * Runs key handlers one at a time on a thread that sleeps until Request or Stop wakes it.
 */
#include "wizard/core/vx_key_handler_thread.h"

void TVxKeyHandlerThread::Request(TVxKeyHandler handler, int32_t argument) {
  if (!handler) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (stopping_) return;
  handler_ = handler;
  argument_ = argument;
  requested_ = true;
  if (!thread_.joinable()) thread_ = std::thread(&TVxKeyHandlerThread::Run, this);
  wake_.notify_one();
}

void TVxKeyHandlerThread::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    requested_ = false;
  }
  wake_.notify_one();
  // Joined without the mutex held, because Run needs it to wake and return.
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::mutex> lock(mutex_);
  stopping_ = false;
}

void TVxKeyHandlerThread::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return requested_ || stopping_; });
    if (stopping_) return;
    requested_ = false;
    const TVxKeyHandler handler = handler_;
    const int32_t argument = argument_;
    // Released during the handler so that Request can record a new press meanwhile; the latest
    // handler and argument win.
    lock.unlock();
    handler(argument);
    lock.lock();
  }
}
