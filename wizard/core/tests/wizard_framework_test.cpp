#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/core/object_list.h"
#include "wizard/core/vx_profiler_handler.h"
#include "wizard/core/vx_wizard.h"

namespace {

// The main wizard window's side: records the commands it receives.
class CommandLog : public TQsaObject {
 public:
  QsaStatus HandleCommand(TQsaEvent* event, int32_t command) override {
    uintptr_t parameter = event->GetParam();
    if (command == kVxCmdStepListEntry) {
      auto* entry = reinterpret_cast<const TVxStepListEntry*>(parameter);
      rows.emplace_back(entry->index, entry->title);
    }
    commands.emplace_back(command, command == kVxCmdStepListEntry ? 0 : int64_t(parameter));
    return kQsaOk;
  }
  bool IsTarget(const void* key) override { return key == this; }
  void Clear() {
    rows.clear();
    commands.clear();
  }
  std::vector<std::pair<int32_t, std::string>> rows;
  std::vector<std::pair<int32_t, int64_t>> commands;
};

class TestPage : public TVxPageStep {};
TVxPageStep* MakePage(TVxProfilingData*, TQsaObject*) { return new TestPage; }

class TestWizard : public TVxWizard {
 public:
  explicit TestWizard(TQsaObject* owner) : TVxWizard(owner) {}
  TVxProfilingData* GetWizardData() override { return nullptr; }
  // Adds a step of the number (named "S<n>") with the given flags.
  TVxWizardStep& Add(int32_t number, bool skipOnBack = false, bool listed = true, int32_t* requirement = nullptr,
                     int32_t* skip = nullptr) {
    TVxWizardStep step;
    step.Init(this, MakePage, number, skipOnBack, 0, ("S" + std::to_string(number)).c_str(), listed);
    step.AddRequirement(requirement).AddSkipCondition(skip);
    AddStep(step);
    return step_ = step;
  }
  TVxWizardStep step_;
};

int32_t Go(TVxPageStep* (TVxWizard::*move)(int32_t*), TVxWizard& wizard, int32_t from, int32_t* reached) {
  *reached = from;
  TVxPageStep* page = (wizard.*move)(reached);
  int32_t number = page ? page->GetStepNumber() : -1;
  delete page;
  return number;
}

}  // namespace

TEST(Wizard, StepsStaySortedAndUnique) {
  TestWizard wizard(nullptr);
  for (int32_t number : {5, 2, 9, 2}) wizard.Add(number);
  ASSERT_EQ(wizard.GetStepCount(), 3);
  EXPECT_EQ(wizard.GetStep(0).stepNumber, 2);
  EXPECT_EQ(wizard.GetStep(1).stepNumber, 5);
  EXPECT_EQ(wizard.GetStep(2).stepNumber, 9);
  TVxWizardStep empty;
  EXPECT_EQ(empty.stepNumber, -1);
  EXPECT_TRUE(empty.listed);
  EXPECT_EQ(empty.CreatePage(), nullptr);
}

TEST(Wizard, RequirementsAndSkipConditionsDecideTheWay) {
  CommandLog owner;
  TestWizard wizard(&owner);
  int32_t requirement = 0, skip = 2;
  wizard.Add(2, false, true, &requirement);
  wizard.Add(4, false, true, nullptr, &skip);
  owner.Clear();
  int32_t step = 0;
  // Step 2 requires a 0 flag: the way from the start page leads to step 4;
  // a skip flag of 2 does not skip.
  EXPECT_EQ(Go(&TVxWizard::NextPage, wizard, kVxStartPageStep, &step), 4);
  EXPECT_EQ(step, 4);
  EXPECT_EQ(owner.commands, (std::vector<std::pair<int32_t, int64_t>>{{kVxCmdHighlightStep, 0}}));
  wizard.PublishStepList();
  EXPECT_EQ(owner.rows, (std::vector<std::pair<int32_t, std::string>>{{0, "S4"}}));
  // Previous from the first record is null, and so from step 4 (step 2 unavailable).
  EXPECT_EQ(Go(&TVxWizard::PreviousPage, wizard, 2, &step), -1);
  EXPECT_EQ(Go(&TVxWizard::PreviousPage, wizard, 4, &step), -1);
  EXPECT_EQ(step, 4);
  // The exact step is given even when unavailable; an unknown number gives null.
  EXPECT_EQ(Go(&TVxWizard::PageForStep, wizard, 2, &step), 2);
  EXPECT_EQ(Go(&TVxWizard::NextPage, wizard, 3, &step), -1);
  // Only exactly 1 skips; a requirement of -1 is met.
  skip = 1;
  requirement = -1;
  EXPECT_EQ(Go(&TVxWizard::NextPage, wizard, kVxStartPageStep, &step), 2);
  EXPECT_EQ(Go(&TVxWizard::NextPage, wizard, 2, &step), -1);
}

TEST(Wizard, BackSkipsMarkedStepsAndUnlistedStepsTakeNoRow) {
  CommandLog owner;
  TestWizard wizard(&owner);
  wizard.Add(2, true);
  wizard.Add(3);
  wizard.Add(4, false, false);
  wizard.Add(6);
  int32_t step = 0;
  EXPECT_EQ(Go(&TVxWizard::PreviousPage, wizard, 3, &step), -1);  // only a skip-on-back step before it
  EXPECT_EQ(Go(&TVxWizard::PreviousPage, wizard, 6, &step), 4);
  owner.Clear();
  EXPECT_EQ(Go(&TVxWizard::NextPage, wizard, 4, &step), 6);
  EXPECT_EQ(owner.commands.back(), std::make_pair(int32_t(kVxCmdHighlightStep), int64_t(2)));
  owner.Clear();
  wizard.PublishStepList();
  EXPECT_EQ(owner.rows, (std::vector<std::pair<int32_t, std::string>>{{0, "S2"}, {1, "S3"}, {2, "S6"}}));
  EXPECT_EQ(owner.commands[3], std::make_pair(int32_t(kVxCmdStepListCount), int64_t(3)));
  EXPECT_EQ(owner.commands[4], std::make_pair(int32_t(kVxCmdHighlightStep), int64_t(2)));
  // A page knows its step.
  step = 3;
  TVxPageStep* page = wizard.NextPage(&step);
  ASSERT_NE(page, nullptr);
  EXPECT_STREQ(page->GetStepName().CStr(), "S4");
  delete page;
}

namespace {
std::vector<TsmHandle*> g_closed;
void RecordClose(TsmHandle* handle) { g_closed.push_back(handle); }
TsmHandle* H(uintptr_t n) { return reinterpret_cast<TsmHandle*>(n); }
}  // namespace

TEST(ProfilerHandler, HandlesCloseOnlyWhenNothingHoldsThem) {
  g_closed.clear();
  TsmHandle* current = H(0x10);
  TVxWizardDataProfilerHandler handler(&current, RecordClose);
  // An empty slot only saves the current handle.
  handler.Swap(0);
  EXPECT_EQ(handler.GetSaved(0), H(0x10));
  EXPECT_TRUE(g_closed.empty());
  // Swapping back while the same handle is current closes nothing.
  handler.Swap(0);
  EXPECT_EQ(current, H(0x10));
  EXPECT_TRUE(g_closed.empty());
  // A handle held in two slots: releasing one slot calls no close.
  handler.Swap(1);
  current = H(0x20);
  handler.Release(0);
  EXPECT_TRUE(g_closed.empty());
  EXPECT_EQ(handler.GetSaved(0), nullptr);
  // A new current handle held by no slot is closed when a slot takes over.
  handler.Swap(1);
  EXPECT_EQ(g_closed, std::vector<TsmHandle*>{H(0x20)});
  EXPECT_EQ(current, H(0x10));
  // ReleaseAll clears the current handle held by a slot and closes it once.
  handler.ReleaseAll();
  EXPECT_EQ(current, nullptr);
  EXPECT_EQ(g_closed, (std::vector<TsmHandle*>{H(0x20), H(0x10)}));
}

// The handler owns its saved handles: a move hands them over, and each is
// closed once when the last holder ends.
TEST(ProfilerHandler, MovesHandOverAndTheEndReleasesTheSlots) {
  static_assert(!std::is_copy_constructible_v<TVxWizardDataProfilerHandler>);
  g_closed.clear();
  TsmHandle* current = H(0x30);
  {
    TVxWizardDataProfilerHandler first(&current, RecordClose);
    first.Swap(0);
    current = H(0x40);
    first.Swap(1);
    TVxWizardDataProfilerHandler second(std::move(first));
    EXPECT_EQ(first.GetSaved(0), nullptr);
    EXPECT_EQ(second.GetSaved(0), H(0x30));
    TVxWizardDataProfilerHandler third(&current, RecordClose);
    third = std::move(second);
    EXPECT_TRUE(g_closed.empty());
    EXPECT_EQ(third.GetSaved(1), H(0x40));
  }
  // The current handle was saved too: the slot closed it and it is no longer current.
  EXPECT_EQ(current, nullptr);
  EXPECT_EQ(g_closed, (std::vector<TsmHandle*>{H(0x30), H(0x40)}));
}
