/*
 * Looks a stored value up by name alone, whatever its type.
 */
#include "wizard/print/vx_advanced_wizard_data.h"

void* TVxAdvancedWizardData::GetValue(const std::string& name) const {
  const auto found = values_.find(name);
  return found == values_.end() ? nullptr : found->second->GetValuePtr();
}
