#pragma once
// The page sequencer of one wizard: up to 25 step records sorted by step
// number; it creates the page of the next, previous or a given step and
// tells its owner window (the main wizard window) the visible step list
// through numbered commands.  Concrete wizards fill in their steps in
// their constructor and return their data.
#include <cstdint>

#include "wizard/core/vx_wizard_step.h"

class TQsaObject;

constexpr int kVxMaxWizardSteps = 25;
constexpr int32_t kVxStartPageStep = 1;  // the start page; wizards number from 2

// Commands between pages, wizards and the main wizard window.
enum : int32_t {
  kVxCmdNext = 5000,
  kVxCmdBack = 5001,
  kVxCmdQuit = 5002,
  kVxCmdWizardName = 5003,        // parameter: const char* name; the caption follows it
  kVxCmdStepListEntry = 5004,     // parameter: TVxStepListEntry*
  kVxCmdStepListCount = 5005,     // parameter: number of visible steps
  kVxCmdHighlightStep = 5006,     // parameter: visible position
  kVxCmdRepublishSteps = 5007,    // a step condition changed
  kVxCmdUpdateNavigation = 5010,  // re-read CanGoBack / CanGoNext
};

struct TVxStepListEntry {
  int32_t index;  // position in the visible step list
  const char* title;
};

class TVxWizard {
 public:
  explicit TVxWizard(TQsaObject* owner) : owner_(owner) {}
  virtual ~TVxWizard() = default;
  TVxWizard(const TVxWizard&) = delete;
  TVxWizard& operator=(const TVxWizard&) = delete;

  // The page of the first available step after the one numbered *step
  // (from the first record for the start page's number); *step becomes its
  // number.  Null (and *step unchanged) when none is left or *step is not
  // a step of this wizard.  The page belongs to the caller.
  virtual TVxPageStep* NextPage(int32_t* step);
  // The page of the nearest available step before *step that is not
  // skipped on Back; null from the first record or when none is left.
  virtual TVxPageStep* PreviousPage(int32_t* step);
  // The page of exactly that step, available or not; null when absent.
  virtual TVxPageStep* PageForStep(int32_t* step);
  virtual TVxProfilingData* GetWizardData() = 0;
  virtual void OnDeviceChanged() {}

  // Copies the record into its place by step number (a number already
  // present is ignored), then publishes the step list.
  void AddStep(const TVxWizardStep& step);
  // Sends every available, listed step (5004), their count (5005) and the
  // highlighted row (5006) to the owner.
  void PublishStepList();
  // The available, listed records among the first n; kept as the listed index.
  uint16_t CountListedStepsBefore(int n);

  TQsaObject* GetOwner() const { return owner_; }
  uint16_t GetStepCount() const { return stepCount_; }
  const TVxWizardStep& GetStep(int index) const { return steps_[index]; }

 protected:
  // Fills *step as a listed step of this wizard and returns it, for the
  // conditions to be added before AddStep.
  TVxWizardStep& Step(TVxWizardStep* step, TVxWizardPageFactory factory, int32_t number, bool skipOnBack,
                      int32_t title, const char* name = "");

 private:
  int FindStep(int32_t number) const;  // index or -1
  TVxPageStep* PageOfRecord(int index, int32_t* step);
  void Send(int32_t command, uintptr_t parameter) const;

  TQsaObject* owner_;
  uint16_t stepCount_ = 0;
  TVxWizardStep steps_[kVxMaxWizardSteps];
  uint16_t listedIndex_ = 0;
};
