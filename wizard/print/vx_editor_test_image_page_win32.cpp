/*
 * Lets the user choose a test picture, converts it to the edited profile's colour space and shows
 * it, and loads saved sets of adjustments. A new picture passes from LoadImage through Store to
 * ShowImage; one kept from an earlier visit joins that path through ShowStoredImage. The pixmaps
 * live in the wizard data, which this page replaces and disposes: "TestImage" in the profile's
 * space, and "TestImageForZooming", which is expected in Lab for the direction "Printer" and in
 * another space otherwise. InitPage must make the page transform before it shows a stored picture,
 * since the preview is drawn through it.
 */
#include "wizard/print/vx_editor_test_image_page_win32.h"

#include <cstdio>
#include <initializer_list>

#include "colorlib/icc/profile_file.h"
#include "colorlib/spaces/color_space_codes.h"
#include "framework/core/memory.h"
#include "framework/core/messages.h"
#include "framework/core/property_text.h"
#include "framework/core/property_tree.h"
#include "framework/core/string_tables.h"
#include "framework/platform/file_selection.h"
#include "framework/platform/paths.h"
#include "framework/platform/tpath.h"
#include "imaging/formats/image_files.h"
#include "imaging/formats/pixmap_color.h"
#include "wizard/core/vx_config_file.h"
#include "wizard/core/vx_multi_screen_handler.h"
#include "wizard/core/vx_text_layout.h"
#include "wizard/print/vx_editor_image.h"
#include "wizard/print/vx_editor_save.h"
#include "wizard/print/vx_editor_wizard_data.h"
#include "wizard/print/vx_test_image.h"
#include "wizard/print/vx_test_image_preview_win32.h"

namespace {

constexpr int32_t kImageFiles = 6, kSettingsFiles = 5;
enum : int32_t { kTextLoad = 90805, kTextUnreadable = 90809, kTextVariationSet = 90810, kTextSetLoaded = 90811,
                 kTextWrongImage = 90817, kTextChooseImage = 91060 };

// Closes the profile on every way out of a scope; null means none is open. It must not be copied,
// or both holders would free the same record.
struct ProfileHolder {
  QsaProfileRec* profile = nullptr;
  ~ProfileHolder() {
    if (profile) QsaICCFreeProfile(profile);
  }
};

// The picture file's own profile, all tags loaded; none when it has none
// or it does not read.
void OpenEmbedded(const char* path, ProfileHolder* holder, QsaMemFile* block) {
  if (QsaReadImageProfile(path, block)) return;
  QsaProfileLocation location{};
  location.memory = *block;
  if (QsaICCOpenProfile(&holder->profile, &location) || QsaICCLoadAllTags(holder->profile)) {
    // A record that opened but whose tags did not load is given up here. Without the null below,
    // the holder's destructor would free it a second time.
    if (holder->profile) QsaICCFreeProfile(holder->profile);
    holder->profile = nullptr;
  }
}

}  // namespace

TVxEditorLoadTestImagePage::TVxEditorLoadTestImagePage(TQsaObject* owner, TVxEditorWizardData* data)
    : TVxWizardPage(owner, kVxEditorTestImageTemplate), data_(data) {
  data_->Int("ShowOptionPages") = 1;
}

TVxEditorLoadTestImagePage::~TVxEditorLoadTestImagePage() { QsaICCDisposeTransform(pageTransform_); }

QsaStatus TVxEditorLoadTestImagePage::InitPage() {
  const QsaStatus status = TVxWizardPage::InitPage();
  if (status) return status;
  preview_.Attach(this, kPreviewItem);
  ::ShowWindow(GetDlgItem(GetHWND(), kPreviewItem), SW_HIDE);  // the page draws the picture itself
  PlaceItem(kPreviewItem, kVxPreviewBoxLeft, kVxPreviewBoxTop, kVxPreviewBoxWidth, kVxPreviewBoxHeight);
  const QsaRect margins{2, 2, 2, 2};
  load_.CreateButton3(this, kLoadItem, QsaGetString(kTextLoad), margins);
  variationSet_.CreateButton3(this, kVariationSetItem, QsaGetString(kTextVariationSet), margins);
  rotateLeft_.Create(this, kRotateLeftItem, "DCLoadImageRotateCCW", "", 0, QsaRect{});
  rotateRight_.Create(this, kRotateRightItem, "DCLoadImageRotateCW", "", 0, QsaRect{});
  variationText_.Create(this, kVariationText, "", kVxTextWrap | kVxTextBottom, 1, "");
  information_.Create(this, kInformationText, "", kVxTextLeft | kVxTextTop | kVxTextRight | kVxTextMiddle, 1, "");
  PlaceItem(kLoadItem, 234, 480, 175, 44);
  PlaceItem(kVariationSetItem, 234, 540, 175, 44);
  PlaceItem(kRotateLeftItem, 520, 485, 38, 37);
  PlaceItem(kRotateRightItem, 560, 485, 38, 37);
  PlaceItem(kVariationText, 50, 555, 184, 54);
  PlaceItem(kInformationText, 50, 495, 184, 18);
  ProfileHolder edited;
  // The profile is open only while the transform to Lab is made; the holder closes it when
  // InitPage returns. If it does not open, no transform is made and the preview takes the picture
  // without this conversion.
  if (!QsaICCOpenProfile(&edited.profile, &data_->EditedPath())) {
    const int16_t intent = 4;
    QsaICCCreateTransform(data_->ProfileSpace(), kQsaSigLab, 1, &edited.profile, &intent, 0, &pageTransform_);
  }
  SetBackgroundImage("EditorLoadTestImagePage");
  // The buttons start disabled and must be so before the stored picture is shown: Store enables
  // the one for adjustment sets and ShowImage the two for rotation, and a later reset would undo
  // that.
  for (TVxJpegTextButton* button : std::initializer_list<TVxJpegTextButton*>{&rotateLeft_, &rotateRight_, &variationSet_}) button->SetEnabled(0);
  variationText_.SetVisible(0);
  ShowStoredImage();
  UpdateNavigation();
  return kQsaOk;
}

QsaStatus TVxEditorLoadTestImagePage::OnItemClicked(int16_t item) {
  if (item == kRotateLeftItem || item == kRotateRightItem) return Rotate(item == kRotateRightItem);
  if (item != kLoadItem && item != kVariationSetItem) return TVxWizardPage::OnItemClicked(item);
  TSelectDstSrcFileDialog dialog;
  const bool load = item == kLoadItem;
  std::string folder;
  if (!load) {
    TPath edits;
    edits.SetToProgramFolder();
    edits.Append("Edits");
    folder = edits.GetString().CStr();
  }
  dialog.Init("", load ? QsaGetString(kTextChooseImage) : "", load ? kImageFiles : kSettingsFiles, GetHWND(),
              folder.c_str(), load ? "TVxDCLoadTestImagePage_Image" : "EditorVariationSetLocation", VxGetPreferences());
  // A dialog that ends without a choice is no error, so the click is finished without a message.
  if (dialog.SelectSource(GetHWND())) return kQsaOk;
  char path[kQsaPathSize] = {};
  dialog.GetFile(path);
  return load ? LoadImage(path) : LoadVariationSet(path);
}

void TVxEditorLoadTestImagePage::Fail(int32_t message) {
  QsaMessageBox(QsaGetString(message), kQsaBoxError, nullptr, GetHWND(), 1);
}

QsaStatus TVxEditorLoadTestImagePage::LoadImage(const char* path) {
  QsaPixmap* image = nullptr;
  if (QsaReadPixmapFileScaled(path, &image, 800, 600, nullptr, nullptr) || !image) {
    Fail(kTextUnreadable);
    // The user has already been told, and "TestImage" is unchanged at this point.
    return kQsaCancelled;
  }
  QsaReducePixmapTo8Bit(image);
  // The holders close both profiles at the end of the function. The list of profiles below only
  // borrows their pointers, so they have to outlive both conversions.
  ProfileHolder edited, embedded;
  QsaMemFile block{};
  QsaStatus status = QsaICCOpenProfile(&edited.profile, &data_->EditedPath());
  if (!status) OpenEmbedded(path, &embedded, &block);
  const std::string& direction = data_->Text("EditDirection");
  const VxImageProfiles profiles{edited.profile, embedded.profile, VxImportIntent(TVxConfigFile(), direction)};
  QsaPixmap* converted = nullptr;
  // For "Printer" the picture goes to Lab first, unless it is in Lab already, so that the zoom
  // copy taken below is a Lab one. If the conversion fails, the picture goes on in its own space.
  if (!status && direction == "Printer" && image->colorSpace != kQsaSigLab && !VxConvertToLab(image, profiles, &converted)) {
    QsaDisposePixmap(image);
    image = converted;
  }
  if (!status) {
    QsaDisposePixmap(data_->Pixmap("TestImageForZooming"));
    // The wizard data gets a duplicate of its own because the working picture is disposed further
    // down, whether or not the next conversion succeeds.
    data_->Pixmap("TestImageForZooming") = QsaDuplicatePixmap(image);
    status = VxConvertToProfileSpace(image, profiles, &converted);
  }
  QsaFreeMemory(block.data);
  QsaDisposePixmap(image);
  if (status) {
    Fail(kTextWrongImage);
    return status;
  }
  // From here on the wizard data owns the converted picture; it must not be disposed in this
  // function.
  Store(converted);
  return ShowImage();
}

void TVxEditorLoadTestImagePage::Store(QsaPixmap* image) {
  variationSet_.SetEnabled(1);
  SetBackgroundImage("EditorLoadTestImageLoaded");
  // ShowStoredImage passes in the very pixmap the wizard data holds. Without this test it would be
  // disposed and then kept as a dangling pointer.
  if (image != data_->Pixmap("TestImage")) {
    QsaDisposePixmap(data_->Pixmap("TestImage"));
    data_->Pixmap("TestImage") = image;
  }
  // For "Proof" the zoom copy is remade from the converted picture, replacing the one LoadImage
  // took before the conversion to the profile's space.
  if (data_->Text("EditDirection") == "Proof") {
    QsaDisposePixmap(data_->Pixmap("TestImageForZooming"));
    data_->Pixmap("TestImageForZooming") = QsaDuplicatePixmap(image);
  }
}

QsaStatus TVxEditorLoadTestImagePage::ShowStoredImage() {
  QsaPixmap* image = data_->Pixmap("TestImage");
  if (!image) return kQsaOk;
  QsaPixmap* zoom = data_->Pixmap("TestImageForZooming");
  const bool printer = data_->Text("EditDirection") == "Printer";
  // A kept picture is used again only if it still fits: there is a zoom copy, that copy is in Lab
  // exactly when the direction is "Printer", and the picture is in the loaded profile's space.
  // After a change from a CMYK to an RGB profile, for example, a CMYK picture fails the last test.
  // It is then dropped and its pointer cleared, and the page waits for a new one.
  if (!zoom || printer != (zoom->colorSpace == kQsaSigLab) || image->colorSpace != data_->ProfileSpace()) {
    QsaDisposePixmap(image);
    data_->Pixmap("TestImage") = nullptr;
    return kQsaOk;
  }
  Store(image);
  return ShowImage();
}

QsaStatus TVxEditorLoadTestImagePage::ShowImage() {
  // Through the page transform to Lab when the copy is in the profile's space.
  const VxPreviewPreparation toLab = [this](QsaPixmap** copy) {
    QsaPixmap* lab = nullptr;
    // Only the pixmap handed in is replaced, and only when it is in the profile's space. A failed
    // conversion still returns success, so the preview is drawn from the unconverted pixels
    // instead of not at all.
    if (pageTransform_ && (*copy)->colorSpace == data_->ProfileSpace() &&
        !QsaConvertPixmap(*copy, &lab, pageTransform_, nullptr, nullptr, nullptr)) {
      QsaDisposePixmap(*copy);
      *copy = lab;
    }
    return kQsaOk;
  };
  VxPreviewSize size{};
  const QsaStatus status =
      VxShowPreview(*this, preview_, kPreviewItem, data_->Pixmap("TestImage"), toLab, nullptr, &size);
  if (status) return status;
  previewWidth_ = size.width, previewHeight_ = size.height;
  imageShown_ = 1;
  for (TVxJpegTextButton* button : std::initializer_list<TVxJpegTextButton*>{&rotateLeft_, &rotateRight_}) button->SetEnabled(1);
  UpdateNavigation();
  return kQsaOk;
}

QsaStatus TVxEditorLoadTestImagePage::Rotate(bool clockwise) {
  for (const char* name : {"TestImage", "TestImageForZooming"}) {
    // A reference to the wizard data's own pointer, so the assignment at the end of the loop
    // stores the turned picture there. Both pictures are turned to keep them in the same
    // orientation.
    QsaPixmap*& held = data_->Pixmap(name);
    if (!held) continue;
    QsaPixmap* turned = VxRotatePixmap(held, clockwise);
    if (!turned) return kQsaOutOfMemory;
    // The old pixmap goes only after its turned successor exists, so running out of memory does
    // not lose it.
    QsaDisposePixmap(held);
    held = turned;
  }
  return data_->Pixmap("TestImage") ? ShowImage() : kQsaOk;
}

QsaStatus TVxEditorLoadTestImagePage::LoadVariationSet(const char* path) {
  QsaPropertyTree* tree = QsaNewPropertyTree();
  if (!tree) return kQsaOutOfMemory;
  const QsaStatus status = QsaReadPropertyTreeFromFile(tree, path);
  // The adjustments are overwritten only when the file was read. An item the file lacks becomes 0
  // and does not keep its earlier value.
  if (!status) VxReadVariationSet(tree, data_->Variations());
  // Disposed before the status is looked at, so that a failed read frees the tree as well. The
  // caption below changes only after a successful load.
  QsaDisposePropertyTree(tree, true);
  if (status) return status;
  char text[2048];
  std::snprintf(text, sizeof text, QsaGetString(kTextSetLoaded), QsaGetFileName(path));
  variationText_.SetText(text, 1);
  variationText_.SetVisible(1);
  return kQsaOk;
}
