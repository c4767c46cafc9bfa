#pragma once
// The base of the display wizards' own pages: the wizard's data as the
// monitor wizards' data (null for data of another kind).
#include "wizard/core/vx_wizard_page_win32.h"
#include "wizard/monitor/vx_monitor_wizard_data.h"

class TVxMonitorWizardPage : public TVxWizardPage {
 public:
  TVxMonitorWizardPage(TQsaObject* owner, TVxProfilingData* data, int16_t dialogId)
      : TVxWizardPage(owner, dialogId), data_(dynamic_cast<TVxMonitorWizardData*>(data)) {}

 protected:
  TVxMonitorWizardData* data_;
};
