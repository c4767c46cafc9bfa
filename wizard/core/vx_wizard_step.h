#pragma once
// One step of a wizard: the factory of its page, its number, title and
// the condition flags that decide whether it is available.  The flags
// live in the wizard or its data and are only pointed to, so a step's
// availability is always evaluated afresh.
#include <cstdint>

#include "framework/platform/kesa_string.h"

class TQsaObject;
class TVxWizard;
class TVxPageStep;
class TVxProfilingData;

// Creates a step's page from the wizard data and the owner window.
using TVxWizardPageFactory = TVxPageStep* (*)(TVxProfilingData* data, TQsaObject* owner);

constexpr int kVxMaxStepConditions = 5;

struct TVxWizardStep {
  TVxWizard* wizard = nullptr;
  TVxWizardPageFactory factory = nullptr;
  int32_t stepNumber = -1;
  bool skipOnBack = false;  // never returned to with Back
  int32_t titleStringId = 0;  // 0: the name is the title
  int32_t* requirements[kVxMaxStepConditions] = {};
  uint16_t requirementCount = 0;
  int32_t* skipConditions[kVxMaxStepConditions] = {};
  uint16_t skipConditionCount = 0;
  KesaString::Utilities::String name;
  bool listed = true;  // shown in the visible step list

  // Fills the record and empties both condition lists.
  void Init(TVxWizard* owner, TVxWizardPageFactory pageFactory, int32_t number, bool noBack, int32_t titleId,
            const KesaString::Utilities::String& stepName, bool inList);
  // Append a flag (at most 5 of each; further ones are ignored).
  TVxWizardStep& AddRequirement(int32_t* flag);
  TVxWizardStep& AddSkipCondition(int32_t* flag);
  // Every requirement non-zero and no skip condition exactly 1; null
  // entries are ignored.
  bool IsAvailable() const;
  // The factory's page for the wizard's data and owner; null without
  // wizard, factory or with a negative step number.
  TVxPageStep* CreatePage() const;
  void Assign(const TVxWizardStep& other) { *this = other; }
};

// What a wizard's page carries of its step: set by the wizard when it
// creates the page.  Every page derives from it.
class TVxPageStep {
 public:
  virtual ~TVxPageStep() = default;
  int16_t GetStepNumber() const { return stepNumber_; }
  const KesaString::Utilities::String& GetStepName() const { return stepName_; }
  void SetStep(int16_t number, const KesaString::Utilities::String& name) {
    stepNumber_ = number;
    stepName_ = name;
  }

 private:
  int16_t stepNumber_ = 0;
  KesaString::Utilities::String stepName_;
};
