/*
 * Shows a test image as a matrix of previews, each with its own setting on two axes, and lets the
 * user move through the settings by mouse or keys. matrix_ holds the position, the limits, the
 * view and which cells are dirty; the page holds the pixmaps, transforms and controls. InitPage
 * creates the controls, then the Lab images, then the display transforms, as the previews need all
 * three. Click and OnKeyDown change matrix_ and call the update methods, and OnDraw paints the
 * result. OnNext reports whether a setting was changed and calls apply_.
 */
#include "wizard/core/vx_options_by_pictures_page_win32.h"

#include <algorithm>

#include "cmm/transform/color_transform.h"
#include "colorlib/icc/profile.h"
#include "colorlib/icc/profile_file.h"
#include "engine/api/tsmcore.h"
#include "framework/core/main_object.h"
#include "framework/core/messages.h"
#include "framework/core/property_tree.h"
#include "framework/core/string_tables.h"
#include "framework/platform/drawing_port_win32.h"
#include "framework/platform/paths.h"
#include "framework/platform/screen_profile_path.h"
#include "imaging/formats/pixmap_color.h"
#include "imaging/views/window_bitmaps_win32.h"
#include "wizard/core/vx_monitor_profile_status.h"
#include "wizard/core/vx_profiler_handler.h"
#include "wizard/core/vx_profiling_data.h"
#include "wizard/core/vx_text_layout.h"

namespace {

constexpr char kWholeMatrixPreference[] = "SetOptionsByPicturesWholeMatrix";
constexpr char kOnly3By3Preference[] = "SetOptionsByPicturesOnly3By3";
constexpr QsaRGB kMarkerGreen{0, 255, 0};
constexpr QsaRGB kBeyondTextColor{255, 255, 255};  // on the grey of 100
constexpr int16_t kBeyondTextInset = 6;
// The four codes must stay consecutive, because OnKeyDown tests them as one range.
constexpr int kKeyLeft = 14, kKeyRight = 15, kKeyUp = 16, kKeyDown = 17;

struct PictureButtonPlace {
  const char* picture;
  int32_t x, y, width, height;
};
// The entries must stand in the order of the kVxButton indexes, since CreateControls fills
// buttons_ and buttonItems_ by position and Click looks them up by index.
constexpr PictureButtonPlace kButtonPlaces[6] = {
    {"Variations3By3", 53, 488, 56, 41},          {"Variations5By5", 130, 488, 56, 41},
    {"VariationsZoomButton", 240, 488, 38, 37},   {"VariationsCompareButton", 293, 488, 38, 37},
    {"VariationsMatrixButton", 348, 488, 38, 37}, {"VariationsCrossButton", 401, 488, 38, 37},
};

QsaPropertyTree* Preferences() {
  TMainObj* main = TMainObj::GetMainObject();
  return main ? main->GetPreferences() : nullptr;
}

void Dispose(QsaPixmap*& pixmap) {
  QsaDisposePixmap(pixmap);
  // Clearing the caller's pointer keeps a later Dispose, such as the destructor's, from freeing
  // the pixmap a second time.
  pixmap = nullptr;
}

}  // namespace

TVxSetOptionsByPicturesPage::TVxSetOptionsByPicturesPage(TQsaObject* owner, const TVxPictureOptionsData& data,
                                                         int16_t profileSlot)
    : TVxWizardPage(owner, kVxOptionsByPicturesTemplate), data_(data) {
  // Slot 0 is swapped in and slots 1 and 2 are released; slot 2 is swapped in with nothing to
  // release; -1 leaves the handler alone.
  if (profileSlot != -1 && data_.profilerHandler) {
    data_.profilerHandler->Swap(profileSlot);
    for (int slot = profileSlot + 1; slot <= 2; ++slot) data_.profilerHandler->Release(slot);
  }
}

TVxSetOptionsByPicturesPage::~TVxSetOptionsByPicturesPage() {
  Dispose(base_);
  Dispose(before_);
  Dispose(zoomImage_);
  delete pixelTransform_;
  for (QsaTransform* transform : display_) QsaICCDisposeTransform(transform);
}

// The page takes ownership, so the transform must come from new. Once set, it makes PreviewAt work
// on the pixels directly instead of calling ComputePreview; null goes back to ComputePreview.
void TVxSetOptionsByPicturesPage::SetPixelTransform(TVxPilotPixelTransform* transform) {
  delete pixelTransform_;
  pixelTransform_ = transform;
}

void TVxSetOptionsByPicturesPage::SetLowerLimits(int16_t x, int16_t y) {
  matrix_.lowerX = x;
  matrix_.lowerY = y;
}

void TVxSetOptionsByPicturesPage::SetUpperLimits(int16_t x, int16_t y) {
  matrix_.upperX = x;
  matrix_.upperY = y;
}

// A null label or unit counts as empty. The factor also selects the kind of text: 0 makes
// UpdateAxisTexts show the on or off word instead of a number, and a negative one makes
// BeyondMessage exchange lowest and highest.
void TVxSetOptionsByPicturesPage::SetYAxisLabel(const char* label, const char* unit, int32_t factor) {
  yLabel_ = label ? label : "";
  yUnit_ = unit ? unit : "";
  yFactor_ = factor;
}

void TVxSetOptionsByPicturesPage::SetXAxisLabel(const char* label, const char* unit, int32_t factor) {
  xLabel_ = label ? label : "";
  xUnit_ = unit ? unit : "";
  xFactor_ = factor;
}

void TVxSetOptionsByPicturesPage::SetMatrixOrigin(int16_t left, int16_t top) {
  matrix_.areaLeft = left;
  matrix_.areaTop = top;
}

void TVxSetOptionsByPicturesPage::SetYMarkerOffset(int16_t h, int16_t v) {
  matrix_.yMarkerH = h;
  matrix_.yMarkerV = v;
}

void TVxSetOptionsByPicturesPage::SetXMarkerOffset(int16_t h, int16_t v) {
  matrix_.xMarkerH = h;
  matrix_.xMarkerV = v;
}

// Fixes the matrix to one size by taking away the choice. It has to come after InitPage, which
// creates these buttons and sets coarse from the stored preference.
void TVxSetOptionsByPicturesPage::HideFirstButtonPair(int coarse) {
  ShowItem(buttonItems_[kVxButton3By3], false);
  ShowItem(buttonItems_[kVxButton5By5], false);
  buttons_[kVxButton3By3].SetVisible(0);
  buttons_[kVxButton5By5].SetVisible(0);
  matrix_.coarse = uint8_t(coarse != 0);
}

// What it hides are the two axis texts; no button is touched.
void TVxSetOptionsByPicturesPage::HideSecondButtonPair() {
  xText_.SetVisible(0);
  yText_.SetVisible(0);
}

// With a switch the y axis has two positions, 0 for off and 1 for on, and they come from the
// toggle button, not from matrix_.
int16_t TVxSetOptionsByPicturesPage::GetPositionY() const {
  return HasSwitch() ? int16_t(switch_.IsChecked() ? 1 : 0) : matrix_.y;
}

void TVxSetOptionsByPicturesPage::Refresh() {
  UpdatePreviews();
  UpdateCellVisibility();
  UpdateAxisTexts();
}

QsaStatus TVxSetOptionsByPicturesPage::InitPage() {
  SetWaitCursor();
  QsaStatus status = TVxWizardPage::InitPage();
  if (status != kQsaOk) {
    SetArrowCursor();
    return status;
  }
  imageWidth_ = data_.testImage ? data_.testImage->width : 0;
  imageHeight_ = data_.testImage ? data_.testImage->height : 0;
  CreateControls();
  if (!pictureName_.empty()) SetBackgroundImage(pictureName_.c_str());
  status = PrepareImage();
  if (status == kQsaOk) {
    // before_ keeps the image without any setting for the compare view, so it is copied from the
    // fresh base_.
    before_ = QsaDuplicatePixmap(base_);
    status = before_ ? CreateDisplayTransforms() : QsaStatus(kQsaOutOfMemory);
  }
  QsaPropertyTree* preferences = Preferences();
  // Both preferences default to 1, which gives the whole matrix in 3 by 3. They are read before
  // Refresh because coarse decides the size of the previews, and after CreateControls because
  // CheckViewButtons needs the buttons.
  matrix_.wholeMatrix = uint8_t(QsaGetBoolProperty(preferences, kWholeMatrixPreference, 1) == 1);
  matrix_.coarse = uint8_t(QsaGetBoolProperty(preferences, kOnly3By3Preference, 1) == 1);
  CheckViewButtons();
  if (status == kQsaOk) Refresh();
  SetArrowCursor();
  return status;
}

void TVxSetOptionsByPicturesPage::CreateControls() {
  // The item numbers must be consecutive: Click takes item - firstPreview_ as the picture's index,
  // and the loop that hides the placeholder windows runs from firstPreview_ through the zoom and
  // after items to beforeItem_. No other item may be taken in between.
  for (int16_t k = 0; k < kVxMatrixCells; ++k) {
    int16_t item = 0;
    TakeItemId(&item);
    if (k == 0) firstPreview_ = item;
    previews_[k].Attach(this, item);
    previews_[k].Show(false);
  }
  TakeItemId(&zoomItem_);
  TakeItemId(&afterItem_);
  TakeItemId(&beforeItem_);
  zoomPicture_.Attach(this, zoomItem_);
  afterPicture_.Attach(this, afterItem_);
  beforePicture_.Attach(this, beforeItem_);
  // The pictures are drawn by the page: their placeholder windows would
  // cover them.
  for (int16_t item = firstPreview_; item <= beforeItem_; ++item) ShowItemRaw(item, false);
  PlacePictures();
  for (int b = 0; b < 6; ++b) {
    const PictureButtonPlace& place = kButtonPlaces[b];
    AddItem(&buttonItems_[b], place.x, place.y, place.width, place.height);
    buttons_[b].Create(this, buttonItems_[b], place.picture, "", 1, QsaRect{});
  }
  AddItem(&resetItem_, 494, 482, 120, 44);
  reset_.CreateButton3(this, resetItem_, QsaGetString(kVxTextPicturesReset), QsaRect{13, 18, 14, 18});
  AddItem(&undoItem_, 494, 527, 120, 44);
  undo_.CreateButton3(this, undoItem_, QsaGetString(kVxTextPicturesUndo), QsaRect{13, 18, 14, 18});
  undo_.SetEnabled(matrix_.CanUndo());
  // These texts start empty and without a place; UpdateBeyondTexts later lays each over its cell.
  for (TVxStaticTextControl& text : beyond_) {
    text.CreateAt(this, QsaRect{}, "", kVxTextCentred | kVxTextMiddle | kVxTextWrap, 1, "");
    text.SetTextColor(kBeyondTextColor);
  }
  AddItem(&xTextItem_, 53, 550, 400, 20);
  xText_.Create(this, xTextItem_, "", kVxTextLeft | kVxTextTop, 1, "");
  // This item carries either the toggle button or the y text, so Click and UpdateAxisTexts ask
  // HasSwitch before they use one of them.
  AddItem(&yTextItem_, 53, 570, 400, 20);
  if (HasSwitch())
    switch_.CreateToggleButton(this, yTextItem_, switchLabel_.c_str(), kVxTextLeft | kVxTextMiddle, QsaRect{});
  else
    yText_.Create(this, yTextItem_, "", kVxTextLeft | kVxTextTop, 1, "");
}

// The zoom picture and the comparison pictures in the matrix area.
void TVxSetOptionsByPicturesPage::PlacePictures() {
  const VxCellRect zoom = matrix_.ZoomRect(imageWidth_, imageHeight_);
  PlaceItem(zoomItem_, zoom.left, zoom.top, zoom.width, zoom.height);
  VxCellRect before, after;
  matrix_.CompareRects(imageWidth_, imageHeight_, &before, &after);
  PlaceItem(beforeItem_, before.left, before.top, before.width, before.height);
  PlaceItem(afterItem_, after.left, after.top, after.width, after.height);
}

QsaStatus TVxSetOptionsByPicturesPage::PrepareImage() {
  if (!data_.testImage) return kQsaBadArgument;
  // Scaling comes first, so the conversion to Lab handles only as many pixels as the matrix area
  // shows. An area width of 500 with a margin of 5 gives 490.
  QsaPixmap* scaled = QsaScalePixmap(data_.testImage, nullptr, matrix_.areaWidth - 2 * matrix_.margin,
                                     matrix_.areaHeight - 2 * matrix_.margin);
  if (!scaled) return kQsaOutOfMemory;
  QsaStatus status = kQsaOk;
  QsaPixmap* lab = nullptr;
  TsmHandle* engine = data_.profiling ? data_.profiling->engineHandle : nullptr;
  // With an engine, its profile defines how the image's colours become Lab; without one, the
  // colour library's own conversion does.
  if (engine) {
    QsaProfileRec* profile = nullptr;
    QsaTransform* toLab = nullptr;
    int16_t intent = 0;
    status = TSMGetProfileRef(engine, &profile);
    if (status == kQsaOk)
      status = QsaICCCreateTransform(QsaGetPixmapColorSpace(scaled), kQsaSigLab, 1, &profile, &intent, 0, &toLab);
    if (status == kQsaOk) status = QsaConvertPixmap(scaled, &lab, toLab, nullptr, nullptr, nullptr);
    QsaICCDisposeTransform(toLab);
  } else {
    status = QsaConvertPixmapToSpace(scaled, &lab, kQsaSigLab, nullptr, nullptr);
  }
  QsaDisposePixmap(scaled);
  if (status != kQsaOk) return status;
  // The former images go only after the new one is complete, so a failed conversion leaves them
  // usable.
  Dispose(base_);
  Dispose(zoomImage_);
  base_ = lab;
  zoomImage_ = QsaDuplicatePixmap(base_);
  return zoomImage_ ? kQsaOk : kQsaOutOfMemory;
}

// Success with a null profile is a regular result: the screen has no profile, or it does not read
// and the previews go on without it. Only an overlong path is an error. The caller frees the
// profile.
QsaStatus TVxSetOptionsByPicturesPage::OpenScreenProfile(QsaProfileRec** screen) {
  *screen = nullptr;
  const KesaString::Utilities::String path = GetScreenProfilePath(GetMonitorIndex());
  if (path.Length() == 0) return kQsaOk;
  if (path.Length() >= kQsaPathSize) return kQsaBadArgument;
  // The record belongs to the profiling data, not to the page; without that data none is kept and
  // the box can come again.
  std::string* told = data_.profiling ? &data_.profiling->toldDamagedDisplayProfile : nullptr;
  *screen = VxOpenDisplayProfileForPreviews(path.CStr(), GetHWND(), told);
  return kQsaOk;
}

QsaStatus TVxSetOptionsByPicturesPage::CreateDisplayTransforms() {
  QsaProfileRec* screen = nullptr;
  QsaStatus status = OpenScreenProfile(&screen);
  if (status == kQsaOk && !screen) return kQsaOk;  // the colour library's own RGB
  const int16_t intents[1] = {0};
  // The first transform serves the matrix cells, the second the zoom and compare pictures. After a
  // failure the remaining ones are not attempted.
  for (QsaTransform*& transform : display_)
    if (status == kQsaOk) status = QsaICCCreateTransform(kQsaSigLab, kQsaSigRGB, 1, &screen, intents, 0, &transform);
  // The profile is needed only while the transforms are made, and it is freed after a failed
  // creation too.
  if (screen) QsaICCFreeProfile(screen);
  return status;
}

// Applies the setting of one place in the matrix to a copy, so the pixmap passed in stays
// unchanged and can serve further cells. Column and row count from 0, and kVxMatrixCentre for both
// means the current position. The caller disposes of the result, which is null on failure.
QsaPixmap* TVxSetOptionsByPicturesPage::PreviewAt(QsaPixmap* pixmap, int16_t column, int16_t row, int flag) {
  QsaPixmap* copy = QsaDuplicatePixmap(pixmap);
  if (!copy) return nullptr;
  const int16_t x = int16_t(matrix_.x + VxPictureOffset(int16_t(column - kVxMatrixCentre)));
  const int16_t y = int16_t(matrix_.y + VxPictureOffset(int16_t(row - kVxMatrixCentre)));
  if (pixelTransform_) {
    pixelTransform_->SetParameters(x, y);
    QsaApplyPixelTransform(copy, nullptr, pixelTransform_);
    return copy;
  }
  QsaPixmap* preview = ComputePreview(copy, x, y, flag);
  // ComputePreview may return the copy itself or another pixmap. The copy is freed in the second
  // case, and also when the result is null.
  if (preview != copy) QsaDisposePixmap(copy);
  return preview;
}

// The pixmap shown in the picture (which takes the bitmap), stretched over
// the picture's place: the images are scaled to the matrix area's and the
// cells' sizes, not to the image's proportions, which the places keep;
// false when no bitmap could be made.
bool TVxSetOptionsByPicturesPage::ShowPixmap(TDisplayDataPictureCntrl& picture, QsaPixmap* pixmap,
                                             const QsaTransform* transform, const VxCellRect& place) {
  QsaPixmap* stretched = nullptr;
  // Without a difference in size stretched stays null and the pixmap is shown directly.
  if (pixmap && place.width > 0 && place.height > 0 && (pixmap->width != place.width || pixmap->height != place.height))
    stretched = QsaScalePixmap(pixmap, nullptr, place.width, place.height);
  HBITMAP bitmap = nullptr;
  if (pixmap) QsaPixmapToDisplayBitmap(stretched ? stretched : pixmap, transform, GetHWND(), &bitmap);
  QsaDisposePixmap(stretched);
  // When no bitmap was made the picture keeps what it had, and the callers for the matrix cells
  // hide it on the false result.
  if (bitmap) picture.SetBitmap(bitmap);
  return bitmap != nullptr;
}

void TVxSetOptionsByPicturesPage::ShowGrey(TDisplayDataPictureCntrl& picture, const VxCellRect& place) {
  QsaPixmap* grey = nullptr;
  const uint8_t value[3] = {100, 100, 100};
  // One pixel is enough, because ShowPixmap stretches it over the whole place. If it cannot be
  // allocated, grey stays null and the picture is hidden.
  if (QsaAllocPixmap(&grey, 1, 1, 0, kQsaSigRGB, 8) == kQsaOk) QsaSetPixel(grey, 0, 0, value);
  if (!ShowPixmap(picture, grey, nullptr, place)) picture.Show(false);
  QsaDisposePixmap(grey);
}

void TVxSetOptionsByPicturesPage::UpdatePreviews() {
  SetWaitCursor();
  // Visibility has to be settled first: the loop passes over hidden pictures and leaves their
  // cells dirty until they are shown.
  UpdateCellVisibility();
  VxCellRect cells[kVxMatrixCells];
  LayoutCells(cells);
  const int32_t n = matrix_.coarse ? 3 : 5;
  // With an area width of 500 and a margin of 5, three columns give (500 - 15) / 3 = 161 pixels
  // and five give (500 - 25) / 5 = 95. The height is divided by the rows in use, at most n, so
  // rows must not be 0.
  const int32_t width = (matrix_.areaWidth - n * matrix_.margin) / n;
  const int32_t height = (matrix_.areaHeight - n * matrix_.margin) / std::min<int32_t>(matrix_.rows, n);
  QsaPixmap* cellImage = nullptr;
  for (int16_t cell = 0; cell < kVxMatrixCells; ++cell) {
    TDisplayDataPictureCntrl& picture = previews_[matrix_.PictureOfCell(cell)];
    if (!picture.IsVisible() || !matrix_.IsDirty(cell)) continue;
    // Marked before the work, so a cell whose preview fails is not tried again until something
    // makes it dirty.
    matrix_.SetClean(cell);
    if (!matrix_.InLimits(matrix_.CellX(cell), matrix_.CellY(cell))) {
      ShowGrey(picture, cells[cell]);
      continue;
    }
    // The image in cell size is made when the first cell needs it and then shared; a matrix with
    // only clean or grey cells never scales it.
    if (!cellImage && base_) cellImage = QsaScalePixmap(base_, nullptr, width, height);
    // Cells are numbered in rows of five, also in the 3 by 3 view: cell 7 is column 2, row 1.
    QsaPixmap* preview = cellImage ? PreviewAt(cellImage, int16_t(cell % 5), int16_t(cell / 5), 1) : nullptr;
    if (!ShowPixmap(picture, preview, display_[0], cells[cell])) picture.Show(false);
    if (preview != cellImage) QsaDisposePixmap(preview);
  }
  QsaDisposePixmap(cellImage);
  UpdateBeyondTexts();
  SetArrowCursor();
}

// "Exposure: 0 is the lowest setting": the axis text at the limit passed.
std::string TVxSetOptionsByPicturesPage::BeyondMessage(int16_t cell) const {
  VxPassedLimit passed{};
  if (!matrix_.PassedLimit(cell, &passed)) return "";
  const std::string& label = passed.onX ? xLabel_ : yLabel_;
  if (label.empty()) return QsaGetString(kVxTextPicturesBeyond);
  const int32_t factor = passed.onX ? xFactor_ : yFactor_;
  // Passing the lower limit with factor 1 compares true with true and gives the lowest setting;
  // with factor -1 it compares true with false and gives the highest.
  const bool lowest = passed.below == (factor >= 0);  // a negative factor shows the axis reversed
  return QsaFillInString(QsaGetString(lowest ? kVxTextPicturesLowest : kVxTextPicturesHighest),
                         {TVxPictureMatrix::AxisText(label, passed.limit, factor, passed.onX ? xUnit_ : yUnit_)});
}

void TVxSetOptionsByPicturesPage::UpdateBeyondTexts() {
  for (int16_t cell = 0; cell < kVxMatrixCells; ++cell) {
    TVxStaticTextControl& text = beyond_[cell];
    // Hidden cells are handled as well, so that a text left from an earlier view is emptied.
    const bool shown = matrix_.IsCellShown(cell);
    QsaRect place{};
    // The place is read back from the picture's item, so LayoutCells must have run before.
    if (shown) GetItemRect(previews_[matrix_.PictureOfCell(cell)].GetItemId(), &place);
    QsaInsetRect(&place, kBeyondTextInset, kBeyondTextInset);
    text.SetRect(place);
    text.SetText(shown ? BeyondMessage(cell).c_str() : "", 0);
  }
}

void TVxSetOptionsByPicturesPage::UpdateCellVisibility() {
  zoomPicture_.Show(matrix_.zoom != 0);
  afterPicture_.Show(matrix_.compare != 0);
  beforePicture_.Show(matrix_.compare != 0);
  for (int16_t cell = 0; cell < kVxMatrixCells; ++cell)
    previews_[matrix_.PictureOfCell(cell)].Show(matrix_.IsCellShown(cell));
}

void TVxSetOptionsByPicturesPage::LayoutCells(VxCellRect cells[kVxMatrixCells]) {
  matrix_.LayoutCells(imageWidth_, imageHeight_, cells);
  // Only shown cells are moved; a hidden picture keeps its old place until it is shown and laid
  // out again.
  for (int16_t cell = 0; cell < kVxMatrixCells; ++cell)
    if (matrix_.IsCellShown(cell))
      PlaceItem(previews_[matrix_.PictureOfCell(cell)].GetItemId(), cells[cell].left, cells[cell].top,
                cells[cell].width, cells[cell].height);
}

void TVxSetOptionsByPicturesPage::MoveBy(int16_t columnOffset, int16_t rowOffset, bool record) {
  const bool matrixView = !matrix_.zoom && !matrix_.compare;
  if (matrixView && (columnOffset != 0 || rowOffset != 0)) {
    // The clicked cell takes the highlight while the previews are computed.
    const int16_t centre = centreCell_;
    // centreCell_ counts from 1 in rows of five, so one column right and one row down adds 1 + 5 =
    // 6.
    centreCell_ = int16_t(centre + columnOffset + 5 * rowOffset);
    if (matrix_.InLimits(matrix_.x + VxPictureOffset(columnOffset), matrix_.y + VxPictureOffset(rowOffset))) {
      Invalidate();
      // Paints at once; Invalidate alone would let the highlight appear only after the previews
      // are computed. A target outside the limits gets no such repaint.
      UpdateWindow(GetHWND());
    }
    // The highlight goes back because the settings move under it: the chosen setting becomes the
    // centre cell's.
    centreCell_ = centre;
  }
  if (!matrix_.MoveBy(columnOffset, rowOffset, record)) return;
  undo_.SetEnabled(matrix_.CanUndo());
  if (matrix_.zoom) UpdateZoom();
  if (matrix_.compare) UpdateCompare();
  UpdatePreviews();
  UpdateAxisTexts();
  Invalidate();
}

void TVxSetOptionsByPicturesPage::UpdateZoom() {
  // Skips the work when the picture already shows this position. Reset and undo put 32767 here to
  // force a new computation.
  if (lastZoom_[0] == matrix_.x && lastZoom_[1] == matrix_.y) return;
  lastZoom_[0] = matrix_.x;
  lastZoom_[1] = matrix_.y;
  if (!zoomImage_) return;
  SetWaitCursor();
  QsaPixmap* preview = PreviewAt(zoomImage_, kVxMatrixCentre, kVxMatrixCentre, 0);
  ShowPixmap(zoomPicture_, preview, display_[1], matrix_.ZoomRect(imageWidth_, imageHeight_));
  if (preview != zoomImage_) QsaDisposePixmap(preview);
  SetArrowCursor();
}

void TVxSetOptionsByPicturesPage::UpdateCompare() {
  if (lastCompare_[0] == matrix_.x && lastCompare_[1] == matrix_.y) return;
  lastCompare_[0] = matrix_.x;
  lastCompare_[1] = matrix_.y;
  if (!zoomImage_ || !before_) return;
  SetWaitCursor();
  // Each picture gets half the area in both directions, and ShowPixmap then stretches it to its
  // exact place.
  const int32_t width = matrix_.areaWidth / 2, height = matrix_.areaHeight / 2;
  VxCellRect beforePlace, afterPlace;
  matrix_.CompareRects(imageWidth_, imageHeight_, &beforePlace, &afterPlace);
  QsaPixmap* half = QsaScalePixmap(zoomImage_, nullptr, width, height);
  QsaPixmap* preview = half ? PreviewAt(half, kVxMatrixCentre, kVxMatrixCentre, 0) : nullptr;
  ShowPixmap(afterPicture_, preview, display_[1], afterPlace);
  if (preview != half) QsaDisposePixmap(preview);
  QsaDisposePixmap(half);
  // before_ is scaled in the same way but does not pass through PreviewAt, which is what makes it
  // the picture without settings.
  QsaPixmap* before = QsaScalePixmap(before_, nullptr, width, height);
  ShowPixmap(beforePicture_, before, display_[1], beforePlace);
  QsaDisposePixmap(before);
  SetArrowCursor();
}

// Zoom and compare exclude each other; either unchecks the matrix views.
void TVxSetOptionsByPicturesPage::SetView(bool zoom, bool compare) {
  matrix_.zoom = uint8_t(zoom);
  matrix_.compare = uint8_t(compare);
  buttons_[kVxButtonZoom].SetChecked(zoom);
  buttons_[kVxButtonCompare].SetChecked(compare);
  const bool matrixView = !zoom && !compare;
  buttons_[kVxButtonMatrix].SetChecked(matrixView && matrix_.wholeMatrix);
  buttons_[kVxButtonCross].SetChecked(matrixView && !matrix_.wholeMatrix);
  // The position can change while zoom or compare is open, so all cells are marked dirty and get
  // computed anew on the return to the matrix.
  if (!matrixView) matrix_.InvalidateAll();
}

void TVxSetOptionsByPicturesPage::CheckViewButtons() {
  buttons_[kVxButton3By3].SetChecked(matrix_.coarse);
  buttons_[kVxButton5By5].SetChecked(!matrix_.coarse);
  // Passing the present view back leaves it as it is and only brings the buttons in line with
  // matrix_.
  SetView(matrix_.zoom, matrix_.compare);
}

QsaStatus TVxSetOptionsByPicturesPage::OnItemClicked(int16_t item) { return Click(item, IsCompletedClick(item, item)); }

QsaStatus TVxSetOptionsByPicturesPage::Click(int16_t item, bool completed) {
  if (item < firstPreview_) return kQsaOk;
  if (item < firstPreview_ + kVxMatrixCells) {
    const int16_t cell = matrix_.CellOfPicture(int16_t(item - firstPreview_));
    // A picture without a cell gives a negative number, and cells outside the present view do not
    // react.
    if (!completed || cell < 0 || !matrix_.IsCellShown(cell)) return kQsaOk;
    // cell counts from 0 and centreCell_ from 1. A click beside the centre moves there, and a
    // click on the centre opens the zoom view.
    if (cell + 1 != centreCell_) {
      MoveBy(int16_t(cell % 5 - kVxMatrixCentre), int16_t(cell / 5 - kVxMatrixCentre), true);
      // MoveBy has already updated and invalidated the page, so the common end of this method is
      // not needed.
      return kQsaOk;
    }
    SetView(true, false);
    UpdateZoom();
  } else if (item == zoomItem_) {
    if (!completed) return kQsaOk;
    SetView(false, false);
    UpdatePreviews();
  } else if (item == buttonItems_[kVxButtonZoom]) {
    if (matrix_.zoom) return kQsaOk;
    SetView(true, false);
    UpdateZoom();
  } else if (item == afterItem_ || item == beforeItem_) {
    if (!completed) return kQsaOk;
    SetView(false, false);
    UpdatePreviews();
  } else if (item == buttonItems_[kVxButtonCompare]) {
    if (matrix_.compare) return kQsaOk;
    SetView(false, true);
    UpdateCompare();
  } else if (item == buttonItems_[kVxButtonMatrix] || item == buttonItems_[kVxButtonCross]) {
    const bool whole = item == buttonItems_[kVxButtonMatrix];
    // The button of the view already shown does nothing, but from zoom or compare either button
    // leads back to the matrix.
    if (!matrix_.zoom && !matrix_.compare && matrix_.wholeMatrix == whole) return kQsaOk;
    matrix_.wholeMatrix = uint8_t(whole);
    SetView(false, false);
    UpdatePreviews();
  } else if (item == buttonItems_[kVxButton3By3] || item == buttonItems_[kVxButton5By5]) {
    matrix_.coarse = uint8_t(item == buttonItems_[kVxButton3By3]);
    // The other matrix size gives the cells another pixel size, so no existing preview can be
    // kept.
    matrix_.InvalidateAll();
    UpdatePreviews();
  } else if (item == resetItem_) {
    // These values make UpdateZoom and UpdateCompare compute again instead of trusting the
    // position they last drew.
    lastZoom_[0] = lastZoom_[1] = lastCompare_[0] = lastCompare_[1] = 32767;
    if (matrix_.Reset()) {
      if (matrix_.zoom) UpdateZoom();
      if (matrix_.compare) UpdateCompare();
      UpdatePreviews();
      UpdateAxisTexts();
    }
    undo_.SetEnabled(0);
  } else if (item == undoItem_) {
    if (!matrix_.CanUndo()) return kQsaOk;
    lastZoom_[0] = lastZoom_[1] = lastCompare_[0] = lastCompare_[1] = 32767;
    matrix_.Undo();
    undo_.SetEnabled(matrix_.CanUndo());
    if (matrix_.zoom) UpdateZoom();
    if (matrix_.compare) UpdateCompare();
    UpdatePreviews();
    UpdateAxisTexts();
  } else if (HasSwitch() && item == yTextItem_) {
    // The switch does not touch matrix_ or the previews; its state is read by GetPositionY and, on
    // leaving the page, by OnNext.
    switch_.SetChecked(!switch_.IsChecked());
    UpdateAxisTexts();
  } else {
    return kQsaOk;
  }
  // Reached by the branches that changed something; clicks without effect have returned before and
  // cause no redraw.
  CheckViewButtons();
  UpdateCellVisibility();
  Invalidate();
  return kQsaOk;
}

// The arrows and the blank character (the character of a Space, which
// comes with no key code of its own) act on the previews; they take the
// focus from any item first.  Other keys, Tab among them, are the dialog's.
QsaStatus TVxSetOptionsByPicturesPage::OnKeyDown(TQsaEvent* event) {
  const int key = event ? event->GetKey() : 0;
  // A null event gives key 0 but is not blank, so it goes to the base class.
  const bool blank = key == 0 && event && event->GetParam() == ' ';
  if (!blank && (key < kKeyLeft || key > kKeyDown)) return TVxWizardPage::OnKeyDown(event);
  SetFocus(GetHWND());
  // In the 3 by 3 view a key press moves two cells of the five-column numbering, in the 5 by 5
  // view one.
  const int16_t step = matrix_.coarse ? 2 : 1;
  switch (key) {
    case kKeyLeft: MoveBy(int16_t(-step), 0, true); return kQsaOk;
    case kKeyRight: MoveBy(step, 0, true); return kQsaOk;
    case kKeyUp: MoveBy(0, int16_t(-step), true); return kQsaOk;
    case kKeyDown: MoveBy(0, step, true); return kQsaOk;
    // Only the blank gets here. It closes an open zoom view and otherwise opens it, also from
    // compare.
    default: return Click(matrix_.zoom ? zoomItem_ : buttonItems_[kVxButtonZoom], true);  // a whole click
  }
}

// A filled rectangle of the design rectangle grown by the border.
void TVxSetOptionsByPicturesPage::PaintFrame(const VxCellRect& rect, int32_t border) {
  const QsaRect& page = GetPageRect();
  // The design rectangle is relative to the page, hence the added page origin. A border of 3 turns
  // 100 by 80 into 106 by 86.
  const QsaRect paint{int16_t(page.top + rect.top - border), int16_t(page.left + rect.left - border),
                      int16_t(page.top + rect.top + rect.height + border),
                      int16_t(page.left + rect.left + rect.width + border)};
  QsaPaintRect(&paint);
}

QsaStatus TVxSetOptionsByPicturesPage::OnDraw(TQsaEvent* event) {
  if (GetHWND()) {
    // The button rows and texts reach below the page's picture: the page
    // colour there, so that changed texts do not draw over the old ones.
    AttachDrawingPort();
    QsaSetForeColor(&kVxPageColor);
    QsaRect client{};
    GetClientRect(&client);
    QsaPaintRect(&client);
  }
  QsaStatus status = TVxWizardPage::OnDraw(event);
  if (!GetHWND()) return status;
  AttachDrawingPort();
  QsaSetForeColor(&kMarkerGreen);
  PaintFrame(matrix_.XMarker(), 0);
  if (yAxisVisible_) PaintFrame(matrix_.YMarker(), 0);
  VxCellRect cells[kVxMatrixCells];
  matrix_.LayoutCells(imageWidth_, imageHeight_, cells);
  VxCellRect zoom = matrix_.ZoomRect(imageWidth_, imageHeight_), before, after;
  matrix_.CompareRects(imageWidth_, imageHeight_, &before, &after);
  // centreCell_ counts from 1, hence the - 1; during MoveBy it briefly names the clicked cell,
  // which moves the frame there.
  const VxCellRect& framed = matrix_.zoom ? zoom : matrix_.compare ? after : cells[centreCell_ - 1];
  // The frame is a filled rectangle, so it must be painted before the pictures: they cover its
  // middle and leave a green edge of 3. A width of 0 means there is nothing to frame.
  if (framed.width > 0) PaintFrame(framed, 3);
  if (matrix_.zoom) {
    zoomPicture_.OnDraw(event);
  } else if (matrix_.compare) {
    beforePicture_.OnDraw(event);
    afterPicture_.OnDraw(event);
  } else {
    for (TDisplayDataPictureCntrl& preview : previews_)
      if (preview.IsVisible()) preview.OnDraw(event);
    // Drawn after the previews, because the grey pictures would otherwise cover the texts.
    for (TVxStaticTextControl& text : beyond_) text.Draw();
  }
  return status;
}

void TVxSetOptionsByPicturesPage::UpdateAxisTexts() {
  xTextValue_ = TVxPictureMatrix::AxisText(xLabel_, matrix_.x, xFactor_, xUnit_);
  // Factor 0 marks an axis without numbers: its text is the label, a blank and the word for off or
  // on.
  if (yFactor_ != 0)
    yTextValue_ = TVxPictureMatrix::AxisText(yLabel_, matrix_.y, yFactor_, yUnit_);
  else
    yTextValue_ = yLabel_ + " " +
                  QsaGetString(GetPositionY() == 0 ? kVxTextPicturesSwitchOff : kVxTextPicturesSwitchOn);
  xText_.SetText(xTextValue_.c_str(), 1);
  if (!HasSwitch()) yText_.SetText(yTextValue_.c_str(), 1);
}

// Keeps the matrix form and size for the next InitPage; zoom and compare are not stored.
void TVxSetOptionsByPicturesPage::StorePreferences() {
  QsaPropertyTree* preferences = Preferences();
  if (!preferences) return;
  QsaSetBoolProperty(preferences, kWholeMatrixPreference, matrix_.wholeMatrix != 0);
  QsaSetBoolProperty(preferences, kOnly3By3Preference, matrix_.coarse != 0);
}

void TVxSetOptionsByPicturesPage::OnNext() {
  StorePreferences();
  // Position 0, 0 with the switch off counts as unchanged, so moving away and back again asks for
  // no recalculation.
  const bool changed = matrix_.x != 0 || matrix_.y != 0 || (HasSwitch() && switch_.IsChecked());
  if (data_.recalculateProfile) *data_.recalculateProfile = changed ? 1 : 0;
  // Called before the base class goes on, so that the callback can still read the position from
  // this page.
  if (apply_) apply_(this);
  TVxWizardPage::OnNext();
}

// Going back keeps the view settings but neither calls apply_ nor touches the recalculation flag.
void TVxSetOptionsByPicturesPage::OnBack() {
  StorePreferences();
  TVxWizardPage::OnBack();
}

