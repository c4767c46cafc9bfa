#pragma once
// The base of the display wizards' own pages: the wizard's data as the
// monitor wizards' data (null for data of another kind).
#include <cstdio>
#include <string>

#include "framework/core/string_tables.h"
#include "wizard/core/vx_wizard_page_win32.h"
#include "wizard/monitor/vx_monitor_wizard_data.h"

class TVxMonitorWizardPage : public TVxWizardPage {
 public:
  TVxMonitorWizardPage(TQsaObject* owner, TVxProfilingData* data, int16_t dialogId)
      : TVxWizardPage(owner, dialogId), data_(dynamic_cast<TVxMonitorWizardData*>(data)) {}

 protected:
  TVxMonitorWizardData* data_;
};

// A string of the language files with one integer formatted into it.
inline std::string VxFormatString(int32_t text, int32_t value) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, QsaGetString(text), value);
  return buffer;
}
