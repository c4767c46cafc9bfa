#pragma once
// What the positioning and measuring pages use of the windows over the
// screen under calibration and of the profile computation: the colour
// field that shows the patches and locates the instrument, the on-screen
// indicator, and the monitor profile's computation.  The monitor wizard
// sets them at its registration; a page finds a missing one as "no such
// window" (or, for the computation, as 20005).
#include <windows.h>

#include <cstdint>

#include "framework/core/status.h"
#include "wizard/monitor/vx_monitor_indicator_dlg_win32.h"

class TDialog;
class TVxWizardPage;
class TVxMonitorWizardData;

struct TVxDisplayWindows {
  // A colour field on the data, linked to the page and created modeless
  // (not shown); null when it cannot be made.
  TDialog* (*openColorField)(TVxMonitorWizardData* data, TVxWizardPage* page);
  // Shows the field and locates the instrument: kVxLocateGoOn,
  // kVxLocateGaveUp or kVxLocateSaturated (vx_patch_locator.h).
  int32_t (*showAndLocate)(TDialog* field);
  // An indicator of the kind, created as a child of parent (not shown);
  // null when it cannot be made.
  TDialog* (*openIndicator)(TVxMonitorWizardData* data, TVxWizardPage* page, int32_t kind, HWND parent);
  // The indicator's progress bar at the fraction (0..1).
  void (*showProgress)(TDialog* indicator, double fraction);
  // The monitor profile from the data's measurements (20002 when cancelled).
  QsaStatus (*computeProfile)(TVxMonitorWizardData* data);
};

void VxSetDisplayWindows(const TVxDisplayWindows& windows);
const TVxDisplayWindows& VxDisplayWindows();
