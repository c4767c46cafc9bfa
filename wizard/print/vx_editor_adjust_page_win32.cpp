/*
 * Runs the editor step in which four adjustment groups are set by comparing small pictures. The
 * data's "Variations" become positions when the page is constructed, change as the user picks
 * pictures or groups, and go back when it is destroyed. The base page drives the picture matrix
 * and calls the overrides here for the source image, the display transforms and each preview. A
 * preview is either drawn by quick filters or converted through a freshly edited profile copy. All
 * of them read the one set of positions, in which only the current group's pair changes.
 */
#include "wizard/print/vx_editor_adjust_page_win32.h"

#include <windows.h>

#include <string>

#include "cmm/transform/color_transform.h"
#include "colorlib/icc/profile_file.h"
#include "framework/core/config_file.h"
#include "framework/core/string_tables.h"
#include "imaging/formats/pixmap_color.h"
#include "wizard/core/vx_text_layout.h"
#include "wizard/core/vx_text_styles.h"
#include "wizard/print/vx_editor_image.h"

namespace {

// Label and value of each "Variations" value: top, label left and width,
// value left; label text.
struct ValuePlace {
  int16_t top, labelLeft, labelWidth, valueLeft;
  int32_t text;
};
// The rows lie 15 apart: as high, so that no row reaches into the next.
constexpr int16_t kValueRowHeight = 15;
// Indexed by variation number, so the order here must agree with the cases of PositionOf and with
// the order of "Variations".
constexpr ValuePlace kValuePlaces[kVxVariationCount] = {
    {505, 63, 120, 186, 92053},  {520, 63, 120, 186, 92054},  {535, 63, 120, 186, 92055},
    {505, 272, 260, 532, 92058}, {520, 272, 260, 532, 92059}, {535, 272, 260, 532, 92056},
    {550, 272, 260, 532, 92057},
};

// One adjustment group: the place and picture of its button, and the page background shown while
// it is current.
struct GroupPlace {
  int16_t left, width;
  const char* picture;
  const char* background;
  int32_t text;
};
// The strip ends at 473 + 31 = 504, just above the first value row at 505.
constexpr int16_t kGroupTop = 473, kGroupHeight = 31;
// Indexed by group number. The buttons adjoin: 10 + 173 = 183, 183 + 133 = 316 and 316 + 136 =
// 452, so changing one width means moving the buttons to its right.
constexpr GroupPlace kGroupPlaces[kVxGroupCount] = {
    {10, 173, "EditorLightnessContrast", "EditorBackAdjContrast", 92060},
    {183, 133, "EditorSaturation", "EditorBackAdjSaturation", 92061},
    {316, 136, "EditorGrayBalance", "EditorBackAdjGraybalance", 92062},
    {452, 191, "EditorColorCorrection", "EditorBackAdjColorCorrection", 92063},
};

// The picture buttons' (top, left, bottom, right) on this page.
struct ButtonPlace {
  VxPictureButton button;
  int16_t top, left, bottom, right;
};
// InitPage turns these edges into sizes: the first button becomes 97 - 59 = 38 wide and 615 - 578
// = 37 high.
constexpr ButtonPlace kButtonPlaces[] = {
    {kVxButton3By3, 578, 59, 615, 97},     {kVxButton5By5, 578, 112, 615, 150},
    {kVxButtonZoom, 578, 167, 615, 205},   {kVxButtonCompare, 578, 220, 615, 258},
    {kVxButtonMatrix, 572, 457, 616, 577}, {kVxButtonCross, 572, 332, 616, 452},
};

// A numbered style the program registered; without it the text keeps the
// control's own (readable) style.
void ApplyTextStyle(TVxStaticTextControl* text, int32_t number) {
  if (VxGetTextStyle(number).enabled) text->SetTextStyle(number);
}

// A free function because the constructor needs the result for its base class, before any member
// of the page is set. The options point into the wizard data, which therefore has to outlive the
// page.
TVxPictureOptionsData OptionsData(TVxEditorWizardData* data) {
  TVxPictureOptionsData options;
  options.profiling = data;
  options.testImage = data->Pixmap("TestImage");
  options.recalculateProfile = &data->Int("RecalculateProfile");
  return options;
}

// The value of a position as shown and stored: position x 1.25, truncated.
int16_t PositionOf(const VxEditorPositions& p, int value) {
  switch (value) {
    case kVxLightness: return p.x[kVxGroupLightness];
    case kVxContrast: return p.y[kVxGroupLightness];
    case kVxSaturationX: return p.x[kVxGroupSaturation];
    case kVxGrayBalanceX: return p.x[kVxGroupGrayBalance];
    case kVxGrayBalanceY: return p.y[kVxGroupGrayBalance];
    case kVxColorCorrectionX: return p.x[kVxGroupColorCorrection];
    // Only the y position of colour correction is left for the default. The y of saturation has no
    // variation and is not reachable here.
    default: return p.y[kVxGroupColorCorrection];
  }
}

// Without a second profile b the transform is made from a alone, and intentB is then not used.
QsaStatus MakeTransform(uint32_t from, uint32_t to, QsaProfileRec* a, int16_t intentA, QsaProfileRec* b,
                        int16_t intentB, QsaTransform** out) {
  QsaProfileRec* profiles[2] = {a, b};
  const int16_t intents[2] = {intentA, intentB};
  return QsaICCCreateTransform(from, to, int16_t(b ? 2 : 1), profiles, intents, 0, out);
}

}  // namespace

TVxEditorSetOptionsByPicturesPage::TVxEditorSetOptionsByPicturesPage(TQsaObject* owner, TVxEditorWizardData* data)
    : TVxSetOptionsByPicturesPage(owner, OptionsData(data), -1), data_(data) {
  // Stored percentages become positions, for example 50 becomes 40.
  positions_ = VxPositionsFromVariations(data->Variations());
  // A remembered scope outside the groups is clamped, so group_ can index the arrays from here on.
  group_ = VxGroupOfScope(data->Int("EditedLastScope"));
  SetPositionX(positions_.x[group_]);
  // The matrix counts y the other way round from the stored position: a contrast of 40 is handed
  // over as -40. UpdateAxisTexts and ComputePreview turn the sign back, and the three places have
  // to stay in step.
  SetPositionY(int16_t(-positions_.y[group_]));
  SetMatrixOrigin(32, 24);
  SetYMarkerOffset(16, -3);
  SetXMarkerOffset(-6, 12);
  originalMode_ = TVxConfigFile().ValueContains("EditorOriginalMode", "1");
}

// The positions of all groups are stored, not just the current one's. The data must still exist at
// this point.
TVxEditorSetOptionsByPicturesPage::~TVxEditorSetOptionsByPicturesPage() {
  VxVariationsFromPositions(positions_, data_->Variations());
  QsaICCDisposeTransform(toLab_);
  QsaICCDisposeTransform(fromLab_);
  QsaICCDisposeTransform(preview_);
}

const char* TVxEditorSetOptionsByPicturesPage::ValueText(int value) const {
  return values_[value].GetText().c_str();
}

// Grey curves and axis limits are prepared before the base class sets up the matrix. The page's
// own controls follow, since they are placed on what the base has built.
QsaStatus TVxEditorSetOptionsByPicturesPage::InitPage() {
  SetWaitCursor();
  QsaStatus status = VxPrepareGreyBase(&data_->EditedPath(), &greyBase_);
  if (status != kQsaOk) {
    SetArrowCursor();
    return status;
  }
  const VxAxisLimits limits = VxGroupLimits(group_);
  SetLowerLimits(limits.xMin, limits.yMin);
  SetUpperLimits(limits.xMax, limits.yMax);
  status = TVxSetOptionsByPicturesPage::InitPage();
  if (status != kQsaOk) return status;
  for (const ButtonPlace& place : kButtonPlaces)
    PlaceButton(place.button, place.left, place.top, place.right - place.left, place.bottom - place.top);
  // Reset and undo beside the value columns, not over the second one nor
  // over the view buttons below it, and wide enough for their texts
  // between the buttons' rounded ends.
  PlaceResetOrUndo(true, 577, 505, 78, 44);
  // Starts at 551, two below the end of the reset button at 505 + 44 = 549.
  PlaceResetOrUndo(false, 577, 551, 78, 44);
  HideFirstButtonPair(1);
  HideSecondButtonPair();
  // The texts must exist before UpdateAxisTexts at the end fills them, and the group buttons
  // before StyleGroupButtons draws them.
  CreateTexts();
  CreateGroupButtons();
  StyleGroupButtons();
  // Needs the base image and the preview transform, so it comes after the base set-up. The
  // original mode makes no preview transform and keeps the base page's reference.
  if (!originalMode_) ReplaceReferenceImage();
  UpdateAxisTexts();
  return kQsaOk;
}

void TVxEditorSetOptionsByPicturesPage::CreateTexts() {
  for (int k = 0; k < kVxVariationCount; ++k) {
    const ValuePlace& place = kValuePlaces[k];
    // AddItem fills in the item number that Create then ties the control to, so each pair of calls
    // has to keep this order.
    AddItem(&labelItems_[k], place.labelLeft, place.top, place.labelWidth, kValueRowHeight);
    labels_[k].Create(this, labelItems_[k], QsaGetString(place.text), kVxTextLeft | kVxTextTop, 1, "");
    ApplyTextStyle(&labels_[k], 9);
    AddItem(&valueItems_[k], place.valueLeft, place.top, 35, kValueRowHeight);
    // Created empty; the numbers come from UpdateAxisTexts.
    values_[k].Create(this, valueItems_[k], "", kVxTextLeft | kVxTextTop, 1, "");
    ApplyTextStyle(&values_[k], 10);
    values_[k].SetBold(1);
  }
}

void TVxEditorSetOptionsByPicturesPage::CreateGroupButtons() {
  for (int g = 0; g < kVxGroupCount; ++g) {
    const GroupPlace& place = kGroupPlaces[g];
    AddItem(&groupItems_[g], place.left, kGroupTop, place.width, kGroupHeight);
    groupButtons_[g].Create(this, groupItems_[g], place.picture, QsaGetString(place.text), 1, QsaRect{});
    groupButtons_[g].SetTextStyle(1);
  }
  // Just the starting group is checked; SelectGroup moves the mark later.
  groupButtons_[group_].SetChecked(1);
}

void TVxEditorSetOptionsByPicturesPage::StyleGroupButtons() {
  // Saturation uses the x axis alone, so its y axis is hidden; the other groups bring it back.
  SetYAxisVisible(group_ != kVxGroupSaturation);
  SetBackgroundImage(kGroupPlaces[group_].background);
  for (TVxJpegTextButton& button : groupButtons_) button.Draw();
}

// Makes another group current. The group being left loses nothing, because its position stays in
// positions_ and is put back into the matrix when it is chosen again.
void TVxEditorSetOptionsByPicturesPage::SelectGroup(int32_t group) {
  for (TVxJpegTextButton& button : groupButtons_) button.SetChecked(0);
  groupButtons_[group].SetChecked(1);
  group_ = group;
  // Kept in the wizard data so that a newly constructed page opens with the same group.
  data_->Int("EditedLastScope") = group;
  const VxAxisLimits limits = VxGroupLimits(group);
  // The limits change before the position does: coming from saturation, the y range is still 0..0
  // and would not hold the new group's y.
  SetLowerLimits(limits.xMin, limits.yMin);
  SetUpperLimits(limits.xMax, limits.yMax);
  StyleGroupButtons();
  SetPositionX(positions_.x[group]);
  SetPositionY(int16_t(-positions_.y[group]));
  // The pictures on show were computed for the previous group's axes, so none of them can be kept.
  InvalidateAllPreviews();
  Refresh();
  ::InvalidateRect(GetHWND(), nullptr, TRUE);
}

QsaStatus TVxEditorSetOptionsByPicturesPage::OnItemClicked(int16_t item) {
  // An item number of 0 belongs to a button that has not been created, so it must not match a
  // click on item 0.
  for (int g = 0; g < kVxGroupCount; ++g)
    if (item == groupItems_[g] && item != 0) {
      SelectGroup(g);
      return kQsaOk;
    }
  // Everything but the group buttons, such as the matrix and the view buttons, is the base page's
  // business.
  return TVxSetOptionsByPicturesPage::OnItemClicked(item);
}

// The one place where a position chosen in the matrix enters positions_ for good. All seven values
// are then rewritten from there, so the texts and the stored positions agree.
void TVxEditorSetOptionsByPicturesPage::UpdateAxisTexts() {
  TVxSetOptionsByPicturesPage::UpdateAxisTexts();
  positions_.x[group_] = GetPositionX();
  // Saturation always keeps y at 0, whatever the matrix reports.
  positions_.y[group_] = int16_t(group_ == kVxGroupSaturation ? 0 : -GetPositionY());
  // The base page may ask for an update before CreateTexts has run; the item number is still 0
  // then and the text is left alone.
  for (int k = 0; k < kVxVariationCount; ++k)
    if (valueItems_[k]) values_[k].SetText(std::to_string(VxPositionPercent(PositionOf(positions_, k))).c_str(), 0);
}

// The test image as the previews start from it: in the profile's space
// (a copy of the zoom picture in the original mode).
QsaStatus TVxEditorSetOptionsByPicturesPage::PrepareImage() {
  // The picture fills one matrix area less the margin on both sides: an area 100 wide with a
  // margin of 5 leaves 90.
  const int32_t width = GetMatrix().areaWidth - 2 * GetMatrix().margin;
  const int32_t height = GetMatrix().areaHeight - 2 * GetMatrix().margin;
  QsaPixmap* zooming = data_->Pixmap("TestImageForZooming");
  QsaPixmap* test = data_->Pixmap("TestImage");
  if (!zooming || !test) return kQsaBadArgument;
  QsaPixmap* zoom = QsaScalePixmap(zooming, nullptr, width, height);
  if (!zoom) return kQsaOutOfMemory;
  // The accessor gives the base page's own slot, so the old picture is released before the new one
  // takes its place.
  QsaDisposePixmap(ZoomImage());
  ZoomImage() = zoom;
  QsaPixmap* source = nullptr;
  QsaStatus status = kQsaOk;
  if (originalMode_) {
    source = QsaDuplicatePixmap(zoom);
  } else {
    QsaPixmap* scaled = QsaScalePixmap(test, nullptr, width, height);
    if (!scaled) return kQsaOutOfMemory;
    const uint32_t space = data_->ProfileSpace();
    // An image already in the profile's space needs no conversion; the scaled copy itself becomes
    // the source and must not be disposed here.
    if (QsaGetPixmapColorSpace(test) == space) {
      source = scaled;
    } else {
      QsaProfileRec* edited = nullptr;
      QsaTransform* toProfile = nullptr;
      status = QsaICCOpenProfile(&edited, &data_->EditedPath());
      if (status == kQsaOk)
        status = MakeTransform(QsaGetPixmapColorSpace(test), space, edited, 4, nullptr, 0, &toProfile);
      if (status == kQsaOk) status = QsaConvertPixmap(scaled, &source, toProfile, nullptr, nullptr, nullptr);
      QsaICCDisposeTransform(toProfile);
      if (edited) QsaICCFreeProfile(edited);
      // The conversion delivers a separate pixmap, so the scaled copy ends here whether or not it
      // succeeded.
      QsaDisposePixmap(scaled);
    }
  }
  // Leaving before the swap keeps the previous base image in place when the conversion failed.
  if (status != kQsaOk) return status;
  if (!source) return kQsaOutOfMemory;
  QsaDisposePixmap(BaseImage());
  BaseImage() = source;
  return kQsaOk;
}

// Both profiles are open only while the transforms are being made. They are released on every
// path, including when the second one could not be opened.
QsaStatus TVxEditorSetOptionsByPicturesPage::CreateDisplayTransforms() {
  QsaProfileRec* screen = nullptr;
  QsaProfileRec* edited = nullptr;
  QsaStatus status = OpenScreenProfile(&screen);
  if (status == kQsaOk) status = QsaICCOpenProfile(&edited, &data_->EditedPath());
  if (status == kQsaOk) status = MakeProfileTransforms(edited, screen);
  if (edited) QsaICCFreeProfile(edited);
  if (screen) QsaICCFreeProfile(screen);
  return status;
}

// Without a screen profile the colour library shows its own RGB: the
// display transforms stay null, or in the printer direction end in the
// edited profile's Lab.
QsaStatus TVxEditorSetOptionsByPicturesPage::MakeProfileTransforms(QsaProfileRec* edited, QsaProfileRec* screen) {
  const uint32_t space = data_->ProfileSpace();
  QsaStatus status = kQsaOk;
  // The quick preview needs its own set: toLab_ and fromLab_ carry a pixel into Lab and back for
  // the filter, and preview_ takes the finished picture to Lab. Display transform 0 then leads
  // from Lab to the screen.
  if (!originalMode_) {
    status = MakeTransform(space, kQsaSigLab, edited, 4, nullptr, 0, &preview_);
    if (status == kQsaOk && screen)
      status = MakeTransform(kQsaSigLab, kQsaSigRGB, screen, 0, nullptr, 0, &DisplayTransform(0));
    if (status == kQsaOk) status = MakeTransform(kQsaSigLab, space, edited, 0, nullptr, 0, &fromLab_);
    if (status == kQsaOk) status = MakeTransform(space, kQsaSigLab, edited, 0, nullptr, 0, &toLab_);
  }
  const bool printer = data_->Text("EditDirection") == "Printer";
  // Slot 0 belongs to the quick previews and slot 1 to the exact ones. Outside the original mode
  // slot 0 was settled above, so the loop starts at 1; in the original mode both slots get the
  // same kind of transform.
  for (int which = originalMode_ ? 0 : 1; which < 2 && status == kQsaOk; ++which) {
    if (printer)
      status = VxPrinterDisplayTransform(edited, screen, &DisplayTransform(which));
    else if (screen)
      status = MakeTransform(kQsaSigLab, kQsaSigRGB, screen, 0, nullptr, 0, &DisplayTransform(which));
  }
  return status;
}

// The comparison's "before": the unedited preview source as it is shown.
void TVxEditorSetOptionsByPicturesPage::ReplaceReferenceImage() {
  QsaPixmap* reference = nullptr;
  if (data_->Text("EditDirection") == "Printer")
    reference = QsaDuplicatePixmap(BaseImage());
  else if (QsaConvertPixmap(BaseImage(), &reference, preview_, nullptr, nullptr, nullptr) != kQsaOk)
    reference = nullptr;
  // The old reference goes even when no new one could be made; the slot is then null.
  QsaDisposePixmap(ReferenceImage());
  ReferenceImage() = reference;
}

// Gathers what VxBuildEditedProfile needs. Location and grey curves are pointers into the wizard
// data and this page, so the result is meant for immediate use and not for keeping.
VxEditInputs TVxEditorSetOptionsByPicturesPage::EditInputs() const {
  VxEditInputs inputs;
  inputs.location = &data_->EditedPath();
  inputs.direction = data_->Text("EditDirection");
  inputs.positions = positions_;
  inputs.greyBase = &greyBase_.curves;
  inputs.imageSpace = data_->ProfileSpace();
  inputs.profileSpace = data_->ProfileSpace();
  return inputs;
}

// Edits a profile copy at the current positions and converts the picture through it. It takes over
// the pixmap: on success the old one is disposed and the converted one returned, on failure the
// same pixmap comes back unchanged. Callers must go on with the returned pointer only.
QsaPixmap* TVxEditorSetOptionsByPicturesPage::ExactPreview(QsaPixmap* pixmap) {
  // With true, just the single table used for previews is edited, which spares the work on the
  // others for each picture.
  QsaProfileRec* edited = VxBuildEditedProfile(EditInputs(), true);
  if (!edited) return pixmap;
  const uint32_t imageSpace = QsaGetPixmapColorSpace(pixmap);
  QsaTransform* transform = nullptr;
  const QsaStatus status = data_->Text("EditDirection") == "Printer"
                               ? MakeTransform(kQsaSigLab, data_->ProfileSpace(), edited, 0, nullptr, 0, &transform)
                               : MakeTransform(imageSpace, kQsaSigLab, edited, 4, nullptr, 0, &transform);
  QsaPixmap* converted = nullptr;
  if (status == kQsaOk && QsaConvertPixmap(pixmap, &converted, transform, nullptr, nullptr, nullptr) == kQsaOk &&
      converted) {
    QsaDisposePixmap(pixmap);
    pixmap = converted;
  }
  QsaICCDisposeTransform(transform);
  QsaICCFreeProfile(edited);
  return pixmap;
}

// Both ways of drawing read positions_, so the tried position is put there for the duration of the
// call and the user's own is restored afterwards. An early return in between would leave the tried
// position behind as the user's choice.
QsaPixmap* TVxEditorSetOptionsByPicturesPage::ComputePreview(QsaPixmap* pixmap, int16_t x, int16_t y, int flag) {
  const int16_t savedX = positions_.x[group_], savedY = positions_.y[group_];
  positions_.x[group_] = x;
  positions_.y[group_] = int16_t(group_ == kVxGroupSaturation ? 0 : -y);
  // The original mode goes the exact way whatever the flag says, since its quick transforms were
  // never made.
  if (!originalMode_ && flag != 0) {
    const VxPreviewTransforms transforms{toLab_, fromLab_, preview_};
    VxFastVariationPreview(&pixmap, positions_, group_, greyBase_, transforms);
  } else {
    pixmap = ExactPreview(pixmap);
  }
  positions_.x[group_] = savedX;
  positions_.y[group_] = savedY;
  return pixmap;
}

int32_t TVxEditorSetOptionsByPicturesPage::UnsavedWork() const {
  int16_t variations[kVxVariationCount];
  // Computed afresh from the positions, because this page writes "Variations" back only in its
  // destructor.
  VxVariationsFromPositions(positions_, variations);
  return data_->HoldsUnsavedEdits(variations) ? kVxUnsavedEdits : 0;
}

void TVxEditorSetOptionsByPicturesPage::OnNext() {
  // With false, all tables of the edit direction are changed. The data receives the profile before
  // the base class moves on.
  data_->ReplaceEditedProfile(VxBuildEditedProfile(EditInputs(), false));
  TVxSetOptionsByPicturesPage::OnNext();
}
