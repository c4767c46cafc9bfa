#pragma once
// The base of the display wizards' own pages: the wizard's data as the
// monitor wizards' data (null for data of another kind).
#include <cstdio>
#include <string>

#include "framework/core/object_list.h"
#include "framework/core/string_tables.h"
#include "wizard/core/vx_current_device.h"
#include "wizard/core/vx_main_wizard_win32.h"
#include "wizard/core/vx_wizard_page_win32.h"
#include "wizard/monitor/vx_monitor_wizard.h"
#include "wizard/monitor/vx_monitor_wizard_data.h"

class TVxMonitorWizardPage : public TVxWizardPage {
 public:
  // Notes the serial number of the instrument current at the page's start.
  TVxMonitorWizardPage(TQsaObject* owner, TVxProfilingData* data, int16_t dialogId);

  // The first instrument step (9 with the colorimeter's ambient mode, else
  // 8), where measuring starts again with the instrument.  Without a
  // current instrument, or with another one than at the page's start, the
  // owner is told to end the wizard (5015).
  int32_t StepAfterDeviceCheck();
  // The colour field could not be opened, or the user gave up looking for
  // the instrument on it (kVxLocateNoField, kVxLocateGaveUp): a box says
  // so, where the wizard goes and what to do, and the wizard goes back to
  // the targets (to the positioning for a display not calibrated).
  void GoBackWithoutColourField(int32_t located);

 protected:
  TVxMonitorWizardData* data_;

 private:
  int32_t deviceSerial_;
};

// A string of the language files with one integer formatted into it.
inline std::string VxFormatString(int32_t text, int32_t value) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, QsaGetString(text), value);
  return buffer;
}
