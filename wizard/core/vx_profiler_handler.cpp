/*
 * Shares engine handles between three slots and a current pointer that lives outside the object. A
 * handle may sit in several slots and be current too, so each closing path asks IsSaved first.
 * Moving empties the source's slots, which leaves its destructor nothing to close.
 */
#include "wizard/core/vx_profiler_handler.h"

#include "engine/api/tsmcore.h"

TVxWizardDataProfilerHandler::TVxWizardDataProfilerHandler(TsmHandle** current, TVxHandleCloser closer)
    : current_(current), closer_(closer ? closer : TSMExit) {}

TVxWizardDataProfilerHandler::TVxWizardDataProfilerHandler(TVxWizardDataProfilerHandler&& other) noexcept
    : current_(other.current_), closer_(other.closer_) {
  TakeSlots(other);
}

TVxWizardDataProfilerHandler& TVxWizardDataProfilerHandler::operator=(TVxWizardDataProfilerHandler&& other) noexcept {
  if (this == &other) return *this;
  // Has to come before the assignments below: it compares with the old current handle and closes
  // with the old closer.
  ReleaseAll();
  current_ = other.current_;
  closer_ = other.closer_;
  TakeSlots(other);
  return *this;
}

void TVxWizardDataProfilerHandler::TakeSlots(TVxWizardDataProfilerHandler& other) {
  for (int i = 0; i < kVxSavedHandles; ++i) {
    saved_[i] = other.saved_[i];
    other.saved_[i] = nullptr;
  }
}

bool TVxWizardDataProfilerHandler::IsSaved(const TsmHandle* handle, int except) const {
  for (int i = 0; i < kVxSavedHandles; ++i)
    if (i != except && saved_[i] == handle) return true;
  return false;
}

void TVxWizardDataProfilerHandler::Swap(int slot) {
  if (!InRange(slot) || !current_) return;
  if (!saved_[slot]) {
    saved_[slot] = *current_;
    return;
  }
  if (*current_ && !IsSaved(*current_, -1)) closer_(*current_);
  *current_ = saved_[slot];
}

void TVxWizardDataProfilerHandler::Release(int slot) {
  if (!InRange(slot)) return;
  TsmHandle* handle = saved_[slot];
  saved_[slot] = nullptr;
  if (handle && !IsSaved(handle, slot) && !(current_ && *current_ == handle)) closer_(handle);
}

void TVxWizardDataProfilerHandler::ReleaseAll() {
  // Release spares a handle that is still current, so a saved one is cleared here first. With one
  // handle in slots 0 and 2, Release(0) leaves it to slot 2 and Release(2) closes it.
  if (current_ && *current_ && IsSaved(*current_, -1)) *current_ = nullptr;
  for (int i = 0; i < kVxSavedHandles; ++i) Release(i);
}
