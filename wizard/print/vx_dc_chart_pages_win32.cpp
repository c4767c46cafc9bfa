#include "wizard/print/vx_dc_chart_pages_win32.h"

#include <algorithm>
#include <initializer_list>
#include <new>
#include <string>

#include "colorlib/spaces/color_space_codes.h"
#include "engine/api/tsmcore.h"
#include "framework/core/messages.h"
#include "framework/core/object_list.h"
#include "framework/core/string_tables.h"
#include "framework/platform/cursors.h"
#include "framework/platform/file_selection.h"
#include "framework/platform/paths.h"
#include "imaging/formats/image_files.h"
#include "wizard/core/vx_multi_screen_handler.h"
#include "wizard/core/vx_wizard.h"
#include "wizard/print/vx_dc_wizard_data.h"
#include "wizard/print/vx_test_image_preview_win32.h"

namespace {

constexpr int32_t kImageFiles = 6;
enum : int32_t { kTextLoad = 90805, kTextChooseImage = 91060, kTextNoProfileForImage = 700114,
                 kTextGoOnDespiteChecks = 91070 };
constexpr int32_t kMaxWidth = 800, kMaxHeight = 600;
constexpr const char* kPlaceholder = "UnknownTestChart";
constexpr QsaRGB kWhite{255, 255, 255};

TVxDCWizardData* CameraData(TVxProfilingData* data) { return dynamic_cast<TVxDCWizardData*>(data); }

// The saved profiles of the three picture pages are given up: the test
// image or the chart they were made for changes.
void ReleasePictureProfiles(TVxDCWizardData* camera) {
  if (!camera) return;
  for (int slot = 0; slot < kVxSavedHandles; ++slot) camera->ProfilerHandler().Release(slot);
}

// The file chosen in an open-file dialog; false when none was.
bool ChooseFile(HWND owner, const char* title, const char* key, char* path) {
  TSelectDstSrcFileDialog dialog;
  dialog.Init("", title, kImageFiles, owner, "", key, VxGetPreferences());
  if (dialog.SelectSource(owner) != kQsaOk) return false;
  dialog.GetFile(path);
  return path[0] != 0;
}

}  // namespace

// ---- Chart photograph and test image ----

TVxDCLoadTestImagePage::TVxDCLoadTestImagePage(TVxProfilingData* data, TQsaObject* owner, bool chartRole)
    : TVxDCWizardPage(data, owner),
      camera_(CameraData(data)),
      role_(chartRole ? VxTestImageRole::kChart : VxTestImageRole::kCameraImage) {
  if (camera_) camera_->Int("ShowOptionPages") = 1;
}

QsaStatus TVxDCLoadTestImagePage::InitPage() {
  const QsaStatus status = TVxDCWizardPage::InitPage();
  if (status) return status;
  AddItem(&previewItem_, kVxPreviewBoxLeft, kVxPreviewBoxTop, kVxPreviewBoxWidth, kVxPreviewBoxHeight);
  preview_.Attach(this, previewItem_);
  ::ShowWindow(GetDlgItem(GetHWND(), previewItem_), SW_HIDE);  // the control draws into the page
  loadItem_ = AddPushButton(load_, {510, 444, 44, 155}, QsaGetString(kTextLoad));
  rotateLeftItem_ = AddPictureButton(rotateLeft_, {512, 250, 37, 38}, "DCLoadImageRotateCCW", "", 0);
  rotateRightItem_ = AddPictureButton(rotateRight_, {512, 290, 37, 38}, "DCLoadImageRotateCW", "", 0);
  const bool chart = role_ == VxTestImageRole::kChart;
  SetBackground(chart ? "DCLoadTestChartPage" : "DCLoadTestImagePage");
  for (TVxJpegTextButton* button : {&rotateLeft_, &rotateRight_}) {
    button->SetEnabled(0);
    if (chart) button->SetVisible(0);
  }
  if (!chart) LoadImage(nullptr);
  UpdateNavigation();
  return kQsaOk;
}

void TVxDCLoadTestImagePage::SetBackground(const char* name) {
  background_ = name;
  SetBackgroundImage(name);
}

void TVxDCLoadTestImagePage::Fail(int32_t text) {
  QsaMessageBox(QsaGetString(text), kQsaBoxError, nullptr, GetHWND(), 1);
}

QsaStatus TVxDCLoadTestImagePage::OnItemClicked(int16_t item) {
  if (item == loadItem_) return Choose();
  if (item == rotateLeftItem_ || item == rotateRightItem_) return Rotate(item == rotateRightItem_);
  return TVxDCWizardPage::OnItemClicked(item);
}

void TVxDCLoadTestImagePage::OnBack() {
  ReleasePictureProfiles(camera_);
  TVxDCWizardPage::OnBack();
}

QsaStatus TVxDCLoadTestImagePage::Choose() {
  char path[kQsaPathSize] = {};
  if (role_ == VxTestImageRole::kChart) {
    if (!ChooseFile(GetHWND(), "", "TVxDCLoadTestImagePage_TestChart", path)) return kQsaOk;
    return LoadChart(path);
  }
  ReleasePictureProfiles(camera_);
  if (!ChooseFile(GetHWND(), QsaGetString(kTextChooseImage), "TVxDCLoadTestImagePage_Image", path)) return kQsaOk;
  return LoadImage(path);
}

QsaStatus TVxDCLoadTestImagePage::LoadChart(const char* path) {
  if (!camera_) return kQsaBadArgument;
  QsaSetWaitCursor();
  const int32_t refusal = VxCheckScannedImage(path);
  if (refusal) {
    Fail(refusal);
    return refusal == kVxTextNotRgbPicture ? kQsaNoConversion : kQsaOpenFailed;
  }
  camera_->scannedImagePath = path;
  OnNext();
  return kQsaOk;
}

QsaStatus TVxDCLoadTestImagePage::LoadImage(const char* path) {
  if (!camera_) return kQsaBadArgument;
  QsaPixmap* image = camera_->TestImage();
  if (!path && !image) return kQsaOk;
  QsaSetWaitCursor();
  if (path) {
    image = nullptr;
    if (QsaReadPixmapFileScaled(path, &image, kMaxWidth, kMaxHeight, nullptr, nullptr) || !image) {
      Fail(kVxTextUnreadablePicture);
      return kQsaOpenFailed;
    }
    QsaReducePixmapTo8Bit(image);
  }
  const int32_t refusal = VxTestImageSpaceMessage(role_, image->colorSpace, 0);
  if (refusal) {
    if (image != camera_->TestImage()) QsaDisposePixmap(image);
    Fail(refusal);
    return kQsaNoConversion;
  }
  SetBackground("DCLoadTestImageLoadedPage");
  if (image != camera_->TestImage()) {
    QsaDisposePixmap(camera_->TestImage());
    camera_->TestImage() = image;
  }
  return ShowImage();
}

QsaStatus TVxDCLoadTestImagePage::ShowImage() {
  QsaProfileRec* profile = nullptr;
  if (!camera_->engineHandle) {
    Fail(kTextNoProfileForImage);
    return kQsaNoConversion;
  }
  QsaStatus status = TSMGetProfileRef(camera_->engineHandle, &profile);
  if (status == kQsaOk)
    status = VxShowPreview(*this, preview_, previewItem_, camera_->TestImage(), nullptr, profile, &shown_);
  if (status) return status;
  imageShown_ = 1;
  for (TVxJpegTextButton* button : {&rotateLeft_, &rotateRight_}) button->SetEnabled(1);
  UpdateNavigation();
  return kQsaOk;
}

QsaStatus TVxDCLoadTestImagePage::Rotate(bool clockwise) {
  if (!camera_ || !camera_->TestImage()) return kQsaOk;
  QsaSetWaitCursor();
  QsaPixmap* turned = VxRotatePixmap(camera_->TestImage(), clockwise);
  if (!turned) return kQsaOutOfMemory;
  QsaDisposePixmap(camera_->TestImage());
  camera_->TestImage() = turned;
  return ShowImage();
}

// ---- Cropping ----

TVxDCCroppingPage::TVxDCCroppingPage(TVxProfilingData* data, TQsaObject* owner, QsaPropertyTree* preferences)
    : TVxScannerCroppingPage(owner, data, VxCurrentScannerFolders(), preferences) {}

void TVxDCCroppingPage::AfterCrop() {
  TVxDCWizardData* camera = CameraData(data_);
  if (!camera) return;
  camera->RunChartChecks(Preferences());
  if (GetOwnerWindow()) QsaSendCommand(GetOwnerWindow(), kVxCmdRepublishSteps, 0);
}

// ---- Comparison ----

TVxDCCompareAnalyzeChartPage::TVxDCCompareAnalyzeChartPage(TVxProfilingData* data, TQsaObject* owner)
    : TVxDCWizardPage(data, owner), camera_(CameraData(data)) {}

bool TVxDCCompareAnalyzeChartPage::Advanced() const { return camera_ && camera_->Int("AdvancedMode") == 1; }

QsaStatus TVxDCCompareAnalyzeChartPage::InitPage() {
  const QsaStatus status = TVxDCWizardPage::InitPage();
  if (status) return status;
  int16_t item = 0;
  AddItem(&item, 32, 135, 265, 192);
  reference_.Create(this, item, camera_ ? camera_->referenceData : nullptr, kPlaceholder);
  AddItem(&item, 357, 135, 265, 192);
  sample_.Create(this, item, camera_ ? camera_->sampleData : nullptr, kPlaceholder);
  AddControl(counter_, {482, 289, 13, 71}, "Error 1/4", 36);
  previousItem_ = AddPictureButton(previous_, {482, 264, 13, 26}, "ButtonDCCompareLeft", "", 0);
  nextItem_ = AddPictureButton(next_, {482, 360, 13, 26}, "ButtonDCCompareRight", "", 0);
  AddControl(message_, {500, 49, 110, 500}, "", 201);
  counter_.SetTextColor(kWhite);
  message_.SetTextColor(kWhite);
  background_ = Advanced() ? "DCCompareAnalyzeChartPage" : "DCCompareChartPage";
  SetBackgroundImage(background_.c_str());
  if (!Advanced())
    for (TVxControl* control : std::initializer_list<TVxControl*>{&counter_, &previous_, &next_, &message_})
      control->SetVisible(0);
  Refresh();
  UpdateNavigation();
  return kQsaOk;
}

void TVxDCCompareAnalyzeChartPage::Refresh() {
  const int32_t n = camera_ ? camera_->Report().count : 0;
  if (n <= 0) {
    previous_.SetEnabled(0);
    next_.SetEnabled(0);
    counter_.SetText("", 1);
    message_.SetText("", 1);
    return;
  }
  shown_ = std::min(std::max(shown_, 0), n - 1);
  previous_.SetEnabled(shown_ != 0);
  next_.SetEnabled(shown_ + 1 != n);
  const DCCheckReport::Entry& entry = camera_->Report().entries[shown_];
  message_.SetText((std::string(entry.title) + "\n" + entry.text).c_str(), 1);
  counter_.SetText((std::to_string(shown_ + 1) + "/" + std::to_string(n)).c_str(), 1);
}

QsaStatus TVxDCCompareAnalyzeChartPage::OnItemClicked(int16_t item) {
  if (item == previousItem_ || item == nextItem_) {
    shown_ += item == nextItem_ ? 1 : -1;
    Refresh();
    return kQsaOk;
  }
  return TVxDCWizardPage::OnItemClicked(item);
}

int TVxDCCompareAnalyzeChartPage::CanGoNext() {
  const int32_t level = camera_ ? camera_->Short("CheckErrorLevel") : int32_t(kQsaNoConversion);
  return level == kQsaOk || level == kQsaCancelled;
}

void TVxDCCompareAnalyzeChartPage::OnNext() {
  if (!CanGoNext()) return;
  if (Advanced() && camera_->Short("CheckErrorLevel") == kQsaCancelled &&
      QsaMessageBox(QsaGetString(kTextGoOnDespiteChecks), kQsaBoxYesNo, nullptr, GetHWND(), 1) != kQsaOk)
    return;
  TVxDCWizardPage::OnNext();
}

// ---- Factories ----

TVxPageStep* VxMakeChartImagePage(TVxProfilingData* data, TQsaObject* owner) {
  return new (std::nothrow) TVxDCLoadTestImagePage(data, owner, true);
}
TVxPageStep* VxMakeCameraCroppingPage(TVxProfilingData* data, TQsaObject* owner) {
  return new (std::nothrow) TVxDCCroppingPage(data, owner, VxGetPreferences());
}
TVxPageStep* VxMakeChartComparisonPage(TVxProfilingData* data, TQsaObject* owner) {
  return new (std::nothrow) TVxDCCompareAnalyzeChartPage(data, owner);
}
TVxPageStep* VxMakeTestImagePage(TVxProfilingData* data, TQsaObject* owner) {
  return new (std::nothrow) TVxDCLoadTestImagePage(data, owner, false);
}
