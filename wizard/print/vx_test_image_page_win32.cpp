/*
 * Runs one wizard page in three roles, chosen at construction and consulted by nearly every step.
 * A chosen chart photograph is only checked and its path stored before the page goes on; a test
 * picture is read, brought into an accepted colour space, put into the wizard data's "TestImage"
 * and then drawn by ShowPreview. The editor role also keeps a second pixmap,
 * "TestImageForZooming", which has to stay in step with the first when the picture is loaded,
 * turned or shown again. InitPage must run before the other operations, because it creates the
 * controls, the item numbers and the editor's transform to Lab.
 */
#include "wizard/print/vx_test_image_page_win32.h"

#include <cstdio>
#include <initializer_list>
#include <new>

#include "colorlib/icc/display_profile.h"
#include "colorlib/icc/profile_file.h"
#include "colorlib/spaces/color_space_codes.h"
#include "engine/api/tsmcore.h"
#include "framework/core/config_file.h"
#include "framework/core/memory.h"
#include "framework/core/messages.h"
#include "framework/core/property_text.h"
#include "framework/core/property_tree.h"
#include "framework/core/string_tables.h"
#include "framework/platform/cursors.h"
#include "framework/platform/file_kinds.h"
#include "framework/platform/file_selection.h"
#include "framework/platform/paths.h"
#include "imaging/formats/image_files.h"
#include "imaging/formats/pixmap_color.h"
#include "imaging/views/window_bitmaps_win32.h"
#include "wizard/core/vx_file_messages.h"
#include "wizard/core/vx_monitor_profile_status.h"
#include "wizard/core/vx_multi_screen_handler.h"
#include "wizard/core/vx_text_layout.h"
#include "wizard/print/vx_dc_wizard_data.h"
#include "wizard/print/vx_editor_image.h"
#include "wizard/print/vx_editor_profile_facts.h"
#include "wizard/print/vx_editor_save.h"
#include "wizard/print/vx_editor_wizard_data.h"

namespace {

constexpr int32_t kTestImageFiles = 6;
enum : int32_t { kTextLoad = 90805, kTextVariationSet = 90810, kTextSetLoaded = 90811, kTextWrongImage = 90817,
                 kTextChooseImage = 91060, kTextNoCameraImage = 700114, kTextNoEmbeddedProfile = 95203,
                 kTextDamagedEmbeddedProfile = 95228 };
constexpr int32_t kMaxWidth = 800, kMaxHeight = 600;

// The picture file's own profile, all tags loaded; none (and 0) when it
// carries none, the status of reading it when the one it carries is cut
// off or does not read.
QsaStatus OpenEmbedded(const char* path, QsaProfileRec** profile, QsaMemFile* block) {
  const QsaStatus read = QsaReadImageProfile(path, block);
  // Only a cut-off profile is reported. Any other read failure counts as a picture without a
  // profile, so the caller gets kQsaOk with *profile untouched and must test the pointer as well.
  if (read) return read == kQsaEmbeddedProfileCutOff ? read : kQsaOk;
  QsaProfileLocation location{};
  QsaSetMemoryLocation(*block, &location);
  QsaStatus status = QsaICCOpenProfile(profile, &location);
  if (status == kQsaOk) status = QsaICCLoadAllTags(*profile);
  // A profile that opened but whose tags did not all load is freed here, so the caller's holder
  // never receives a half-loaded one.
  if (status != kQsaOk && *profile) {
    QsaICCFreeProfile(*profile);
    *profile = nullptr;
  }
  return status;
}

// The transform from the copy's space to the screen's RGB: through
// (imageProfile, screen), or the screen profile alone for a Lab copy or
// without an image profile.  Null when the screen has no profile: the copy
// is then shown as the colour library's sRGB.
QsaStatus ScreenTransform(const QsaPixmap* copy, QsaProfileRec* imageProfile, QsaProfileRec* screen,
                          QsaTransform** transform) {
  *transform = nullptr;
  if (!screen) return kQsaOk;
  // An RGB copy with an image profile runs through two profiles, imageProfile then screen. A Lab
  // copy needs the screen profile alone, so the count passed below is 1 and the second array entry
  // goes unused.
  const bool alone = copy->colorSpace == kQsaSigLab || !imageProfile;
  QsaProfileRec* profiles[2] = {alone ? screen : imageProfile, screen};
  const int16_t intents[2] = {0, 0};
  return QsaICCCreateTransform(copy->colorSpace, kQsaSigRGB, alone ? 1 : 2, profiles, intents, 0, transform);
}

// A copy of the picture kept as the one the adjustments page zooms into.
void KeepForZooming(TVxEditorWizardData* editor, const QsaPixmap* image) {
  // A reference to the slot in the wizard data, so the assignment below replaces the stored
  // pointer. The duplicate has its own life: the test image can be disposed of or turned without
  // touching it.
  QsaPixmap*& zooming = editor->Pixmap("TestImageForZooming");
  QsaDisposePixmap(zooming);
  zooming = QsaDuplicatePixmap(image);
}

// A file chosen in an open-file dialog; false when none was.
bool ChooseFile(HWND owner, const char* title, int32_t kind, const std::string& folder, const char* key, char* path) {
  TSelectDstSrcFileDialog dialog;
  dialog.Init("", title, kind, owner, folder.c_str(), key, VxGetPreferences());
  if (dialog.SelectSource(owner) != kQsaOk) return false;
  dialog.GetFile(path);
  return path[0] != 0;
}

}  // namespace

// The rectangles of the editor's and of the camera's layouts.
struct TVxDCLoadTestImagePage::Layout {
  // The two tables in InitPage fill these fields by position, so a change of order here must be
  // made there too.
  TVxDesignRect load, variationSet, rotateLeft, rotateRight, variationText, information;
};

// The editor flag wins over the chart flag, both for the role and for the page template. Each cast
// gives null when the data is not of that wizard's type, which is why later methods test camera_
// and editor_ before using them.
TVxDCLoadTestImagePage::TVxDCLoadTestImagePage(TVxProfilingData* data, TQsaObject* owner, bool chartRole,
                                               bool editorRole)
    : TVxDCWizardPage(data, owner, editorRole ? kVxEditorTestImageTemplate : kVxDCPageTemplate),
      role_(editorRole ? VxTestImageRole::kEditor : chartRole ? VxTestImageRole::kChart : VxTestImageRole::kCameraImage),
      camera_(dynamic_cast<TVxDCWizardData*>(data)),
      editor_(dynamic_cast<TVxEditorWizardData*>(data)) {
  if (int32_t* show = Value<int32_t>("ShowOptionPages")) *show = 1;
}

// The transform goes in the destructor's body, and the members are destroyed after it, so edited_
// still holds its profile while the transform made from it is released.
TVxDCLoadTestImagePage::~TVxDCLoadTestImagePage() { QsaICCDisposeTransform(pageTransform_); }

// Builds the controls first and loads a picture last, because showing a picture enables buttons,
// moves the preview item and may change the background, all of which must exist and have their
// starting state by then.
QsaStatus TVxDCLoadTestImagePage::InitPage() {
  const QsaStatus status = TVxDCWizardPage::InitPage();
  if (status) return status;
  AddItem(&previewItem_, kVxPreviewBoxLeft, kVxPreviewBoxTop, kVxPreviewBoxWidth, kVxPreviewBoxHeight);
  preview_.Attach(this, previewItem_);
  ::ShowWindow(GetDlgItem(GetHWND(), previewItem_), SW_HIDE);  // the control draws into the page
  const bool editor = role_ == VxTestImageRole::kEditor;
  static constexpr Layout kEditor{{480, 234, 44, 175}, {540, 234, 44, 175}, {485, 520, 37, 38},
                                  {485, 560, 37, 38},  {555, 50, 54, 184},  {495, 50, 18, 184}};
  static constexpr Layout kCamera{{510, 444, 44, 155}, {560, 444, 44, 155}, {512, 250, 37, 38},
                                  {512, 290, 37, 38},  {560, 50, 54, 350},  {490, 50, 18, 350}};
  // The chart role shares the camera's layout.
  const Layout& at = editor ? kEditor : kCamera;
  loadItem_ = AddPushButton(load_, at.load, QsaGetString(kTextLoad));
  variationSetItem_ = AddPushButton(variationSet_, at.variationSet, QsaGetString(kTextVariationSet));
  rotateLeftItem_ = AddPictureButton(rotateLeft_, at.rotateLeft, "DCLoadImageRotateCCW", "", 0);
  rotateRightItem_ = AddPictureButton(rotateRight_, at.rotateRight, "DCLoadImageRotateCW", "", 0);
  AddControl(variationText_, at.variationText, "", kVxTextWrap | kVxTextBottom);
  AddControl(information_, at.information, "", kVxTextLeft | kVxTextTop);
  // When the edited profile does not open, pageTransform_ stays null and ShowPreview leaves out
  // its step to Lab; the page itself still opens.
  if (editor_ && editor && !OpenEditedProfile()) {
    const int16_t intent = 4;
    QsaICCCreateTransform(editor_->ProfileSpace(), kQsaSigLab, 1, &edited_.profile, &intent, 0, &pageTransform_);
  }
  const bool chart = role_ == VxTestImageRole::kChart;
  SetBackground(chart ? "DCLoadTestChartPage" : editor ? "EditorLoadTestImagePage" : "DCLoadTestImagePage");
  // This has to come before the loading below: Store and ShowPreview enable these buttons again
  // when a stored picture is found.
  for (TVxJpegTextButton* button : std::initializer_list<TVxJpegTextButton*>{&rotateLeft_, &rotateRight_, &variationSet_})
    button->SetEnabled(0);
  variationSet_.SetVisible(editor);
  information_.SetVisible(editor);
  variationText_.SetVisible(0);
  if (chart) {
    // Hiding is needed as well as disabling, since ShowPreview enables the rotate buttons in every
    // role.
    rotateLeft_.SetVisible(0);
    rotateRight_.SetVisible(0);
    ShowChosenChart();
  } else {
    // A null path asks for the stored picture; with none stored the call returns without a
    // message.
    LoadImage(nullptr);
  }
  UpdateNavigation();
  return kQsaOk;
}

void TVxDCLoadTestImagePage::SetBackground(const char* name) {
  background_ = name;
  SetBackgroundImage(name);
}

void TVxDCLoadTestImagePage::Fail(int32_t text) { Fail(QsaGetString(text)); }

void TVxDCLoadTestImagePage::Fail(const std::string& text) {
  QsaMessageBox(text.c_str(), kQsaBoxError, nullptr, GetHWND(), 1);
}

QsaStatus TVxDCLoadTestImagePage::OnItemClicked(int16_t item) {
  if (item == loadItem_) return Choose();
  if (item == variationSetItem_) return ChooseVariationSet();
  // Both buttons share one call: the inner comparison is true only for the right-hand one and so
  // gives the direction.
  if (item == rotateLeftItem_ || item == rotateRightItem_) return Rotate(item == rotateRightItem_);
  return TVxDCWizardPage::OnItemClicked(item);
}

void TVxDCLoadTestImagePage::ReleasePictureProfiles() {
  // The slots belong to the profiler handler in the camera's data, so the editor role has nothing
  // to give up here.
  if (camera_ && role_ != VxTestImageRole::kEditor)
    for (int slot = 0; slot < kVxSavedHandles; ++slot) camera_->ProfilerHandler().Release(slot);
}

void TVxDCLoadTestImagePage::OnBack() {
  ReleasePictureProfiles();
  TVxDCWizardPage::OnBack();
}

QsaStatus TVxDCLoadTestImagePage::Choose() {
  char path[kQsaPathSize] = {};
  if (role_ == VxTestImageRole::kChart) {
    if (!ChooseFile(GetHWND(), "", kTestImageFiles, "", "TVxDCLoadTestImagePage_TestChart", path)) return kQsaOk;
    return LoadChart(path);
  }
  // Runs before the dialog opens, so the saved profiles are gone even if the user then cancels.
  // The chart branch has already returned by this point.
  ReleasePictureProfiles();
  // Cancelling the dialog is not an error: it returns kQsaOk and the picture on show stays.
  if (!ChooseFile(GetHWND(), QsaGetString(kTextChooseImage), kTestImageFiles, "", "TVxDCLoadTestImagePage_Image", path))
    return kQsaOk;
  return LoadImage(path);
}

QsaStatus TVxDCLoadTestImagePage::ChooseVariationSet() {
  char path[kQsaPathSize] = {};
  if (!ChooseFile(GetHWND(), "", kQsaKindText, VxVariationSetFolder(), "EditorVariationSetLocation", path))
    return kQsaOk;
  return LoadVariationSet(path);
}

QsaStatus TVxDCLoadTestImagePage::LoadChart(const char* path) {
  if (!camera_) return kQsaBadArgument;
  QsaSetWaitCursor();
  icColorSpaceSignature space = 0;
  const int32_t refusal = VxCheckScannedImage(path, &space);
  if (refusal) {
    Fail(VxScannedImageMessage(refusal, path, space));
    // The message tells the user the exact reason; the status only separates a picture that is not
    // RGB from one that could not be read.
    return refusal == kVxTextNotRgbPicture ? kQsaNoConversion : kQsaOpenFailed;
  }
  // Only the path is kept, not the pixels. It is set before OnNext so that it is already in the
  // wizard data when the page is left.
  camera_->scannedImagePath = path;
  OnNext();
  return kQsaOk;
}

QsaStatus TVxDCLoadTestImagePage::LoadImage(const char* path) {
  // TestImage() dereferences the slot without a test, so this check that the slot exists must come
  // before any use of it.
  if (!Value<QsaPixmap*>("TestImage") || (role_ == VxTestImageRole::kEditor && !editor_)) return kQsaBadArgument;
  if (!path && !TestImage()) return kQsaOk;
  QsaSetWaitCursor();
  // The stored editor picture is already in the profile's space and must not go through the import
  // conversion again.
  if (!path && role_ == VxTestImageRole::kEditor) return ShowStoredEditorImage();
  QsaPixmap* image = TestImage();
  if (path) {
    image = nullptr;
    // From here on a newly read image belongs to this method until LoadEditorImage or Store takes
    // it over.
    const QsaStatus status = QsaReadPixmapFileScaled(path, &image, kMaxWidth, kMaxHeight, nullptr, nullptr);
    if (status || !image) {
      Fail(VxUnreadablePictureMessage(VxUnreadablePictureText(status), path));
      return kQsaOpenFailed;
    }
    QsaReducePixmapTo8Bit(image);
  }
  if (role_ == VxTestImageRole::kEditor) {
    QsaPixmap* converted = nullptr;
    std::string refusal;
    // The call takes over image whether it succeeds or fails, so the failure branch below has
    // nothing to dispose of.
    const QsaStatus status = LoadEditorImage(path, image, &converted, &refusal);
    if (status) {
      Fail(refusal);
      return status;
    }
    image = converted;
  } else if (const int32_t refusal = VxTestImageSpaceMessage(role_, image->colorSpace, 0)) {
    // A refused picture is freed only when it was just read; the stored one still belongs to the
    // wizard data. The profile space passed above is 0 because only the editor role compares it.
    if (image != TestImage()) QsaDisposePixmap(image);
    Fail(refusal);
    return kQsaNoConversion;
  }
  // Store comes first because ShowImage draws whatever TestImage() holds.
  Store(image);
  return ShowImage();
}

// The editor's picture read from the path (taken over) into the profile's
// space through its own profile; in the printer direction it goes to Lab
// first.  What is zoomed into is kept before that last conversion.  A
// picture whose own profile does not read is refused before anything is
// converted.
QsaStatus TVxDCLoadTestImagePage::LoadEditorImage(const char* path, QsaPixmap* image, QsaPixmap** converted,
                                                  std::string* refusal) {
  ProfileHolder embedded;
  QsaMemFile block{};
  // Each step below runs only while status is still 0, so the first failure sets the refusal text
  // and control falls through to the common release at the end.
  QsaStatus status = OpenEditedProfile();
  if (status) *refusal = VxProfileRefusal(status, editor_->EditedPath().path, kVxTextChooseAnotherProfile);
  // A Lab picture needs no profile of its own to be interpreted, so its embedded one is not even
  // looked for.
  if (!status && image->colorSpace != kQsaSigLab) {
    status = OpenEmbedded(path, &embedded.profile, &block);
    if (status) *refusal = VxFileMessage(kTextDamagedEmbeddedProfile, path);
  }
  const std::string& direction = editor_->Text("EditDirection");
  const VxImageProfiles profiles{edited_.profile, embedded.profile, VxImportIntent(TVxConfigFile(), direction)};
  QsaPixmap* lab = nullptr;
  // A failure here is not final: image keeps its own space, and the conversion to the profile's
  // space below decides whether the picture is accepted.
  if (!status && direction == "Printer" && image->colorSpace != kQsaSigLab && !VxConvertToLab(image, profiles, &lab)) {
    QsaDisposePixmap(image);
    image = lab;
  }
  if (!status) {
    // For the "Printer" direction this copy is normally in Lab, otherwise in the picture's own
    // space; ShowStoredEditorImage later relies on that difference.
    KeepForZooming(editor_, image);
    status = VxConvertToProfileSpace(image, profiles, converted);
    if (status)
      *refusal = status == kQsaNoEmbeddedProfile ? VxFileMessage(kTextNoEmbeddedProfile, path)
                                                 : QsaGetString(kTextWrongImage);
  }
  // Reached on success and failure alike. The converted picture is a separate pixmap, so the
  // source can go in both cases.
  QsaFreeMemory(block.data);
  QsaDisposePixmap(image);
  return status;
}

void TVxDCLoadTestImagePage::Store(QsaPixmap* image) {
  variationSet_.SetEnabled(1);
  SetBackground(role_ == VxTestImageRole::kEditor ? "EditorLoadTestImageLoaded" : "DCLoadTestImageLoadedPage");
  // When the stored picture is shown again, image is the very pointer in the slot; without this
  // test it would be disposed of and then kept.
  if (image != TestImage()) {
    QsaDisposePixmap(TestImage());
    TestImage() = image;
  }
  // In the "Proof" direction the zoom copy is the converted picture, replacing the one
  // LoadEditorImage kept before its last conversion.
  if (role_ == VxTestImageRole::kEditor && editor_->Text("EditDirection") == "Proof") {
    KeepForZooming(editor_, image);
  }
}

// The stored picture again, unless it no longer fits the direction chosen
// since: then it is dropped.
QsaStatus TVxDCLoadTestImagePage::ShowStoredEditorImage() {
  QsaPixmap* image = TestImage();
  QsaPixmap* zoom = editor_->Pixmap("TestImageForZooming");
  const bool printer = editor_->Text("EditDirection") == "Printer";
  // A picture loaded for "Printer" has a Lab zoom copy. If the direction is then changed, printer
  // is false while the copy is still Lab, the two differ and the picture is dropped. A changed
  // profile space has the same effect.
  if (!zoom || printer != (zoom->colorSpace == kQsaSigLab) || image->colorSpace != editor_->ProfileSpace()) {
    QsaDisposePixmap(image);
    // The slot must be cleared along with the disposal, since TestImage() being null is how the
    // other methods know that no picture is stored.
    TestImage() = nullptr;
    return kQsaOk;
  }
  Store(image);
  return ShowImage();
}

TVxDCLoadTestImagePage::ProfileHolder::~ProfileHolder() { Close(); }

// Clearing the pointer lets Close be called again, by the destructor for instance, and lets
// screen_ be filled with another profile.
void TVxDCLoadTestImagePage::ProfileHolder::Close() {
  if (profile) QsaICCFreeProfile(profile);
  profile = nullptr;
}

QsaStatus TVxDCLoadTestImagePage::OpenEditedProfile() {
  // A failed opening is remembered in editedStatus_, so later calls return the same status without
  // trying the file again.
  if (!edited_.profile && editedStatus_ == kQsaOk) {
    editedStatus_ = QsaICCOpenProfile(&edited_.profile, &editor_->EditedPath());
    if (editedStatus_) edited_.Close();
  }
  return editedStatus_;
}

void TVxDCLoadTestImagePage::OpenScreenProfile() {
  char path[kQsaPathSize] = {};
  if (QsaGetDisplayProfilePath(path, -1) != kQsaOk) path[0] = '\0';
  // The path is compared, not the profile pointer, so a file that was refused is not opened again
  // at each redraw.
  if (screenPath_ == path) return;
  screen_.Close();
  screenPath_ = path;
  screen_.profile = VxOpenDisplayProfileForPreviews(path, GetHWND(), ToldDisplayProfile());
}

QsaStatus TVxDCLoadTestImagePage::ShowImage() {
  QsaProfileRec* imageProfile = nullptr;
  if (role_ != VxTestImageRole::kEditor) {
    // The camera's picture is shown through the profile held by the engine, so without an engine
    // handle there is nothing to convert it with.
    if (!camera_ || !camera_->engineHandle) {
      Fail(kTextNoCameraImage);
      return kQsaNoConversion;
    }
    const QsaStatus status = TSMGetProfileRef(camera_->engineHandle, &imageProfile);
    if (status) return status;
  }
  // The editor passes no image profile: pageTransform_ brings its copy to Lab, from where the
  // screen profile alone is enough.
  return ShowPreview(TestImage(), imageProfile, true);
}

// Coming back from the cropping page: the photograph chosen before is
// shown again, and Next goes on with it.
void TVxDCLoadTestImagePage::ShowChosenChart() {
  if (!camera_) return;
  const char* path = camera_->scannedImagePath.c_str();  // the program folder until one is chosen
  QsaPixmap* image = nullptr;
  // An unreadable or non-RGB file is passed over silently. imageShown_ then stays 0 and Next stays
  // closed until a photograph is chosen.
  if (QsaReadPixmapFileScaled(path, &image, kMaxWidth, kMaxHeight, nullptr, nullptr) == kQsaOk && image &&
      image->colorSpace == kQsaSigRGB) {
    QsaReducePixmapTo8Bit(image);
    // The photograph is only drawn, never put into "TestImage", so it is disposed of below once
    // the preview has its own bitmap.
    ShowPreview(image, nullptr, false);
  }
  QsaDisposePixmap(image);
}

// The image fitted into the preview box, converted for the screen through
// the image profile (the chart photograph goes unconverted, as the crop
// dialog shows it).
QsaStatus TVxDCLoadTestImagePage::ShowPreview(QsaPixmap* image, QsaProfileRec* imageProfile, bool forScreen) {
  const VxPreviewSize size = VxFitPreview(kVxPreviewBoxWidth, kVxPreviewBoxHeight, image->width, image->height);
  // Scaling comes before any conversion, so only the pixels of the preview go through the
  // transforms and the caller's image is not changed.
  QsaPixmap* copy = QsaScalePixmap(image, nullptr, size.width, size.height);
  if (!copy) return kQsaOutOfMemory;
  QsaPixmap* lab = nullptr;
  // pageTransform_ is made only when editor_ exists, so testing it first also guards the use of
  // editor_. If the conversion fails, the copy goes on in the profile's space.
  if (pageTransform_ && copy->colorSpace == editor_->ProfileSpace() &&
      !QsaConvertPixmap(copy, &lab, pageTransform_, nullptr, nullptr, nullptr)) {
    QsaDisposePixmap(copy);
    copy = lab;
  }
  QsaTransform* transform = nullptr;
  QsaStatus status = kQsaOk;
  // Without forScreen the transform stays null and the copy is drawn with its own values.
  if (forScreen) {
    OpenScreenProfile();
    status = ScreenTransform(copy, imageProfile, screen_.profile, &transform);
  }
  HBITMAP bitmap = nullptr;
  if (status == kQsaOk) QsaPixmapToDisplayBitmap(copy, transform, GetHWND(), &bitmap);
  // The transform and the copy are released before either error return, so no path leaks them.
  QsaICCDisposeTransform(transform);
  QsaDisposePixmap(copy);
  if (status != kQsaOk) return status;
  if (!bitmap) return kQsaSystemError;
  // The fitted picture is centred in the box: 800 x 600 becomes 378 x 284 and is placed at 126 +
  // 25 / 2 = 138 from the left and 74 from the top.
  PlaceItem(previewItem_, kVxPreviewBoxLeft + (kVxPreviewBoxWidth - size.width) / 2,
            kVxPreviewBoxTop + (kVxPreviewBoxHeight - size.height) / 2, size.width, size.height);
  preview_.SetBitmap(bitmap);
  shown_ = size;
  // CanGoNext returns this flag, so it must be set before UpdateNavigation is called below.
  imageShown_ = 1;
  for (TVxJpegTextButton* button : {&rotateLeft_, &rotateRight_}) button->SetEnabled(1);
  ::InvalidateRect(GetHWND(), nullptr, TRUE);
  UpdateNavigation();
  return kQsaOk;
}

QsaStatus TVxDCLoadTestImagePage::Rotate(bool clockwise) {
  if (!Value<QsaPixmap*>("TestImage") || !TestImage()) return kQsaOk;
  QsaSetWaitCursor();
  // Both pixmaps are turned, or the adjustments page would zoom into a picture lying the other
  // way. A slot that is absent or empty is skipped.
  for (const char* name : {"TestImage", "TestImageForZooming"}) {
    QsaPixmap** held = Value<QsaPixmap*>(name);
    if (!held || !*held) continue;
    // The turned picture is made before the old one is disposed of, so a slot keeps its picture
    // when memory runs out.
    QsaPixmap* turned = VxRotatePixmap(*held, clockwise);
    if (!turned) return kQsaOutOfMemory;
    QsaDisposePixmap(*held);
    *held = turned;
  }
  return ShowImage();
}

QsaStatus TVxDCLoadTestImagePage::LoadVariationSet(const char* path) {
  if (!editor_) return kQsaBadArgument;
  QsaPropertyTree* tree = QsaNewPropertyTree();
  if (!tree) return kQsaOutOfMemory;
  const QsaStatus status = QsaReadPropertyTreeFromFile(tree, path);
  if (!status) VxReadVariationSet(tree, editor_->Variations());
  // The tree is only a carrier for the values copied into Variations(), and is disposed of before
  // the status is tested so that a failed read frees it too.
  QsaDisposePropertyTree(tree, true);
  if (status) return status;
  char text[2048];
  // The loaded string serves as the format and gets one argument, the file name, so its text may
  // hold only a single %s. A result longer than the buffer is cut.
  std::snprintf(text, sizeof text, QsaGetString(kTextSetLoaded), QsaGetFileName(path));
  variationText_.SetText(text, 1);
  variationText_.SetVisible(1);
  return kQsaOk;
}

TVxPageStep* VxMakeChartImagePage(TVxProfilingData* data, TQsaObject* owner) {
  // The nothrow form gives null when memory runs out, so callers of these three makers have to
  // test the result.
  return new (std::nothrow) TVxDCLoadTestImagePage(data, owner, true, false);
}
TVxPageStep* VxMakeTestImagePage(TVxProfilingData* data, TQsaObject* owner) {
  return new (std::nothrow) TVxDCLoadTestImagePage(data, owner, false, false);
}
TVxPageStep* VxMakeEditorTestImagePage(TVxProfilingData* data, TQsaObject* owner) {
  return new (std::nothrow) TVxDCLoadTestImagePage(data, owner, false, true);
}
