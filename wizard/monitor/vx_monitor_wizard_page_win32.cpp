/*
 * Gives the display wizards' pages two ways out of their normal sequence. StepAfterDeviceCheck
 * compares the instrument's serial number with the one kept by the constructor and may command the
 * owner window back to the start, yet still returns a step. GoBackWithoutColourField explains the
 * failure in a box, then commands the owner to another step.
 */
#include "wizard/monitor/vx_monitor_wizard_page_win32.h"

#include "framework/core/messages.h"
#include "framework/core/object_list.h"
#include "wizard/core/vx_current_device.h"
#include "wizard/core/vx_main_wizard_win32.h"
#include "wizard/monitor/vx_color_field_page_win32.h"
#include "wizard/monitor/vx_patch_locator.h"

namespace {
constexpr int32_t kTextTargetsStep = 90448, kTextPositionStep = 90489, kTextGaveUpLocating = 93580,
                  kTextNoColourField = 93581;
}  // namespace

TVxMonitorWizardPage::TVxMonitorWizardPage(TQsaObject* owner, TVxProfilingData* data, int16_t dialogId)
    : TVxWizardPage(owner, dialogId), data_(dynamic_cast<TVxMonitorWizardData*>(data)),
      deviceSerial_(VxGetDeviceSerialNumber()) {}

int32_t TVxMonitorWizardPage::StepAfterDeviceCheck() {
  const bool present = VxGetCurrentDevice(true) != nullptr;
  if ((!present || VxGetDeviceSerialNumber() != deviceSerial_) && GetOwnerWindow())
    QsaSendCommand(GetOwnerWindow(), kVxCmdReturnToStart, 0);
  // A null data_, which the constructor's cast gives for data of another kind, leads to the device
  // step.
  return data_ && data_->colorimeterHasAmbientMode ? kVxMonitorPositionStep : kVxMonitorDeviceStep;
}

void TVxMonitorWizardPage::GoBackWithoutColourField(int32_t located) {
  // This one choice decides both the step named in the box and the step commanded below, so the
  // two cannot disagree.
  const int32_t step = data_->noMonitorCalibration ? kVxMonitorPositionStep : kVxMonitorModeStep;
  const std::string said =
      QsaFillInString(QsaGetString(located == kVxLocateNoField ? kTextNoColourField : kTextGaveUpLocating),
                      {QsaGetString(step == kVxMonitorPositionStep ? kTextPositionStep : kTextTargetsStep)});
  VxRestoreCursor();
  QsaMessageBox(said.c_str(), kQsaBoxInformation, nullptr, GetHWND(), 0);
  if (GetOwnerWindow()) QsaSendCommand(GetOwnerWindow(), kVxCmdGoToStep, uintptr_t(step));
}
