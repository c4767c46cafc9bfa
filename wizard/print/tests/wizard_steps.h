#pragma once
// The steps Next leads a wizard through from the start page, the pages
// made on the way deleted.
#include <cstdint>
#include <vector>

#include "wizard/core/vx_wizard.h"

namespace wizard_steps {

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
