/*
 * Builds a step record, decides from live flags whether the step is offered, and makes its page.
 * Init comes first, then the chained Add calls, since Init resets the whole record, conditions
 * included.
 */
#include "wizard/core/vx_wizard_step.h"

#include "wizard/core/vx_wizard.h"

void TVxWizardStep::Init(TVxWizard* owner, TVxWizardPageFactory pageFactory, int32_t number, bool noBack,
                         int32_t titleId, const KesaString::Utilities::String& stepName, bool inList) {
  *this = TVxWizardStep();
  wizard = owner;
  factory = pageFactory;
  stepNumber = number;
  skipOnBack = noBack;
  titleStringId = titleId;
  name = stepName;
  listed = inList;
}

TVxWizardStep& TVxWizardStep::AddRequirement(int32_t* flag) {
  // The check keeps the write inside the array; a sixth flag would have no effect on availability.
  if (requirementCount < kVxMaxStepConditions) requirements[requirementCount++] = flag;
  return *this;
}

TVxWizardStep& TVxWizardStep::AddSkipCondition(int32_t* flag) {
  if (skipConditionCount < kVxMaxStepConditions) skipConditions[skipConditionCount++] = flag;
  return *this;
}

// The two tests differ for values beyond 0 and 1: a flag at 2 meets a requirement but does not
// skip the step.
bool TVxWizardStep::IsAvailable() const {
  for (int i = 0; i < requirementCount; ++i)
    if (requirements[i] && *requirements[i] == 0) return false;
  for (int i = 0; i < skipConditionCount; ++i)
    if (skipConditions[i] && *skipConditions[i] == 1) return false;
  return true;
}

TVxPageStep* TVxWizardStep::CreatePage() const {
  // Step number 0 is valid; -1 marks a record not yet filled.
  if (!wizard || !factory || stepNumber < 0) return nullptr;
  return factory(wizard->GetWizardData(), wizard->GetOwner());
}
