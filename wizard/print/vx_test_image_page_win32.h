#pragma once
// The test-image page of the camera and editor wizards, in three roles: the
// camera's chart photograph (taken and passed on at once), the camera's
// test image shown through the profile just made, and the editor's test
// image brought into the edited profile's colour space through its own
// profile and shown through the edited profile, where a saved set of
// adjustments can be loaded too.  Test images turn by quarter turns.
// Tests call the operations behind the file dialogs (LoadChart, LoadImage,
// LoadVariationSet) with a path.
#include <cstdint>
#include <string>

#include "cmm/transform/color_transform.h"
#include "framework/dialogs/picture_control_win32.h"
#include "imaging/formats/pixmap.h"
#include "wizard/core/vx_jpeg_button_win32.h"
#include "wizard/core/vx_static_text_win32.h"
#include "wizard/core/vx_wizard_step.h"
#include "wizard/print/vx_dc_wizard_page_win32.h"
#include "wizard/print/vx_test_image.h"

class TVxDCWizardData;
class TVxEditorWizardData;

constexpr int16_t kVxEditorTestImageTemplate = 983;

class TVxDCLoadTestImagePage : public TVxDCWizardPage {
 public:
  // The camera uses (1, 0) for the chart photograph and (0, 0) for the test
  // image, the editor (0, 1).
  TVxDCLoadTestImagePage(TVxProfilingData* data, TQsaObject* owner, bool chartRole, bool editorRole);
  ~TVxDCLoadTestImagePage() override;

  QsaStatus InitPage() override;
  QsaStatus OnItemClicked(int16_t item) override;
  // The camera's roles give up the picture pages' saved profiles first.
  void OnBack() override;
  int CanGoNext() override { return imageShown_; }

  // Chart role: a readable RGB picture becomes the chart photograph and the
  // page goes on; otherwise a message naming the file (cut off, unreadable,
  // not RGB) is shown and it stays.
  QsaStatus LoadChart(const char* path);
  // The picture (null: the stored test image again) read at most 800 x 600
  // at 8 bits and kept as the test image: the camera's an RGB picture
  // (string 700114), the editor's converted into the profile's space
  // through its own embedded profile (without one, a message naming the
  // file says what to load instead; string 90817 for other failures); a
  // file that cannot be read or is cut off gets a message naming it.
  QsaStatus LoadImage(const char* path);
  // The test image turned by a quarter, then shown.
  QsaStatus Rotate(bool clockwise);
  // Editor: the seven adjustments of a saved set; the text names the file.
  QsaStatus LoadVariationSet(const char* path);

  int16_t LoadItem() const { return loadItem_; }
  int16_t VariationSetItem() const { return variationSetItem_; }
  int16_t RotateItem(bool clockwise) const { return clockwise ? rotateRightItem_ : rotateLeftItem_; }
  const TVxJpegTextButton& RotateButton(bool clockwise) const { return clockwise ? rotateRight_ : rotateLeft_; }
  const TVxStaticTextControl& VariationText() const { return variationText_; }
  // The preview's size in design units (0 while nothing is shown).
  const VxPreviewSize& Shown() const { return shown_; }
  const std::string& BackgroundName() const { return background_; }

 private:
  struct Layout;
  // A profile freed with its holder.
  struct ProfileHolder {
    QsaProfileRec* profile = nullptr;
    ProfileHolder() = default;
    ProfileHolder(const ProfileHolder&) = delete;
    ProfileHolder& operator=(const ProfileHolder&) = delete;
    ~ProfileHolder();
    void Close();
  };
  // The camera's roles give up the picture pages' saved profiles: the
  // image they were made for changes.
  void ReleasePictureProfiles();
  QsaStatus Choose();
  QsaStatus ChooseVariationSet();
  // On failure refusal says why, naming the picture (or the edited profile).
  QsaStatus LoadEditorImage(const char* path, QsaPixmap* image, QsaPixmap** converted, std::string* refusal);
  QsaStatus ShowStoredEditorImage();
  QsaStatus ShowImage();
  void ShowChosenChart();
  QsaStatus ShowPreview(QsaPixmap* image, QsaProfileRec* imageProfile, bool forScreen);
  // Editor: the edited profile, opened once for the page's life; the status
  // of that opening.
  QsaStatus OpenEditedProfile();
  // The screen's profile, opened again only when the screen's profile file
  // changes; none when the screen has no profile, or one that does not
  // read (told once, by its name: the previews go on in plain RGB).
  void OpenScreenProfile();
  void Store(QsaPixmap* image);
  void Fail(int32_t text);
  void Fail(const std::string& text);
  void SetBackground(const char* name);
  QsaPixmap*& TestImage() const { return *Value<QsaPixmap*>("TestImage"); }

  VxTestImageRole role_;
  TVxDCWizardData* camera_;
  TVxEditorWizardData* editor_;
  TDisplayDataPictureCntrl preview_;
  TVxJpegTextButton3 load_, variationSet_;
  TVxJpegTextButton rotateLeft_, rotateRight_;
  TVxStaticTextControl variationText_, information_;
  QsaTransform* pageTransform_ = nullptr;  // editor: the profile's space to Lab
  ProfileHolder edited_, screen_;
  QsaStatus editedStatus_ = kQsaOk;
  std::string screenPath_;  // the file screen_ was opened (or refused) from
  int16_t previewItem_ = 0, loadItem_ = 0, variationSetItem_ = 0, rotateLeftItem_ = 0, rotateRightItem_ = 0;
  int32_t imageShown_ = 0;
  VxPreviewSize shown_{};
  std::string background_;
};

TVxPageStep* VxMakeChartImagePage(TVxProfilingData* data, TQsaObject* owner);
TVxPageStep* VxMakeTestImagePage(TVxProfilingData* data, TQsaObject* owner);
TVxPageStep* VxMakeEditorTestImagePage(TVxProfilingData* data, TQsaObject* owner);
