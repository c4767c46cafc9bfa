#pragma once
// Step 6 of the profile editor: the four adjustment groups chosen by
// pictures.  The page keeps one position per group, shows the previews of
// the edited profile around the current group's position and, when the
// user goes on, builds the edited profile.
#include <cstdint>

#include "wizard/core/vx_options_by_pictures_page_win32.h"
#include "wizard/print/vx_editor_adjustments.h"
#include "wizard/print/vx_editor_wizard_data.h"

class TVxEditorSetOptionsByPicturesPage : public TVxSetOptionsByPicturesPage {
 public:
  TVxEditorSetOptionsByPicturesPage(TQsaObject* owner, TVxEditorWizardData* data);
  // Writes the positions back to "Variations".
  ~TVxEditorSetOptionsByPicturesPage() override;

  QsaStatus InitPage() override;
  QsaStatus OnItemClicked(int16_t item) override;
  void OnNext() override;
  // The positions as adjustments that no saved profile holds (kVxUnsavedEdits).
  int32_t UnsavedWork() const override;
  // The preview source: the test image in the profile's space.
  QsaStatus PrepareImage() override;
  // Preview, to-Lab and from-Lab transforms of the edited profile and the
  // display transforms.
  QsaStatus CreateDisplayTransforms() override;
  // Keeps the current group's position and refreshes the value texts.
  void UpdateAxisTexts() override;
  // flag 1: the quick filters; 0: the exactly edited profile.
  QsaPixmap* ComputePreview(QsaPixmap* pixmap, int16_t x, int16_t y, int flag) override;

  int32_t Group() const { return group_; }
  const VxEditorPositions& Positions() const { return positions_; }
  const char* ValueText(int value) const;
  const QsaTextStyle& ValueStyle(int value) const { return values_[value].GetStyle(); }
  const QsaRect& ValueRect(int value) const { return values_[value].Rect(); }
  int16_t GroupButtonItem(int32_t group) const { return groupItems_[group]; }
  // "EditorOriginalMode" of "Config": every preview edits a profile copy.
  bool OriginalMode() const { return originalMode_; }

 private:
  void CreateTexts();
  void CreateGroupButtons();
  void SelectGroup(int32_t group);
  void StyleGroupButtons();
  void ReplaceReferenceImage();
  QsaStatus MakeProfileTransforms(QsaProfileRec* edited, QsaProfileRec* screen);
  VxEditInputs EditInputs() const;
  QsaPixmap* ExactPreview(QsaPixmap* pixmap);

  TVxEditorWizardData* data_;
  VxEditorPositions positions_;
  int32_t group_ = 0;
  VxGreyBase greyBase_;
  bool originalMode_ = false;
  QsaTransform* toLab_ = nullptr;
  QsaTransform* fromLab_ = nullptr;
  QsaTransform* preview_ = nullptr;
  TVxStaticTextControl labels_[kVxVariationCount], values_[kVxVariationCount];
  int16_t labelItems_[kVxVariationCount] = {}, valueItems_[kVxVariationCount] = {};
  TVxJpegTextButton groupButtons_[kVxGroupCount];
  int16_t groupItems_[kVxGroupCount] = {};
};
