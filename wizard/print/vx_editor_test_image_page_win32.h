#pragma once
// The editor's test-image step: the picture that the adjustment step works
// on, read from a file, brought into the edited profile's colour space
// through its own profile, shown through the edited profile, and turned by
// quarter turns; a saved set of adjustments can be loaded here too.
#include <string>

#include "cmm/transform/color_transform.h"
#include "framework/dialogs/picture_control_win32.h"
#include "imaging/formats/pixmap.h"
#include "wizard/core/vx_jpeg_button_win32.h"
#include "wizard/core/vx_static_text_win32.h"
#include "wizard/core/vx_wizard_page_win32.h"

class TVxEditorWizardData;

constexpr int16_t kVxEditorTestImageTemplate = 983;

class TVxEditorLoadTestImagePage : public TVxWizardPage {
 public:
  enum : int16_t {
    kPreviewItem = 1,
    kLoadItem = 2,
    kVariationSetItem = 3,
    kRotateLeftItem = 4,
    kRotateRightItem = 5,
    kVariationText = 6,
    kInformationText = 7,
  };
  TVxEditorLoadTestImagePage(TQsaObject* owner, TVxEditorWizardData* data);
  ~TVxEditorLoadTestImagePage() override;

  QsaStatus InitPage() override;
  QsaStatus OnItemClicked(int16_t item) override;
  int CanGoNext() override { return imageShown_; }

  // Reads the picture (at most 800 x 600, 8 bits) and keeps it in the
  // profile's space; a failure is shown with string 90809 or 90817.
  QsaStatus LoadImage(const char* path);
  // The stored test image again; dropped when it no longer fits the
  // direction.
  QsaStatus ShowStoredImage();
  QsaStatus Rotate(bool clockwise);
  // The seven adjustments of a saved set; the text names the file.
  QsaStatus LoadVariationSet(const char* path);
  // The preview's size in design units (0 while nothing is shown).
  int32_t PreviewWidth() const { return previewWidth_; }
  int32_t PreviewHeight() const { return previewHeight_; }

 private:
  QsaStatus ShowImage();
  void Store(QsaPixmap* image);
  void Fail(int32_t message);

  TVxEditorWizardData* data_;
  TDisplayDataPictureCntrl preview_;
  TVxJpegTextButton3 load_, variationSet_;
  TVxJpegTextButton rotateLeft_, rotateRight_;
  TVxStaticTextControl variationText_, information_;
  QsaTransform* pageTransform_ = nullptr;
  int32_t imageShown_ = 0;
  int32_t previewWidth_ = 0, previewHeight_ = 0;
};
