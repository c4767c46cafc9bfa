/*
 * Passes owner and dialog number to the base page and keeps the wizard data as given and as its
 * named-value store.
 */
#include "wizard/print/vx_dc_wizard_page_win32.h"

#include "wizard/core/vx_profiling_data.h"

TVxDCWizardPage::TVxDCWizardPage(TVxProfilingData* data, TQsaObject* owner, int16_t dialogId)
    : TVxWizardPageInitControlVeneer<TVxWizardPage>(owner, dialogId),
      run_(data),
      data_(dynamic_cast<TVxAdvancedWizardData*>(data)) {}
