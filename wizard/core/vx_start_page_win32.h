#pragma once
// The start page that the main wizard window shows while no wizard runs:
// the six wizard buttons, the mode options, the scanning-table switch and
// the chooser of the connected instruments.  It keeps the list of the
// connected instruments and makes the one that suits the chosen wizard the
// current measuring device.  The choice itself belongs to the main window.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/dialogs/controls_win32.h"
#include "wizard/core/vx_instrument_list.h"
#include "wizard/core/vx_jpeg_button_win32.h"
#include "wizard/core/vx_static_text_win32.h"
#include "wizard/core/vx_wizard_page_win32.h"
#include "wizard/core/vx_wizard_selection.h"

constexpr int16_t kVxStartPageTemplate = 910;

// Texts of the start page.
enum : int32_t {
  kVxTextNoInstrument = 90012,
  kVxTextLightColorimeterOnly = 90400,
  kVxTextChooseWizard = 90402,
  kVxTextMeasureWithTable = 90403,
  kVxTextMeasureReferenceWithTable = 95003,  // the scanner's: its reference chart is what the table measures
  kVxTextInstrument = 90404,
  kVxTextConnectTable = 90405,
  kVxTextConnectHandHeld = 90406,
  kVxTextInstrumentGone = 90407,
  kVxTextSerialNumber = 90408,
  kVxTextStartInfo = 90418,
  kVxTextEasyMode = 90421,
  kVxTextAdvancedMode = 90422,
  kVxTextDisplayColorimeter = 90610,
  kVxTextHandHeldSpectro = 90612,
  kVxTextTableSpectro = 90613,
  kVxTextCheckForUpdates = 90614,
  kVxTextTransparentCharts = 90759,
  kVxTextReflectiveCharts = 90760,
};

// The framework combo box with a key (serial number) for every entry.
class TVxInstrumentChooser : public TChooser {
 public:
  void AddItem(int32_t key, const char* text);
  QsaStatus Clear() override;
  // 0 out of range.
  int32_t KeyAt(int32_t index) const;
  bool HasKey(int32_t key) const;
  // The entry's index, -1 when no entry has the key.
  int32_t SelectByKey(int32_t key);
  // The selected entry's key, -1 without a selection.
  int32_t SelectedKey() const;

 private:
  std::vector<int32_t> keys_;
  std::vector<std::string> texts_;
};

class TVxStartPage : public TVxWizardPage {
 public:
  enum : int32_t { kMonitor, kProjector, kScanner, kPrinter, kCamera, kEditor, kWizardButtons };

  TVxStartPage(TVxWizardSelection* selection, TQsaObject* owner);

  QsaStatus OnInitDialog() override;
  QsaStatus HandleCommand(TQsaEvent* event, int32_t command) override;
  int CanGoNext() override { return canStart_; }
  int CanGoBack() override { return 0; }
  void OnNext() override;
  QsaStatus OnItemClicked(int16_t item) override;
  QsaStatus OnItemDoubleClicked(int16_t item) override;

  // 20002 when the page cannot start a wizard.
  QsaStatus Next();
  int32_t GetTableInstrumentSerial() const;
  QsaStatus SelectInstrumentBySerial(int32_t serial);
  QsaStatus SelectInstrumentOfClass(int32_t instrumentClass, int32_t* serial);
  void FillChooser(int32_t instrumentClass, int32_t key);

  const std::vector<TVxInstrument>& GetInstruments() const { return instruments_; }
  int32_t IsDeviceFound() const { return deviceFound_; }
  int32_t IsTablePresent() const { return tablePresent_; }
  const TVxStaticTextControl& GetInfoText() const { return infoText_; }
  const TVxJpegTextButton& GetWizardButton(int32_t which) const { return wizardButtons_[which]; }
  const TVxToggleButton& GetTableToggle() const { return tableToggle_; }
  const TVxRadioButton3& GetOption(int32_t which) const { return which == 0 ? option1_ : option2_; }
  const TVxInstrumentChooser& GetChooser() const { return chooser_; }
  int16_t GetItem(int32_t index) const { return items_[index]; }
  const std::string& GetWizardPicture() const { return wizardPicture_; }

 private:
  void CreateControls();
  void Refresh();
  void Reenumerate();
  void AdjustDefaultSelection();
  void UpdateWizardButtons();
  void ApplyConfig();
  void UpdateSelection();
  void ShowWizard(const char* picture, int32_t info);
  void ShowOptions(int shown, int32_t first, int32_t second);
  int32_t WantedInstrument(int32_t type) const;
  int32_t PickedClass(int32_t type, int32_t otherwise) const;
  void UpdateInstrumentChoice();
  void UpdateSpectroChoice(int32_t wanted);
  void UpdateDisplayWizardChoice(int32_t wanted);
  void UpdateEditorChoice();
  void ShowChooser(int shown);
  void SelectAndList(int32_t instrumentClass);
  // Asks until an instrument of the class is connected; false on Cancel,
  // answered: OK was pressed at least once.
  bool AskForInstrument(int32_t text, int32_t instrumentClass, bool* answered);
  void AskForHandHeld();
  void OnTableToggle();
  void OnChooser();
  void OfferUpdate();
  // The option's flag: the scanner's chart kind, else the advanced mode.
  bool& ModeFlag();

  TVxWizardSelection* selection_;
  int16_t items_[15]{};
  TVxJpegTextButton wizardButtons_[kWizardButtons];
  TVxJpegControl separator_;
  TVxStaticTextControl infoText_;
  TVxRadioButton3 option1_, option2_;
  TVxToggleButton tableToggle_;
  TVxStaticTextControl instrumentLabel_;
  TVxInstrumentChooser chooser_;
  TVxJpegTextButton updateButton_;
  TVxStaticTextControl updateText_;
  int32_t canStart_ = 0;
  std::vector<TVxInstrument> instruments_;
  TVxInstrumentSummary summary_;
  int32_t tablePresent_ = 0;
  int32_t deviceFound_ = 0;
  int32_t chooserShown_ = 0;
  std::string wizardPicture_;
};

// Plugs the start page into the main wizard window.
void VxRegisterStartPage();
