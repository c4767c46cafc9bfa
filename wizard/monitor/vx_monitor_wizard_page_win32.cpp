#include "wizard/monitor/vx_monitor_wizard_page_win32.h"

#include "framework/core/object_list.h"
#include "wizard/core/vx_current_device.h"
#include "wizard/core/vx_main_wizard_win32.h"

TVxMonitorWizardPage::TVxMonitorWizardPage(TQsaObject* owner, TVxProfilingData* data, int16_t dialogId)
    : TVxWizardPage(owner, dialogId), data_(dynamic_cast<TVxMonitorWizardData*>(data)),
      deviceSerial_(VxGetDeviceSerialNumber()) {}

int32_t TVxMonitorWizardPage::StepAfterDeviceCheck() {
  const bool present = VxGetCurrentDevice(true) != nullptr;
  if ((!present || VxGetDeviceSerialNumber() != deviceSerial_) && GetOwnerWindow())
    QsaSendCommand(GetOwnerWindow(), kVxCmdReturnToStart, 0);
  return data_ && data_->colorimeterHasAmbientMode ? kVxMonitorPositionStep : kVxMonitorDeviceStep;
}
