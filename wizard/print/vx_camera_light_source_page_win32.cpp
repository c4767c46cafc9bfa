#include "wizard/print/vx_camera_light_source_page_win32.h"

#include <new>
#include <string>

#include "colorlib/spaces/spectral.h"
#include "framework/core/object_list.h"
#include "framework/core/property_tree.h"
#include "framework/core/string_tables.h"
#include "wizard/core/vx_multi_screen_handler.h"
#include "wizard/core/vx_wizard.h"
#include "wizard/monitor/vx_monitor_wizard_data.h"
#include "wizard/print/vx_camera_light.h"
#include "wizard/print/vx_dc_wizard_data.h"
#include "wizard/print/vx_printer_charts.h"

namespace {

enum : int32_t { kTextSelect = 91090, kTextMeasure = 91092 };
constexpr char kSelectedLight[] = "DCSelectedIllumination";
constexpr size_t kNameSize = 513;

std::string LightSourcesFolder() { return VxProgramFile(VxProgramFolder(), kVxLightSourcesFolder); }

}  // namespace

TLVxIlluChooser::TLVxIlluChooser() : TIlluminationChooser(false) { AddFolder(LightSourcesFolder().c_str()); }

TVxDCSelectLightSourcePage::TVxDCSelectLightSourcePage(TVxProfilingData* data, TQsaObject* owner)
    : TVxDCWizardPage(data, owner, kVxDCLightSourceTemplate) {}

QsaStatus TVxDCSelectLightSourcePage::InitPage() {
  const QsaStatus status = TVxDCWizardPage::InitPage();
  if (status) return status;
  selectItem_ = AddRadioButton(select_, {504, 50, 18, 200}, QsaGetString(kTextSelect));
  // Wide enough for the longest built-in light's name, the value beside it.
  AddItem(&chooserItem_, 268, 503, 250, 30);
  chooser_.Attach(this, chooserItem_);
  AddControl(value_, {508, 526, 20, 80}, "", 9);
  measureItem_ = AddRadioButton(measure_, {532, 50, 18, 200}, QsaGetString(kTextMeasure));
  const int32_t* ambient = Value<int32_t>("DeviceSupportsAmbientLight");
  const int32_t* measuring = Value<int32_t>("MeasureIllumination");
  const bool canMeasure = ambient && *ambient == 1;
  measure_.SetEnabled(canMeasure);
  SelectRemembered();
  OnItemClicked(canMeasure && measuring && *measuring == 1 ? measureItem_ : selectItem_);
  return kQsaOk;
}

// The light named last time, when the list still holds it; else nothing
// is selected until the user picks one.
void TVxDCSelectLightSourcePage::SelectRemembered() {
  chooser_.Select(0);
  const char* name = QsaGetStringProperty(VxGetPreferences(), kSelectedLight, "");
  if (name && *name) chooser_.SelectByName(name);
}

// The picked light, read from the list once for the page: its spectrum and
// name kept for Next, its colour temperature shown; Next only for a light
// whose colour can be computed.
void TVxDCSelectLightSourcePage::ReadChosenLight() {
  double xyz[3] = {};
  char name[kNameSize] = {};
  const bool read = chooser_.GetSelectedSpectrumAndName(chosenSpectrum_, name, sizeof name) == kQsaOk &&
                    QsaSpectrumToXYZScaled(chosenSpectrum_, nullptr, xyz) == kQsaOk && xyz[1] > 0;
  chosenName_ = read ? name : "";
  const std::string text =
      read ? std::string(QsaGetString(kVxTextColourTemperature)) + " " + std::to_string(VxColorTemperatureOfXYZ(xyz)) : "";
  value_.SetText(text.c_str(), 1);
  choiceValid_ = read ? 1 : 0;
}

// Select or measure: the other radio unchecked, the flag of the light
// measurement steps, the chooser usable only for select.
void TVxDCSelectLightSourcePage::ChooseRadio(bool measure) {
  select_.SetChecked(!measure);
  measure_.SetChecked(measure);
  if (int32_t* measuring = Value<int32_t>("MeasureIllumination")) *measuring = measure ? 1 : 0;
  if (measure)
    choiceValid_ = 1;
  else
    ReadChosenLight();
  background_ = measure ? "DCSelectLightSourcePageMeas" : "DCSelectLightSourcePage";
  SetBackgroundImage(background_.c_str());
}

QsaStatus TVxDCSelectLightSourcePage::OnItemClicked(int16_t item) {
  if (item == measureItem_ && !measure_.IsEnabled()) return kQsaOk;
  if (item == selectItem_ || item == measureItem_) {
    ChooseRadio(item == measureItem_);
  } else if (item == chooserItem_) {
    ReadChosenLight();
  } else {
    return TVxDCWizardPage::OnItemClicked(item);
  }
  EnableItem(chooserItem_, IsSelectChecked());
  value_.SetEnabled(IsSelectChecked());
  if (GetOwnerWindow()) QsaSendCommand(GetOwnerWindow(), kVxCmdRepublishSteps, 0);
  UpdateNavigation();
  return kQsaOk;
}

void TVxDCSelectLightSourcePage::OnNext() {
  auto* data = dynamic_cast<TVxDCWizardData*>(GetData());
  if (IsSelectChecked() && data && choiceValid_) {
    data->Options().SetIllumination(chosenSpectrum_, chosenName_.c_str());
    QsaSetStringProperty(VxGetPreferences(), kSelectedLight, chosenName_.c_str());
  }
  TVxDCWizardPage::OnNext();
}

TVxPageStep* VxMakeLightSourcePage(TVxProfilingData* data, TQsaObject* owner) {
  return new (std::nothrow) TVxDCSelectLightSourcePage(data, owner);
}
