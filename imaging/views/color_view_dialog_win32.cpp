/*
 * Turns the colours of a document into screen colours and draws them as a grid of patches, one
 * bitmap or a 3-D point cloud. Update is the hub: it takes space, count and grid from the
 * document, then prepares the inks, the adaptation and the display world, and the later steps rely
 * on those members. A patch colour goes from stored values or a spectrum, through XYZ where inks
 * or spectra need it, to Lab, the display world and screen bytes. TViewColorDlg puts a colour
 * cache, an image bitmap and projected points in front of this path, and must drop them whenever
 * the document, white point or light changes. The display world and transform are shared by the
 * dialogs of the process, while the document belongs to its dialog.
 */
#include "imaging/views/color_view_dialog_win32.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "colorlib/adapt/ink_mixing.h"
#include "colorlib/icc/display_profile.h"
#include "colorlib/separation/colorant_list.h"
#include "colorlib/spaces/color_difference.h"
#include "colorlib/spaces/pixel_encodings.h"
#include "colorlib/spaces/spectral.h"
#include "colorlib/spaces/tristimulus.h"
#include "framework/core/memory.h"
#include "framework/core/menu_handle.h"
#include "framework/core/qsa_event.h"
#include "framework/core/string_tables.h"
#include "framework/dialogs/gui_settings.h"
#include "framework/platform/cursors.h"
#include "framework/platform/drawing_port_win32.h"
#include "framework/platform/paths.h"
#include "framework/platform/text_utils.h"
#include "imaging/formats/color_world_services.h"
#include "imaging/formats/pixmap_color.h"
#include "imaging/views/window_bitmaps_win32.h"

namespace {

// Serves as the dialog background without a plate, as the background colour while drawing, and as
// the fallback when the settings hold no "PlattenBackground".
constexpr QsaRGB kPortBackground{212, 208, 200};

// The colour world of the screen's display profile and the transform made
// from it: built once on the user-interface thread, shared by every dialog
// and never disposed.
void* gDisplayWorld = nullptr;
// Stays null until a TViewColorDlg finds a display world to make it from. As long as it is null,
// the next PrepareDisplayWorld tries again.
void* gDisplayTransform = nullptr;
// The display transform's format: 8-bit samples, quality 6.
constexpr uint32_t kDisplayTransformFormat = 0x60;

// The world from the display profile of the desktop, Lab in; null when it
// cannot be made (no profile, or no engine handed in yet).
QsaStatus MakeDisplayWorld() {
  QsaProfileLocation display{};
  QsaGetDisplayProfilePath(display.path, -1);
  return QsaServiceNewColorWorld(kQsaSigLab, 0, 1, &display, nullptr, &gDisplayWorld);
}

// Spaces of inks that are shown through an ink set: two to four colours
// and every space of five or more channels but spectra.
bool ShownThroughInks(icColorSpaceSignature space) {
  // The four-colour space is named here because the channel test below starts at five. CMYK also
  // has four channels but is not shown through inks: it takes the ordinary conversion.
  if (space == QsaFourCC("2CLR") || space == QsaFourCC("3CLR") || space == QsaFourCC("4CLR")) return true;
  return space != kQsaSigSpectrum && QsaColorSpaceChannels(space) >= 5;
}

// Patch index of the data set as a spectrum (the row, at least 36 bands).
QsaStatus PatchSpectrum(const QsaMeasData* set, int32_t index, std::vector<double>* spectrum) {
  // A row shorter than 36 bands leaves zeros in the remaining ones, so code that reads 36 bands
  // stays inside the buffer. A longer row gets its full length, because the whole row is copied
  // in.
  spectrum->assign(std::max<size_t>(QsaMeasDataGetRowLength(set), kQsaSpectrumBands), 0.0);
  return QsaMeasDataGetRow(set, index, spectrum->data());
}

// A colour of the world's input space through the world: the values
// become those of its output space, and so does *space.
QsaStatus MatchThroughWorld(const void* world, icColorSpaceSignature* space, double* values) {
  // The match runs in place on one word array. Both *space and values are changed after it
  // succeeded, so after a failed match the caller still holds a matching pair of space and values.
  uint16_t words[kQsaColorValues] = {};
  QsaColorToWords(*space, values, words);
  QsaStatus status = QsaServiceSingleMatch(words, words, world, 2);
  if (status != kQsaOk) return status;
  *space = QsaServiceWorldOutputSpace(world);
  return QsaColorFromWords(*space, words, values);
}

// The projected patch of the 3-D view is a 6 x 6 square.
QsaRect ProjectedSquare(QsaRect item, double x, double y) {
  // The projection is centred on 0 and y points up, so y is flipped for the screen. In an item 206
  // wide, x = 0 gives 0.5 * 200 = 100 pixels from the left; x = 0.5 gives 200 and is held at 206 -
  // 12 = 194. The rectangle is filled in the order top, left, bottom, right.
  int32_t w = item.right - item.left, h = item.bottom - item.top;
  int32_t left = item.left + std::min(w - 12, std::max(0, int32_t((x + 0.5) * (w - 6))));
  int32_t top = item.top + std::min(h - 12, std::max(0, int32_t((0.5 - y) * (h - 6))));
  return QsaRect{int16_t(top), int16_t(left), int16_t(top + 6), int16_t(left + 6)};
}

// The 3-D point of patch i: Lab, XYZ, Yxy or Luv as stored or converted,
// every other space as RGB.
QsaStatus PatchPoint(int32_t i, double* point, void* user) {
  // Called back by the projection with the document that Project3D passes as user. LCh goes to Lab
  // and LChu to Luv because hue is an angle: as a straight axis it would tear neighbouring colours
  // apart at 0 and 360 degrees.
  THandleColor* document = static_cast<THandleColor*>(user);
  double values[kQsaColorValues] = {};
  QsaStatus status = document->GetColor(i, values);
  if (status != kQsaOk) return status;
  icColorSpaceSignature space = document->GetColorSpace(), target = kQsaSigRGB;
  if (space == kQsaSigLab || space == QsaFourCC("LCh ")) target = kQsaSigLab;
  if (space == kQsaSigXYZ || space == QsaFourCC("Yxy ")) target = space;
  if (space == QsaFourCC("LChu") || space == QsaFourCC("Luv ")) target = QsaFourCC("Luv ");
  QsaColorRec converted{};
  status = QsaColorConvert(space, values, target, &converted);
  std::copy(converted.value, converted.value + 3, point);
  return status;
}

}  // namespace

// ---- TBasicColorDlg ----

TBasicColorDlg::TBasicColorDlg() : TDialog(340), grid_(QsaMakePatchGrid(0, 0, 0)) {}

// The pointer is cleared before Close, so that whatever closing the window still triggers finds no
// document instead of a deleted one.
TBasicColorDlg::~TBasicColorDlg() {
  delete document_;
  document_ = nullptr;
  Close();
}

// Without an event the parameter is 0, which means patch 0 for the current patch and invalidate
// commands, and a null white, hence D50, for the white point command. That last parameter carries
// the address of three doubles.
QsaStatus TBasicColorDlg::HandleCommand(TQsaEvent* event, int32_t command) {
  uintptr_t parameter = event ? event->GetParam() : 0;
  switch (command) {
    case 42: return kQsaOk;
    case kQsaCmdColorViewUpdate:
    case kQsaCmdColorViewRefresh: return Update();
    case kQsaCmdSetCurrentPatch: return SetCurrentPatch(int32_t(parameter));
    case kQsaCmdInvalidatePatch: return InvalidatePatch(int32_t(parameter));
    case kQsaCmdSetWhitePoint: return SetWhitePoint(reinterpret_cast<const double*>(parameter));
    default: return TDialog::HandleCommand(event, command);
  }
}

// Command 200 is enabled here, but HandleCommand has no case for it and passes it on to TDialog.
bool TBasicColorDlg::IsCommandEnabled(TQsaEvent* event) {
  switch (event->GetCommand()) {
    case 42: case 200: case kQsaCmdColorViewUpdate: case kQsaCmdColorViewRefresh:
    case kQsaCmdInvalidatePatch: case kQsaCmdSetWhitePoint: return true;
    case kQsaCmdSetCurrentPatch: return document_ != nullptr;
    default: return TDialog::IsCommandEnabled(event);
  }
}

// While there is no shared world, each call tries again to make it, so a dialog opened before the
// engine was ready picks the world up at a later Update.
QsaStatus TBasicColorDlg::PrepareDisplayWorld() {
  QsaStatus status = gDisplayWorld ? kQsaOk : MakeDisplayWorld();
  if (!displayWorld_) displayWorld_ = gDisplayWorld;
  return status;
}

// Goes through the virtual Update because cached display colours and bitmaps were computed with
// the old white.
QsaStatus TBasicColorDlg::SetWhitePoint(const double* xyz) {
  std::copy(xyz ? xyz : QsaD50White, (xyz ? xyz : QsaD50White) + 3, whitePoint_);
  return Update();
}

// CIE colours go to Lab, are adapted to D50 and then matched through the display world. Device
// colours such as RGB skip the adaptation, and also the world, since its input is Lab. What comes
// out is converted to RGB and written as bytes; *out is untouched on failure.
QsaStatus TBasicColorDlg::ColorToDisplay(icColorSpaceSignature space, const double* values, QsaRGB* out) {
  double color[kQsaColorValues] = {};
  // Copies the full kQsaColorValues entries whatever the channel count, so callers must pass an
  // array of that size.
  std::copy(values, values + kQsaColorValues, color);
  if (QsaColorSpaceIsCIE(space) || space == kQsaSigLab) {
    if (space != kQsaSigLab) {
      QsaStatus status = QsaColorConvertTristimulus(space, color, kQsaSigLab, color);
      if (status != kQsaOk) return status;
    }
    // Profiles expect Lab relative to D50. Without this step a document measured against another
    // white would show its paper with a colour cast.
    QsaColorAdaptByWhites(kQsaSigLab, whitePoint_, color, QsaD50White, color);
    space = kQsaSigLab;
  }
  // Without a world, or with a space it does not take, the colour goes straight to the library's
  // own conversion below. After a match, space names the world's output, which that conversion
  // then starts from.
  if (displayWorld_ && QsaServiceWorldInputSpace(displayWorld_) == space) {
    QsaStatus status = MatchThroughWorld(displayWorld_, &space, color);
    if (status != kQsaOk) return status;
  }
  QsaColorRec rgb{};
  QsaStatus status = QsaColorConvert(space, color, kQsaSigRGB, &rgb);
  if (status != kQsaOk) return status;
  uint8_t bytes[kQsaColorValues] = {};
  QsaColorToBytes(kQsaSigRGB, rgb.value, bytes);
  *out = QsaRGB{bytes[0], bytes[1], bytes[2]};
  return kQsaOk;
}

// The colour is black from the start, so a missing document gives black with success and a failed
// step leaves black behind its error.
QsaStatus TBasicColorDlg::PatchDisplayColor(int32_t index, QsaRGB* out) {
  *out = kQsaBlack;
  if (!document_) return kQsaOk;
  double values[kQsaColorValues] = {};
  icColorSpaceSignature space = document_->GetColorSpace();
  QsaStatus status = kQsaOk;
  if (space == kQsaSigSpectrum) {
    status = SpectrumDisplayXYZ(index, values);
    space = kQsaSigXYZ;
  } else {
    status = document_->GetColor(index, values);
    // An ink set exists for multi-ink documents with measurement data, as built by Update. The
    // mixing overwrites the ink amounts with XYZ, so space must change with them.
    if (status == kQsaOk && inkSet_) {
      status = QsaPredictInkMix(space, values, kQsaSigXYZ, values, inkSet_.get());
      space = kQsaSigXYZ;
    }
  }
  return status == kQsaOk ? ColorToDisplay(space, values, out) : status;
}

// Needs a document and an adaptation_ already prepared by SetupAdaptation. Emission spectra carry
// their own light and are just weighted by the observer; the others are taken through the
// adaptation straight from the spectrum.
QsaStatus TBasicColorDlg::SpectrumDisplayXYZ(int32_t index, double* xyz) {
  const QsaMeasData* set = document_->GetMeasData();
  std::vector<double> spectrum;
  QsaStatus status = set ? PatchSpectrum(set, index, &spectrum) : QsaStatus(kQsaMissingData);
  if (status != kQsaOk) return status;
  if (QsaMeasDataIsEmission(set)) return QsaSpectrumToXYZScaled(spectrum.data(), observer_, xyz);
  return adaptation_.AdaptSpectrum(spectrum.data(), xyz);
}

// Unlike the display path, this one weights the spectrum with the chosen light first and adapts
// the resulting XYZ afterwards. A chosen light is thus applied to emission spectra too.
QsaStatus TBasicColorDlg::SpectrumReadoutXYZ(int32_t index, double* xyz) {
  const QsaMeasData* set = document_->GetMeasData();
  std::vector<double> spectrum;
  QsaStatus status = set ? PatchSpectrum(set, index, &spectrum) : QsaStatus(kQsaMissingData);
  if (status != kQsaOk) return status;
  // Emission without a chosen light is weighted by the equal-energy spectrum.
  if (!illuminant_ && QsaMeasDataIsEmission(set)) status = QsaSpectrumToXYZScaled(spectrum.data(), observer_, xyz);
  else status = QsaSpectrumToXYZ(spectrum.data(), illuminant_, observer_, xyz, nullptr);
  return status == kQsaOk ? adaptation_.Apply(xyz, xyz) : status;
}

// Needs a document and a buffer of at least 64 bytes. The name is padded to five characters so
// that the values after it line up: "A1" becomes "A1" and three blanks.
QsaStatus TBasicColorDlg::PatchName(int32_t index, char* text) {
  char position[64] = {};
  document_->FormatPosition(index, position);
  std::snprintf(text, 64, "%-5s", position);
  return kQsaOk;
}

// A patch whose values cannot be read still gives success, with just its name as text.
QsaStatus TBasicColorDlg::ReadoutText(int32_t index, char* text) {
  text[0] = 0;
  if (!document_) return kQsaOk;
  PatchName(index, text);
  double values[kQsaColorValues] = {};
  // The cap keeps spaces with more channels than the array holds from being formatted past its
  // end.
  int channels = std::min<int>(QsaColorSpaceChannels(space_), kQsaColorValues);
  if (space_ == kQsaSigSpectrum) {  // as Lab
    if (SpectrumReadoutXYZ(index, values) != kQsaOk) return kQsaOk;
    QsaColorConvertTristimulus(kQsaSigXYZ, values, kQsaSigLab, values);
    channels = 3;
  } else if (document_->GetColor(index, values) != kQsaOk) {
    return kQsaOk;
  }
  // Densities get two decimals, other values one: 53.27 is written as 53.3. Joining stops at 255
  // characters, which leaves room for the closing zero in the 256-byte buffer.
  char numbers[192] = {};
  QsaFormatNumbers(channels, values, space_ == QsaFourCC("dens") ? "%5.2f" : "%6.1f", numbers, sizeof numbers);
  std::strncat(text, numbers, 255 - std::strlen(text));
  return kQsaOk;
}

QsaStatus TBasicColorDlg::CellRect(QsaColorPosition position, QsaRect* out) {
  return QsaPatchCellRect(&grid_, position.x, position.y, out);
}

QsaStatus TBasicColorDlg::PointToCell(QsaPoint point, QsaColorPosition* out) {
  int32_t x = 0, y = 0;
  QsaStatus status = QsaPatchCellAt(&grid_, point, &x, &y);
  if (status == kQsaOk) *out = QsaColorPosition{int16_t(x), int16_t(y)};
  return status;
}

// Goes from index to grid position to cell through the virtual CellRect, so a dialog that
// overrides the cell layout changes drawing and invalidation along with it.
QsaStatus TBasicColorDlg::PatchRect(int32_t index, QsaRect* out) {
  if (!document_) return kQsaCancelled;
  return CellRect(document_->PositionFromIndex(index), out);
}

// A point in a cell without a document gives success and -1. When no cell is hit, *index keeps its
// old value and the caller must set it.
QsaStatus TBasicColorDlg::PatchAt(QsaPoint point, int32_t* index) {
  QsaColorPosition cell{};
  QsaStatus status = PointToCell(point, &cell);
  if (status == kQsaOk) *index = document_ ? document_->IndexFromPosition(cell) : -1;
  return status;
}

QsaStatus TBasicColorDlg::HighlightPatch(int32_t index, bool on) {
  if (!document_) return kQsaCancelled;
  QsaRect rect{};
  QsaRGB color{};
  QsaStatus status = PatchRect(index, &rect);
  if (status == kQsaOk) status = PatchDisplayColor(index, &color);
  if (status != kQsaOk) return status;
  // Switching off repaints the frame in the patch's own colour, which erases it. The threshold is
  // half of 3 * 256: grey 127 sums to 381 and gets a white frame, grey 128 sums to 384 and gets a
  // black one.
  QsaRGB frame = !on ? color : color.red + color.green + color.blue < 384 ? kQsaWhite : kQsaBlack;
  QsaSetForeColor(&frame);
  QsaFrameRect(&rect);
  QsaSetForeColor(&kQsaBlack);
  return kQsaOk;
}

// An unchanged index is answered with kQsaCancelled and redraws nothing. Otherwise the old and new
// patches are both invalidated, one to lose its frame and one to gain it. A document with a pixmap
// is drawn as one image without frames, so nothing is invalidated there.
QsaStatus TBasicColorDlg::SetCurrentPatch(int32_t index) {
  if (!document_ || index == current_) return kQsaCancelled;
  bool inRange = index >= 0 && index < count_;
  if (!document_->GetPixmap()) {
    QsaRect rect{};
    if (current_ >= 0 && PatchRect(current_, &rect) == kQsaOk) InvalidateRect(&rect);
    if (inRange && PatchRect(index, &rect) == kQsaOk) InvalidateRect(&rect);
  }
  QsaStatus status = kQsaOk;
  // An index outside the document, such as -1 when the mouse leaves the patches, clears the
  // read-out.
  if (readoutItem_) {
    char text[256] = {};
    if (inRange) status = ReadoutText(index, text);
    SetItemTextRaw(readoutItem_, text);
  }
  current_ = index;
  return status;
}

QsaStatus TBasicColorDlg::DrawPatch(int32_t index) {
  if (index < 0 || index >= count_) return kQsaCancelled;
  QsaRect rect{};
  QsaRGB color{}, previous{};
  QsaStatus status = PatchRect(index, &rect);
  if (status == kQsaOk) status = PatchDisplayColor(index, &color);
  if (status != kQsaOk) return status;
  // The caller's drawing colour is put back after the fill. The frame comes last because the fill
  // would cover it.
  QsaGetForeColor(&previous);
  QsaSetForeColor(&color);
  QsaPaintRect(&rect);
  QsaSetForeColor(&previous);
  if (index == current_) HighlightPatch(index, true);
  return kQsaOk;
}

// Holding Alt freezes the current patch and its read-out while the mouse moves. The window under
// the mouse is compared too, so a window lying over the dialog does not select patches beneath it.
QsaStatus TBasicColorDlg::TrackMouse() {
  if (QsaIsAltKeyDown() || !GetHWND()) return kQsaOk;
  QsaPoint point{};
  QsaGetMousePosition(&point);
  if (QsaWindowFromPoint(point) != GetHWND()) return kQsaOk;
  ScreenToClient(&point);
  int32_t index = -1;
  if (PatchAt(point, &index) != kQsaOk) index = -1;
  if (index != current_) SetCurrentPatch(index);
  return kQsaOk;
}

QsaPoint TBasicColorDlg::MouseInClient() const {
  QsaPoint point{};
  QsaGetMousePosition(&point);
  ScreenToClient(&point);
  return point;
}

QsaStatus TBasicColorDlg::ErasePatchArea() {
  if (GetHWND()) QsaEraseRect(&itemRect_);
  return kQsaOk;
}

// The background is painted with the patch rectangles cut out of the clip region, so patches do
// not flicker. The saved region must be restored before the patches are drawn, or they would be
// clipped away themselves. QsaPoint takes the vertical coordinate first.
QsaStatus TBasicColorDlg::DrawAll() {
  if (!GetHWND()) return kQsaOk;
  HRGN saved = QsaSaveClipRegion();
  QsaRect rect{};
  for (int32_t i = 0; i < count_; ++i)
    if (PatchRect(i, &rect) == kQsaOk)
      QsaClipToRect(QsaPoint{rect.top, rect.left}, QsaPoint{rect.bottom, rect.right}, kQsaClipExclude);
  if (plateOn_) {
    QsaRGB face{};
    QsaGetGuiSettingColor(&face, "PlattenBackground", kPortBackground);
    QsaDrawPlate(GetHWND(), itemRect_, face, kQsaWhite, 1, true, false);
  } else {
    ErasePatchArea();
  }
  QsaRestoreClipRegion(saved);
  QsaStatus status = kQsaOk;
  for (int32_t i = 0; i < count_ && status == kQsaOk; ++i) status = DrawPatch(i);
  QsaSetForeColor(&kQsaBlack);
  return status;
}

void TBasicColorDlg::InfoText(char* text) {
  if (!text) return;
  char code[8] = {};
  QsaSignatureToString(document_ ? document_->GetColorSpace() : space_, code);
  std::snprintf(text, 256, "%s / %ld %s", code, long(count_), QsaGetString(kQsaColorsStringId));
}

// PatchRect is virtual, so with the 3-D view on this is the projected square and not the grid
// cell.
QsaStatus TBasicColorDlg::InvalidatePatch(int32_t index) {
  QsaRect rect{};
  QsaStatus status = PatchRect(index, &rect);
  if (status == kQsaOk) InvalidateRect(&rect);
  return status;
}

// Must run after space_, the document or the light changed and before a spectral patch is
// converted. The reset drops what an earlier document or light left behind.
QsaStatus TBasicColorDlg::SetupAdaptation() {
  const QsaMeasData* set = document_ ? document_->GetMeasData() : nullptr;
  if (space_ == kQsaSigSpectrum && set && !QsaMeasDataIsEmission(set) && illuminant_) {
    adaptation_.SetObserver(observer_);
    adaptation_.SetIlluminant(illuminant_);
    double matrix[9];
    adaptation_.GetMatrix(matrix);  // brought up to date for the read-out
  } else {
    adaptation_.Reset();
  }
  return kQsaOk;
}

// The tables are not copied, so they must outlive their use by this dialog.
QsaStatus TBasicColorDlg::SetLightSource(const double* illuminant, const QsaObserverTable* observer) {
  illuminant_ = illuminant, observer_ = observer;
  return Update();
}

// space_ and count_ come first because the ink set, adaptation and texts below read them. Just the
// layout fields of grid_ are replaced: its area and keepAspect belong to RecomputeLayout and
// OnSize.
QsaStatus TBasicColorDlg::Update() {
  space_ = document_ ? document_->GetColorSpace() : 0;
  count_ = document_ ? document_->GetColorCount() : 0;
  QsaPatchGrid layout = QsaMakePatchGrid(document_ ? document_->GetWidth() : 0,
                                         document_ ? document_->GetHeight() : 0, count_);
  grid_.columns = layout.columns;
  grid_.rows = layout.rows;
  grid_.chartLayout = layout.chartLayout;
  inkSet_.reset();
  if (document_ && document_->GetMeasData() && ShownThroughInks(space_))
    inkSet_.reset(QsaMeasDataFromColorantList(document_->GetMeasData()));
  SetupAdaptation();
  if (infoItem_) {
    char text[256] = {};
    InfoText(text);
    SetItemTextRaw(infoItem_, text);
  }
  // An empty document still gets its information text, but there is nothing to match or to draw
  // again.
  if (count_ < 1) return kQsaCancelled;
  QsaStatus status = kQsaOk;
  if (readoutItem_ && current_ >= 0 && current_ < count_) {
    char text[256] = {};
    status = ReadoutText(current_, text);
    SetItemTextRaw(readoutItem_, text);
  }
  // The status is not passed on: without a display world colours are still shown through the
  // library's conversion.
  PrepareDisplayWorld();
  if (GetHWND()) InvalidateItem(patchItem_);
  return status;
}

QsaRect* TBasicColorDlg::FitRect(QsaRect* out, QsaRect rect) {
  if (!out) return out;
  *out = document_ ? QsaFitPatchArea(&grid_, rect) : rect;
  return out;
}

// Fits from the full item rectangle, never from the previous area, so repeated resizing does not
// shrink the patches step by step.
void TBasicColorDlg::RecomputeLayout() { FitRect(&grid_.area, itemRect_); }

// Setting the same document again must return early, or the delete below would destroy the one
// being kept. The size is compared while grid_ still describes the old document, and the layout is
// recomputed after Update has brought in the new columns and rows.
QsaStatus TBasicColorDlg::SetColorDocument(THandleColor* document) {
  if (document == document_) return kQsaOk;
  int32_t width = document ? document->GetWidth() : 0, height = document ? document->GetHeight() : 0;
  if (GetHWND() && (width != grid_.columns || height != grid_.rows)) InvalidateRect(&itemRect_);
  delete document_;
  document_ = document;
  Update();
  if (GetHWND()) RecomputeLayout();
  return kQsaOk;
}

QsaStatus TBasicColorDlg::OnInitDialog() {
  QsaStatus status = TDialog::OnInitDialog();
  if (status != kQsaOk) return status;
  // The dialog paints its background itself, so that the system does not
  // erase the patches after they were drawn.
  SetBackColor(plateOn_ ? kQsaWhite : kPortBackground);
  if (plateOn_) {
    // The plate's item number is the item count, which is the template's highest number.
    plateItem_ = GetItemCount();
    plate_ = std::make_unique<TPlateControl>();
    plate_->Attach(this, int16_t(plateItem_));
  }
  patchControl_.Attach(this, int16_t(patchItem_));
  ShowItemRaw(patchItem_, false);  // the dialog paints the item itself
  if (readoutItem_) SetItemTextRaw(readoutItem_, "");
  // Update and RecomputeLayout below need this rectangle, and OnSize needs the window rectangle as
  // the base for its first difference.
  GetItemRect(patchItem_, &itemRect_);
  grid_.area = itemRect_;
  TSysDialog::GetWindowRect(&initialWindow_);
  if (document_) {
    char path[kQsaPathSize] = {};
    document_->GetPath(path);
    if (path[0]) SetTitle(QsaGetFileName(path));
  }
  Update();
  RecomputeLayout();
  SetMouseEvents(true);
  return status;
}

// The patch item grows by as much as the window did: from 400 to 460 pixels wide, a right edge at
// 310 moves to 370. The window size is then kept as the new base, so the next call adds just the
// further change. Before OnInitDialog has recorded a size, the item is left alone.
QsaStatus TBasicColorDlg::OnSize() {
  QsaRect window{};
  TSysDialog::GetWindowRect(&window);
  if (initialWindow_.right > initialWindow_.left) {
    itemRect_.right = int16_t(itemRect_.right + (window.right - window.left) - (initialWindow_.right - initialWindow_.left));
    itemRect_.bottom =
        int16_t(itemRect_.bottom + (window.bottom - window.top) - (initialWindow_.bottom - initialWindow_.top));
    SetItemRect(patchItem_, &itemRect_);
  }
  initialWindow_ = window;
  // Resizing without Alt switches the fixed aspect on; with Alt held the present setting stays.
  grid_.keepAspect = QsaIsAltKeyDown() ? grid_.keepAspect : 1;
  RecomputeLayout();
  if (readoutItem_) StretchItem(readoutItem_, 1);
  if (plateOn_) StretchItem(plateItem_, 3);
  return TDialog::OnSize();
}

QsaStatus TBasicColorDlg::OnDraw(TQsaEvent* event) {
  QsaStatus status = TDialog::OnDraw(event);
  if (status != kQsaOk) return status;
  QsaSetBackColor(&kPortBackground);
  status = DrawAll();
  // The texts are drawn after DrawAll so that they end up on top of the plate.
  if (plateOn_) {
    if (infoItem_) DrawItemText(infoItem_, false);
    if (readoutItem_) DrawItemText(readoutItem_, false);
  }
  return status;
}

QsaStatus TBasicColorDlg::OnMouseMove(TQsaEvent* event) {
  TrackMouse();
  return TDialog::OnMouseMove(event);
}

// ---- TViewColorDlg ----

TViewColorDlg::~TViewColorDlg() {
  // The shared transform and world are left alone, as other dialogs may still use them. The
  // document is deleted afterwards by the base destructor.
  if (view_) QsaFreeMemory(view_);
  DeleteImageBitmap();
}

// The cleared handle tells DrawAll and InvalidatePatch that there is no image, and makes a second
// call harmless.
void TViewColorDlg::DeleteImageBitmap() {
  if (bitmap_) QsaDeleteGdiObject(bitmap_);
  bitmap_ = nullptr;
}

QsaStatus TViewColorDlg::HandleCommand(TQsaEvent* event, int32_t command) {
  if (command == kQsaCmdToggle3DView) return Toggle3DView();
  return TBasicColorDlg::HandleCommand(event, command);
}

bool TViewColorDlg::IsCommandEnabled(TQsaEvent* event) {
  // Every three-channel document can be shown as a point cloud.
  if (event->GetCommand() == kQsaCmdToggle3DView) return document_ && QsaColorSpaceChannels(space_) == 3;
  return TBasicColorDlg::IsCommandEnabled(event);
}

// The base has to run first because the transform is made from its world.
QsaStatus TViewColorDlg::PrepareDisplayWorld() {
  QsaStatus status = TBasicColorDlg::PrepareDisplayWorld();
  if (gDisplayWorld && !gDisplayTransform)
    QsaServiceCreateTransform(gDisplayWorld, kDisplayTransformFormat, &gDisplayTransform);
  SetArrowCursor();
  if (!transform_) transform_ = gDisplayTransform;
  return status;
}

// Takes the cached colour when there is one. An empty cache, as for large documents or after a
// failure, means computing the colour on each call.
QsaStatus TViewColorDlg::PatchDisplayColor(int32_t index, QsaRGB* out) {
  if (!displayColors_.empty() && index >= 0 && index < int32_t(displayColors_.size())) {
    *out = displayColors_[size_t(index)];
    return kQsaOk;
  }
  return TBasicColorDlg::PatchDisplayColor(index, out);
}

// points_ holds x and y in pairs by patch index: patch 5 is at entries 10 and 11. Without a
// projection the patch keeps its grid cell.
QsaStatus TViewColorDlg::PatchRect(int32_t index, QsaRect* out) {
  if (!view_ || points_.empty() || index < 0 || index >= count_) return TBasicColorDlg::PatchRect(index, out);
  *out = ProjectedSquare(itemRect_, points_[2 * size_t(index)], points_[2 * size_t(index) + 1]);
  return kQsaOk;
}

// Tests the squares in index order and stops at the first hit, so where squares overlap the lowest
// index wins. A miss is a success with -1. The left and top edges do not count as inside, the
// right and bottom ones do.
QsaStatus TViewColorDlg::PatchAt(QsaPoint point, int32_t* index) {
  if (!view_) return TBasicColorDlg::PatchAt(point, index);
  *index = -1;
  for (int32_t i = 0; i < count_; ++i) {
    QsaRect r{};
    QsaStatus status = PatchRect(i, &r);
    if (status != kQsaOk) return status;
    if (r.left < point.h && point.h <= r.right && r.top < point.v && point.v <= r.bottom) {
      *index = i;
      break;
    }
  }
  return kQsaOk;
}

// With the 3-D view on, this renews the projection and leaves bitmap_ null, which callers read as
// "no image".
QsaStatus TViewColorDlg::MakeImageBitmap() {
  if (!document_ || !GetHWND()) return kQsaOk;
  DeleteImageBitmap();
  if (view_) return Project3D();
  QsaPixmap* pixmap = document_->GetPixmap();
  if (!pixmap) return kQsaOk;
  if (IsWindowVisible(GetHWND())) SetWaitCursor();
  // The display transform takes Lab: other images keep the plain RGB conversion.
  const bool matched = QsaPixmapTransformInputSpace(transform_) == document_->GetColorSpace() &&
                       QsaPixmapTransformOutputSpace(transform_) == kQsaSigRGB;
  QsaStatus status = QsaPixmapToDisplayBitmap(pixmap, matched ? transform_ : nullptr, GetHWND(), &bitmap_);
  if (IsWindowVisible(GetHWND())) SetCursorShape(2);
  return status;
}

// Calls the base version by name, since the override would look into the cache being built. The
// colours are collected aside and swapped in at the end, so a failure leaves an empty cache, not a
// half-filled one.
QsaStatus TViewColorDlg::CacheDisplayColors() {
  displayColors_.clear();
  if (!document_) return kQsaOk;
  SetupAdaptation();
  std::vector<QsaRGB> colors(size_t(std::max(count_, 0)));
  for (int32_t i = 0; i < count_; ++i) {
    QsaStatus status = TBasicColorDlg::PatchDisplayColor(i, &colors[size_t(i)]);
    if (status != kQsaOk) return status;
  }
  displayColors_.swap(colors);
  return kQsaOk;
}

// With a cache one colour is recomputed. A bitmap has to be made again as a whole, because the
// patch is part of its pixels.
QsaStatus TViewColorDlg::InvalidatePatch(int32_t index) {
  if (!displayColors_.empty() && index >= 0 && index < int32_t(displayColors_.size()))
    TBasicColorDlg::PatchDisplayColor(index, &displayColors_[size_t(index)]);
  else if (bitmap_)
    MakeImageBitmap();
  return TBasicColorDlg::InvalidatePatch(index);
}

// Old colours and image go first so that nothing drawn from here on uses them. The image comes
// after the base Update, which fills in transform_ and count_. Documents above 25000 colours are
// not cached; their colours are computed while drawing.
QsaStatus TViewColorDlg::Update() {
  displayColors_.clear();
  DeleteImageBitmap();
  QsaStatus status = TBasicColorDlg::Update();
  if (document_) {
    MakeImageBitmap();
    if (!bitmap_ && count_ > 0 && count_ <= 25000) CacheDisplayColors();
  }
  return status;
}

QsaStatus TViewColorDlg::DrawAll() {
  if (!GetHWND()) return kQsaOk;
  QsaStatus status = kQsaOk;
  // Update may have run before the window existed, when no bitmap could be made, so it is made up
  // for here.
  if (!bitmap_ && document_ && document_->GetPixmap()) status = MakeImageBitmap();
  if (status == kQsaOk && view_ && !points_.empty()) {
    QsaEraseRect(&itemRect_);
    for (int32_t index : drawOrder_) DrawPatch(index);
    // After the cloud is redrawn no patch counts as current, so the next mouse move over a square
    // selects it afresh.
    current_ = -1;
  } else if (status == kQsaOk && bitmap_) {
    EraseAroundImage();
    QsaRect bounds{};
    QsaGetBitmapBounds(&bounds, bitmap_);
    status = QsaDrawBitmap(bitmap_, bounds, grid_.area, GetHWND());
  } else if (status == kQsaOk) {
    status = TBasicColorDlg::DrawAll();
  }
  QsaSetForeColor(&kQsaBlack);
  SetArrowCursor();
  return status;
}

void TViewColorDlg::EraseAroundImage() {
  HRGN saved = QsaSaveClipRegion();
  const QsaRect& a = grid_.area;
  QsaClipToRect(QsaPoint{a.top, a.left}, QsaPoint{a.bottom, a.right}, kQsaClipExclude);
  ErasePatchArea();
  QsaRestoreClipRegion(saved);
}

// Needs space_ from Update. A view left from before is freed first, so calling this again starts
// over.
QsaStatus TViewColorDlg::Init3DView() {
  if (view_) QsaFreeMemory(view_);
  view_ = QsaViewNew();
  if (!view_) return kQsaOutOfMemory;
  const double black[kQsaColorValues] = {}, white[kQsaColorValues] = {255, 255, 255};
  QsaColorRec b{}, w{};
  QsaColorConvert(kQsaSigRGB, black, space_, &b);
  QsaColorConvert(kQsaSigRGB, white, space_, &w);
  double eye[3], target[3];
  bool polar = space_ == kQsaSigLab || space_ == QsaFourCC("LCh ") || space_ == QsaFourCC("LChu") ||
               space_ == QsaFourCC("Luv ");
  for (int c = 0; c < 3; ++c) {
    // The view is set up from the middle between black and white, which in RGB is 127.5 on each
    // axis. The second point lies as far beyond white as white is from black, 2 * 255 - 0 = 510 in
    // RGB; for Lab, Luv and their polar forms it is fixed at 200.
    eye[c] = (b.value[c] + w.value[c]) / 2;
    target[c] = polar ? 200 : 2 * w.value[c] - b.value[c];
  }
  return QsaViewSet(view_, eye, target, 1, nullptr);
}

// Switching off drops the projected points, and PatchRect goes back to the grid. The bitmap is
// deleted either way: the cloud does not use it, and DrawAll makes it again for a document with an
// image.
QsaStatus TViewColorDlg::Toggle3DView() {
  QsaStatus status = kQsaOk;
  if (view_) {
    QsaFreeMemory(view_);
    view_ = nullptr;
    points_.clear();
    drawOrder_.clear();
  } else {
    status = Init3DView();
  }
  DeleteImageBitmap();
  if (view_) Project3D();
  if (GetHWND()) InvalidateRect(&itemRect_);
  return status;
}

// Both arrays are sized beforehand because the projection writes through raw pointers: one index
// and two coordinates per colour. This must run again after the document or view changed, or the
// order would refer to old patches.
QsaStatus TViewColorDlg::Project3D() {
  if (!view_ || !document_) return kQsaOk;
  drawOrder_.assign(size_t(std::max(count_, 0)), 0);
  points_.assign(2 * size_t(std::max(count_, 0)), 0.0);
  return QsaViewProjectAndSort(count_, drawOrder_.data(), points_.data(), view_, PatchPoint, document_);
}
