#pragma once
// The editor's last page: the chosen adjustments, the new profile's name,
// and saving over the loaded file, under a new name, or only the set of
// adjustments; once saved, the page says where the profile went.
#include <string>

#include "wizard/core/vx_jpeg_button_win32.h"
#include "wizard/core/vx_static_text_win32.h"
#include "wizard/core/vx_wizard_page_win32.h"

class TVxEditorWizardData;

constexpr int16_t kVxEditorDoneTemplate = 982;

class TVxEditorProfilingDonePage : public TVxWizardPage {
 public:
  enum : int16_t {
    kNameItem = 1,
    kNameLabel = 2,
    kSummaryTitle = 3,
    kFirstValueItem = 4,  // seven label and value pairs
    kSaveOverItem = 18,
    kSaveAsItem = 19,
    kSaveAdjustmentsItem = 20,
    kSavedPlaceItem = 21,  // where the profile went
  };
  TVxEditorProfilingDonePage(TQsaObject* owner, TVxEditorWizardData* data);

  QsaStatus InitPage() override;
  QsaStatus OnItemClicked(int16_t item) override;
  int CanGoBack() override { return 1; }

  // The name field's first forbidden character removed, with a beep.
  void CheckNameField();
  // Saves to the destination (the move of the temporary file onto it)
  // under the name as its description; once saved, the name field holds
  // that name and the page says where the profile went.  A failed save is
  // told in an error box, and the page no longer says where an earlier
  // save went.
  QsaStatus SaveTo(const char* destination, const std::string& name);
  // The proposed name in a destination dialog; its status when not chosen.
  QsaStatus ChooseSaveLocation(std::string* destination);
  // The set of adjustments into a file the user chooses; it holds the
  // edits as a saved profile does.
  QsaStatus SaveVariationSet();
  std::string NameText();
  const std::string& SavedPlaceText() const { return savedPlace_.GetText(); }
  const TVxStaticTextControl& SavedPlace() const { return savedPlace_; }

 private:
  void LayoutValues();
  QsaStatus SaveOver();

  TVxEditorWizardData* data_;
  TVxStaticTextControl texts_[16];
  TVxStaticTextControl savedPlace_;
  TVxJpegTextButton3 saveOver_, saveAs_, saveAdjustments_;
};
