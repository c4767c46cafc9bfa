#pragma once
// The steps Next leads a wizard through from the start page, the pages
// made on the way deleted.
#include <cstdint>
#include <vector>

#include "wizard/core/vx_wizard.h"

namespace wizard_steps {

// A page that does nothing, made by every factory of a wizard under test.
class TestPage : public TVxPageStep {};
inline TVxPageStep* MakePage(TVxProfilingData*, TQsaObject*) { return new TestPage; }

inline std::vector<int32_t> StepsForward(TVxWizard& wizard) {
  std::vector<int32_t> steps;
  int32_t step = kVxStartPageStep;
  while (TVxPageStep* page = wizard.NextPage(&step)) {
    delete page;
    steps.push_back(step);
  }
  return steps;
}

}  // namespace wizard_steps
