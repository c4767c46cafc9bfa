#pragma once
// The page that computes the profile: a progress bar and a status text
// while the engine works in the page's pending-work slice; then the next
// page, or back (to a measuring step) when the calculation failed, was
// cancelled or a remeasurement was asked for.  The engine's progress
// callback keeps the windows alive and carries the cancel request.
#include <cstdint>

#include "framework/dialogs/controls_win32.h"
#include "wizard/core/vx_static_text_win32.h"
#include "wizard/core/vx_wizard_page_win32.h"

class TVxProfilingData;

constexpr int16_t kVxProfilingPageTemplate = 970;

class TVxProfilingPage : public TVxWizardPage {
 public:
  TVxProfilingPage(TQsaObject* owner, TVxProfilingData* data);

  QsaStatus InitPage() override;
  // 10305 with parameter 0 (the instrument went away): cancel and stay.
  QsaStatus HandleCommand(TQsaEvent* event, int32_t command) override;
  // Asks whether to stop; the calculation ends at its next progress step.
  void OnBack() override;
  int CanQuit() override;
  bool AgreesToEndSession() override;
  int CanGoNext() override { return 0; }
  QsaStatus DoPendingWork() override;
  virtual QsaStatus CalculateProfile();

  // The engine's progress callback; the user value is the page.
  static int16_t ProfilingProgress(void* page, float fraction);
  const TProgressBar& GetProgressBar() const { return progress_; }

  int32_t running = 0;
  int32_t cancelRequested = 0;
  int32_t quitRequested = 0;
  int32_t stayOnCancel = 0;

 private:
  void SendToMain(int32_t command, uintptr_t parameter);
  void GoBackAfterCancel();
  void GoBackAfterFailure();
  bool AskToStop();

  TProgressBar progress_;
  TVxStaticTextControl status_;
  TVxProfilingData* data_;
};

// A wizard's page factory for the profiling page (null without memory).
TVxPageStep* VxNewProfilingPage(TVxProfilingData* data, TQsaObject* owner);
