/*
 * Draws raised plates from small shadow and highlight images that are loaded on first use and
 * shared by all plates through two file-level arrays. QsaDrawPlate lays out eight border pieces,
 * has each one tinted by QsaComposePlatePiece, and then draws it as lines or as a stretched
 * bitmap. TPlateControl can grow its item by the shadow margins on attaching; its Draw takes the
 * same margins off to find the face, paints that and puts the border around it. Margins come from
 * the loaded images, so loading has to come before measuring.
 */
#include "imaging/views/plate_control_win32.h"

#include <cstdio>

#include "framework/dialogs/dialog_win32.h"
#include "framework/dialogs/gui_settings.h"
#include "framework/platform/drawing_port_win32.h"
#include "imaging/views/plate_pieces.h"
#include "imaging/views/window_bitmaps_win32.h"

namespace {

constexpr int32_t kPieces = 9;
QsaPixmap* gShadows[kPieces + 1];
QsaPixmap* gPlates[kPieces + 1];

// A missing image counts as size 0, so the layout goes on without it.
int16_t Height(int32_t n) { return int16_t(gShadows[n] ? gShadows[n]->height : 0); }
int16_t Width(int32_t n) { return int16_t(gShadows[n] ? gShadows[n]->width : 0); }

struct PiecePlacement {
  int32_t image;
  bool alignRight, alignBottom, strip;
  QsaRect target;
};

// The eight pieces around the rectangle in drawing order.
void PlacePieces(const QsaRect& r, int32_t corner, PiecePlacement* placements) {
  // Rectangles list top, left, bottom, right. Strips 1 to 4 run along the bottom, right, top and
  // left edges, between corners 5 to 7 and the top-left corner, which is 8 or 9. The strips are
  // measured from 8 in either case, so 9 must have the same size to meet them.
  placements[0] = {1, false, true, true, {int16_t(r.bottom - Height(1)), int16_t(r.left + Width(5)), r.bottom,
                                          int16_t(r.right - Width(6))}};
  placements[1] = {2, true, false, true, {int16_t(r.top + Height(7)), int16_t(r.right - Width(2)),
                                          int16_t(r.bottom - Height(6)), r.right}};
  placements[2] = {3, false, false, true, {r.top, int16_t(r.left + Width(8)), int16_t(r.top + Height(3)),
                                           int16_t(r.right - Width(7))}};
  placements[3] = {4, false, false, true, {int16_t(r.top + Height(8)), r.left, int16_t(r.bottom - Height(5)),
                                           int16_t(r.left + Width(4))}};
  placements[4] = {5, false, true, false, {int16_t(r.bottom - Height(5)), r.left, r.bottom,
                                           int16_t(r.left + Width(5))}};
  placements[5] = {6, true, true, false, {int16_t(r.bottom - Height(6)), int16_t(r.right - Width(6)), r.bottom,
                                          r.right}};
  placements[6] = {7, true, false, false, {r.top, int16_t(r.right - Width(7)), int16_t(r.top + Height(7)), r.right}};
  placements[7] = {corner, false, false, false, {r.top, r.left, int16_t(r.top + Height(corner)),
                                                 int16_t(r.left + Width(corner))}};
}

}  // namespace

QsaStatus QsaLoadPlateImages() {
  // The first shadow marks the set as loaded, so later calls do not read the images again.
  if (gShadows[1]) return kQsaOk;
  QsaStatus status = kQsaOk;
  for (int32_t n = 1; n <= kPieces; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "Shadow%d", n);
    // A failure is remembered but does not stop the loop, so the other pieces are still tried.
    if (QsaStatus loaded = QsaLoadPixmap(name, &gShadows[n]); loaded != kQsaOk) status = loaded;
    std::snprintf(name, sizeof name, "Plate%d", n);
    if (QsaStatus loaded = QsaLoadPixmap(name, &gPlates[n]); loaded != kQsaOk) status = loaded;
  }
  return status;
}

QsaPixmap* QsaGetPlateShadow(int32_t n) { return n >= 1 && n <= kPieces ? gShadows[n] : nullptr; }

void QsaGrowByShadowMargins(QsaRect* rect) {
  QsaLoadPlateImages();
  rect->bottom = int16_t(rect->bottom + Height(1));
  rect->right = int16_t(rect->right + Width(2));
  rect->top = int16_t(rect->top - Height(3));
  rect->left = int16_t(rect->left - Width(4));
}

void QsaDrawPlateStrip(QsaPixmap* piece, QsaRect rect) {
  uint8_t pixel[3];
  // Each pixel of the image becomes one line across the target, so the strip fits any length
  // without scaling. An image that is neither one pixel wide nor one high draws nothing.
  if (piece->width == 1) {
    for (int32_t j = 0; j < piece->height; ++j) {
      QsaGetPixel(piece, j, 0, pixel);
      QsaRGB color{pixel[0], pixel[1], pixel[2]};
      QsaSetForeColor(&color);
      QsaMoveTo(QsaPoint{int16_t(rect.top + j), rect.left});
      QsaLineTo(QsaPoint{int16_t(rect.top + j), rect.right});
    }
  } else if (piece->height == 1) {
    for (int32_t i = 0; i < piece->width; ++i) {
      QsaGetPixel(piece, 0, i, pixel);
      QsaRGB color{pixel[0], pixel[1], pixel[2]};
      QsaSetForeColor(&color);
      QsaMoveTo(QsaPoint{rect.top, int16_t(rect.left + i)});
      QsaLineTo(QsaPoint{rect.bottom, int16_t(rect.left + i)});
    }
  }
}

QsaStatus QsaDrawPlatePiece(HWND window, QsaPixmap* piece, QsaRect rect) {
  HBITMAP bitmap = nullptr;
  QsaPixmapToBitmap(piece, window, &bitmap);
  if (!bitmap) return kQsaOk;
  QsaRect bounds{};
  QsaGetBitmapBounds(&bounds, bitmap);
  QsaStatus status = QsaDrawBitmap(bitmap, bounds, rect, window);
  QsaDeleteGdiObject(bitmap);
  return status;
}

void QsaDrawPlate(HWND window, QsaRect rect, QsaRGB shadowColor, QsaRGB plateColor, int32_t cornerVariant,
                  bool withPlates, bool outer) {
  QsaRGB savedColor{};
  QsaGetForeColor(&savedColor);
  QsaLoadPlateImages();
  HRGN savedClip = nullptr;
  bool clipped = false;
  if (!outer) {
    // With the shadow alone and corner 8, the inside is excluded from drawing so that what is
    // already there stays. This must use the rectangle before it grows, as the border belongs
    // outside it.
    if (!withPlates && cornerVariant == 0) {
      savedClip = QsaSaveClipRegion();
      clipped = true;
      QsaClipToRect(QsaPoint{rect.top, rect.left}, QsaPoint{rect.bottom, rect.right}, kQsaClipExclude);
    }
    QsaGrowByShadowMargins(&rect);
  }
  PiecePlacement placements[8];
  PlacePieces(rect, cornerVariant ? 9 : 8, placements);
  for (const PiecePlacement& placement : placements) {
    QsaPixmap* piece = nullptr;
    QsaPixmap* plate = withPlates ? gPlates[placement.image] : nullptr;
    // A piece that cannot be composed, for example without its shadow image, is left out and the
    // others are still drawn.
    if (QsaComposePlatePiece(gShadows[placement.image], plate, &piece, shadowColor, plateColor, placement.alignRight,
                             placement.alignBottom) != kQsaOk)
      continue;
    if (placement.strip) {
      QsaDrawPlateStrip(piece, placement.target);
    } else {
      QsaDrawPlatePiece(window, piece, placement.target);
    }
    QsaDisposePixmap(piece);
  }
  if (clipped) QsaRestoreClipRegion(savedClip);
  QsaSetForeColor(&savedColor);
}

QsaStatus TPlateControl::AttachAndColor(TDialog* dialog, int16_t item, int32_t grow) {
  QsaStatus status = TControl::Attach(dialog, item);
  if (status != kQsaOk) return status;
  if (grow) {
    QsaRect rect{};
    dialog->GetItemRect(item, &rect);
    // With a left margin of 4, a face starting at 10 makes the item start at 6, and Draw gets back
    // to 10.
    QsaGrowByShadowMargins(&rect);
    dialog->SetItemRect(item, &rect);
  }
  HidePlaceholderWindow();
  ColorItemsInside();
  return status;
}

QsaRGB TPlateControl::GetBackgroundColor() const {
  QsaRGB color{};
  QsaGetGuiSettingColor(&color, "PlattenBackground", plateColor_);
  return color;
}

QsaStatus TPlateControl::Draw() {
  if (!owner_) return kQsaOk;
  QsaRect rect{};
  owner_->GetItemRect(itemId_, &rect);
  if (rect.right == rect.left || rect.bottom == rect.top) return kQsaOk;
  QsaLoadPlateImages();
  QsaRGB saved{}, face = GetBackgroundColor();
  QsaGetForeColor(&saved);
  QsaRect inner{int16_t(rect.top + Height(3)), int16_t(rect.left + Width(4)), int16_t(rect.bottom - Height(1)),
                int16_t(rect.right - Width(2))};
  QsaSetForeColor(&face);
  // The face goes first, because corner pieces can be larger than the margins and reach into it.
  QsaPaintRect(&inner);
  QsaDrawPlate(owner_->GetHWND(), rect, GetParentBackgroundColor(), face, cornerVariant_, true, true);
  QsaSetForeColor(&saved);
  return kQsaOk;
}
