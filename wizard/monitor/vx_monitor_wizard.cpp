/*
 * Builds the page sequence of the monitor and projector wizards and watches each page change. The
 * constructor fills the data first and then adds the steps in ascending step number, with
 * conditions that are pointers to flags in that data, so a page that changes a flag changes which
 * steps come later. The three navigation overrides let the base class choose the page and then
 * pass it through LeaveRunUnlessFinal, which ends a pre-calibration run on the way to anything but
 * the final page.
 */
#include "wizard/monitor/vx_monitor_wizard.h"

namespace {
// Gives the projector kind an address, as the base constructor takes the kind by pointer.
const int32_t kProjector = kVxProjectorKind;
}  // namespace

TVxMonitorWizard::TVxMonitorWizard(TQsaObject* owner, const int32_t* advanced, const int32_t* kind,
                                   const TVxMonitorPageFactories& f, const VxInstrumentFacts& instrument)
    : TVxWizard(owner) {
  // Comes before the steps so that the flags they point to already describe this screen and
  // instrument.
  data_.Init(owner, kind, advanced, instrument);
  AddTargetSteps(f);
  TVxWizardStep step;
  // Skipped for a display colorimeter that also measures ambient light, the combination
  // ApplyInstrument stores in this flag.
  Step(&step, f.displayDevice, kVxMonitorDeviceStep, true, 90487)
      .AddSkipCondition(&data_.colorimeterHasAmbientMode);
  AddStep(step);
  Step(&step, f.position, kVxMonitorPositionStep, false, 90489);
  AddStep(step);
  AddAdjustmentSteps(f);
  Step(&step, f.measuring, kVxMonitorMeasuringStep, false, 90493);
  AddStep(step);
  Step(&step, f.done, kVxMonitorDoneStep, false, 90494);
  AddStep(step);
}

TVxPageStep* TVxMonitorWizard::NextPage(int32_t* step) {
  // The base call may move *step, so the step is read only after it; the test must see the step of
  // the page that comes.
  TVxPageStep* page = TVxWizard::NextPage(step);
  return LeaveRunUnlessFinal(page, *step);
}
TVxPageStep* TVxMonitorWizard::PreviousPage(int32_t* step) {
  TVxPageStep* page = TVxWizard::PreviousPage(step);
  return LeaveRunUnlessFinal(page, *step);
}
TVxPageStep* TVxMonitorWizard::PageForStep(int32_t* step) {
  TVxPageStep* page = TVxWizard::PageForStep(step);
  return LeaveRunUnlessFinal(page, *step);
}

// Past either end the wizard itself ends, which gives the monitor back.
TVxPageStep* TVxMonitorWizard::LeaveRunUnlessFinal(TVxPageStep* page, int32_t step) {
  // Without a page nothing is done here, as the data's destructor gives the monitor back. On the
  // final page the run has to stay, because saving the profile there is what keeps it.
  if (page && step != kVxMonitorDoneStep) data_.GiveMonitorBack();
  return page;
}

const char* TVxMonitorWizard::WizardName() const {
  return data_.kind == kProjector ? "ProjectorWizard" : "MonitorWizard";
}

void TVxMonitorWizard::AddTargetSteps(const TVxMonitorPageFactories& f) {
  TVxMonitorWizardData& d = data_;
  TVxWizardStep step;
  // The kind doubles as a flag: 0 for a monitor leaves the step in, 1 for a projector skips it.
  Step(&step, f.modeSelect, kVxMonitorModeStep, false, 90485)
      .AddSkipCondition(&d.kind)
      .AddSkipCondition(&d.noMonitorCalibration);
  AddStep(step);
  Step(&step, f.calibSettings, kVxMonitorSettingsStep, false, 90488).AddRequirement(&d.advancedMode);
  AddStep(step);
  Step(&step, f.ambientDevice, kVxMonitorAmbientDeviceStep, true, 90487)
      .AddRequirement(&d.doAmbientLightCheck)
      .AddRequirement(&d.advancedMode)
      .AddRequirement(&d.deviceHasAmbientMode)
      .AddSkipCondition(&d.kind);
  AddStep(step);
  const struct { TVxWizardPageFactory factory; int32_t number, title; } ambient[] = {
      {f.ambientLight, kVxMonitorAmbientStep, 90495}, {f.removeAmbientHead, kVxMonitorRemoveAmbientHeadStep, 90497}};
  // Measuring ambient light and removing the ambient head belong together, so the loop gives both
  // steps the same conditions; a change to one alone would ask for a head that was never used, or
  // leave it on.
  for (const auto& a : ambient) {
    Step(&step, a.factory, a.number, false, a.title)
        .AddRequirement(&d.doAmbientLightCheck)
        .AddRequirement(&d.deviceHasAmbientMode)
        .AddRequirement(&d.advancedMode)
        .AddSkipCondition(&d.kind);
    AddStep(step);
  }
}

void TVxMonitorWizard::AddAdjustmentSteps(const TVxMonitorPageFactories& f) {
  TVxMonitorWizardData& d = data_;
  TVxWizardStep step;
  Step(&step, f.contrast, kVxMonitorContrastStep, false, 90490)
      .AddRequirement(&d.advancedMode)
      .AddSkipCondition(&d.usePrecalibration)
      .AddSkipCondition(&d.noMonitorCalibration)
      .AddSkipCondition(&d.isLaptopDisplay)
      .AddSkipCondition(&d.kind);
  AddStep(step);
  // Like the contrast step, but left out for an LCD as well, which has its own luminance step
  // below.
  Step(&step, f.brightness, kVxMonitorBrightnessStep, false, 90491)
      .AddRequirement(&d.advancedMode)
      .AddSkipCondition(&d.usePrecalibration)
      .AddSkipCondition(&d.noMonitorCalibration)
      .AddSkipCondition(&d.kind)
      .AddSkipCondition(&d.isLaptopDisplay)
      .AddSkipCondition(&d.isLCDDisplay);
  AddStep(step);
  // With the native white there is no white to adjust the channels to, so nativeWhiteSelected must
  // follow the white-point choice.
  Step(&step, f.rgb, kVxMonitorRGBStep, false, 90492)
      .AddRequirement(&d.advancedMode)
      .AddSkipCondition(&d.usePrecalibration)
      .AddSkipCondition(&d.nativeWhiteSelected)
      .AddSkipCondition(&d.noMonitorCalibration)
      .AddSkipCondition(&d.isLaptopDisplay)
      .AddSkipCondition(&d.kind);
  AddStep(step);
  // Needs a luminance target to adjust to. A laptop display is not excluded here, unlike in the
  // three steps above.
  Step(&step, f.lcdLuminance, kVxMonitorLCDLuminanceStep, false, 90496)
      .AddRequirement(&d.advancedMode)
      .AddRequirement(&d.isLCDDisplay)
      .AddRequirement(&d.useTargetLuminance)
      .AddSkipCondition(&d.usePrecalibration)
      .AddSkipCondition(&d.kind);
  AddStep(step);
}

TVxProjectorWizard::TVxProjectorWizard(TQsaObject* owner, const int32_t* advanced,
                                       const TVxMonitorPageFactories& factories, const VxInstrumentFacts& instrument)
    : TVxMonitorWizard(owner, advanced, &kProjector, factories, instrument) {}
