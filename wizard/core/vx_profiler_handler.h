#pragma once
// Keeps up to three profile-engine handles alive beside the wizard data's
// current handle, so that pages can switch between profiles already
// computed without calculating them again.  A handle is closed only when
// nothing holds it any more.  The handler owns its saved handles: it
// cannot be copied, a move hands them over, and its end releases them.
#include <cstdint>

struct TsmHandle;

// Closes an engine handle; TSMExit unless a caller hands in another.
using TVxHandleCloser = void (*)(TsmHandle* handle);

constexpr int kVxSavedHandles = 3;

class TVxWizardDataProfilerHandler {
 public:
  explicit TVxWizardDataProfilerHandler(TsmHandle** current, TVxHandleCloser closer = nullptr);
  ~TVxWizardDataProfilerHandler() { ReleaseAll(); }
  TVxWizardDataProfilerHandler(const TVxWizardDataProfilerHandler&) = delete;
  TVxWizardDataProfilerHandler& operator=(const TVxWizardDataProfilerHandler&) = delete;
  TVxWizardDataProfilerHandler(TVxWizardDataProfilerHandler&& other) noexcept;
  TVxWizardDataProfilerHandler& operator=(TVxWizardDataProfilerHandler&& other) noexcept;

  // A filled slot: the current handle is closed unless it is null or held
  // by a slot, and the slot's handle becomes current (it stays saved).  An
  // empty slot: the current handle is saved into it, nothing is closed.
  void Swap(int slot);
  // Closes the slot's handle unless another slot or the current handle
  // holds it; empties the slot in every case.
  void Release(int slot);
  // Clears the current handle when a slot holds it, then releases every slot.
  void ReleaseAll();
  TsmHandle* GetSaved(int slot) const { return InRange(slot) ? saved_[slot] : nullptr; }

 private:
  static bool InRange(int slot) { return slot >= 0 && slot < kVxSavedHandles; }
  bool IsSaved(const TsmHandle* handle, int except) const;
  void TakeSlots(TVxWizardDataProfilerHandler& other);

  TsmHandle** current_;
  TVxHandleCloser closer_;
  TsmHandle* saved_[kVxSavedHandles] = {};
};
