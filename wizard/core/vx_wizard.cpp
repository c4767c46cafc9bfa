/*
 * Keeps a wizard's steps in a sorted array and walks it to create pages on demand. NextPage,
 * PreviousPage and PageForStep look up the current number, then go through PageOfRecord, which
 * moves the highlighted row before it builds the page. listedIndex_ remembers that row, so
 * PublishStepList can send it again.
 */
#include "wizard/core/vx_wizard.h"

#include "framework/core/object_list.h"
#include "framework/core/string_tables.h"

void TVxWizard::Send(int32_t command, uintptr_t parameter) const {
  if (owner_) QsaSendCommand(owner_, command, parameter);
}

int TVxWizard::FindStep(int32_t number) const {
  for (int i = 0; i < stepCount_; ++i)
    if (steps_[i].stepNumber == number) return i;
  return -1;
}

void TVxWizard::AddStep(const TVxWizardStep& step) {
  if (FindStep(step.stepNumber) >= 0 || stepCount_ >= kVxMaxWizardSteps) return;
  int at = stepCount_;
  // Shifts from the end so that no record is overwritten before it is copied. Adding 3 to 2, 4, 5
  // moves 5, then 4, and leaves at on 1.
  while (at > 0 && steps_[at - 1].stepNumber > step.stepNumber) {
    steps_[at].Assign(steps_[at - 1]);
    --at;
  }
  steps_[at].Assign(step);
  ++stepCount_;
  PublishStepList();
}

TVxWizardStep& TVxWizard::Step(TVxWizardStep* step, TVxWizardPageFactory factory, int32_t number,
                               bool skipOnBack, int32_t title, const char* name) {
  step->Init(this, factory, number, skipOnBack, title, name, true);
  return *step;
}

void TVxWizard::PublishStepList() {
  int32_t n = 0;
  for (int i = 0; i < stepCount_; ++i) {
    const TVxWizardStep& step = steps_[i];
    if (!step.IsAvailable() || !step.listed) continue;
    // n counts sent entries only, so positions have no gaps. The entry lives for this pass of the
    // loop; a receiver must not keep its pointer.
    TVxStepListEntry entry{n, step.titleStringId ? QsaGetString(step.titleStringId) : step.name.CStr()};
    Send(kVxCmdStepListEntry, reinterpret_cast<uintptr_t>(&entry));
    ++n;
  }
  Send(kVxCmdStepListCount, static_cast<uintptr_t>(n));
  Send(kVxCmdHighlightStep, listedIndex_);
}

uint16_t TVxWizard::CountListedStepsBefore(int n) {
  uint16_t count = 0;
  for (int i = 0; i < n && i < stepCount_; ++i)
    if (steps_[i].IsAvailable() && steps_[i].listed) ++count;
  listedIndex_ = count;
  return count;
}

TVxPageStep* TVxWizard::PageOfRecord(int index, int32_t* step) {
  const TVxWizardStep& record = steps_[index];
  *step = record.stepNumber;
  Send(kVxCmdHighlightStep, CountListedStepsBefore(index));
  TVxPageStep* page = record.CreatePage();
  if (page) page->SetStep(static_cast<int16_t>(record.stepNumber), record.name);
  return page;
}

TVxPageStep* TVxWizard::NextPage(int32_t* step) {
  int from = 0;
  if (*step != kVxStartPageStep) {
    int found = FindStep(*step);
    if (found < 0) return nullptr;
    from = found + 1;
  }
  for (int i = from; i < stepCount_; ++i)
    if (steps_[i].IsAvailable()) return PageOfRecord(i, step);
  return nullptr;
}

TVxPageStep* TVxWizard::PreviousPage(int32_t* step) {
  int found = FindStep(*step);
  // Covers both an unknown number (-1) and the first record (0).
  if (found <= 0) return nullptr;
  for (int i = found - 1; i >= 0; --i)
    if (!steps_[i].skipOnBack && steps_[i].IsAvailable()) return PageOfRecord(i, step);
  return nullptr;
}

TVxPageStep* TVxWizard::PageForStep(int32_t* step) {
  int found = FindStep(*step);
  return found < 0 ? nullptr : PageOfRecord(found, step);
}
