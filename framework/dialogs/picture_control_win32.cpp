/*
 * Loads an image file into a bitmap the control owns and paints it, scaled, into its dialog item.
 * LoadPicture reads the file into a global memory block, has the system decode it from a stream
 * over that block, and hands a private copy of the bitmap to SetBitmap, which replaces the old one
 * and redraws. OnDraw then works from that bitmap alone.
 */
#include "framework/dialogs/picture_control_win32.h"

#include <olectl.h>

#include <cstdio>
#include <cstring>

#include "framework/core/memory.h"
#include "framework/core/system_services.h"
#include "framework/core/window_services.h"
#include "framework/dialogs/dialog_win32.h"
#include "framework/platform/drawing_port_win32.h"

namespace {

// The file's bytes in a movable memory block; null when it cannot be read.
HGLOBAL ReadIntoGlobal(const char* path, long* size) {
  FILE* file = std::fopen(path, "rb");
  if (!file) return nullptr;
  char* bytes = QsaReadWholeFile(file, size);
  std::fclose(file);
  // The block is movable because CreateStreamOnHGlobal requires it. An empty file gives no block,
  // which LoadPicture reports as kQsaOpenFailed.
  HGLOBAL block = bytes && *size > 0 ? GlobalAlloc(GMEM_MOVEABLE, SIZE_T(*size)) : nullptr;
  if (void* target = block ? GlobalLock(block) : nullptr) {
    std::memcpy(target, bytes, size_t(*size));
    GlobalUnlock(block);
  }
  QsaFreeMemory(bytes);
  return block;
}

// A bitmap of the picture's own; null when the data hold no picture.
HBITMAP DecodePicture(HGLOBAL block, long size) {
  IStream* stream = nullptr;
  // TRUE hands the block to the stream, whose last Release frees it; if no stream is made, the
  // block has to be freed here. Either way the caller must not use it afterwards.
  if (CreateStreamOnHGlobal(block, TRUE, &stream) != S_OK) {
    GlobalFree(block);
    return nullptr;
  }
  IPicture* picture = nullptr;
  HBITMAP copy = nullptr;
  if (OleLoadPicture(stream, size, FALSE, IID_IPicture, reinterpret_cast<void**>(&picture)) == S_OK) {
    OLE_HANDLE handle = 0;
    SHORT type = PICTYPE_UNINITIALIZED;
    // The picture object owns its handle and deletes it on Release, so the bitmap is copied first.
    // Icons and metafiles are turned down by the type check.
    if (picture->get_Type(&type) == S_OK && type == PICTYPE_BITMAP && picture->get_Handle(&handle) == S_OK)
      copy = HBITMAP(CopyImage(HANDLE(UINT_PTR(handle)), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    picture->Release();
  }
  stream->Release();
  return copy;
}

// The largest rectangle of the bitmap's proportions inside the area, centred.
RECT FitInside(const RECT& area, LONG width, LONG height) {
  // Cross products compare the proportions without fractions. A 400 x 100 bitmap in a 200 x 100
  // area has 40000 > 20000, so the full width is kept, h becomes 100 * 200 / 400 = 50 and top
  // moves down by 25. Width and height must be above 0, which OnDraw checks first.
  const LONG areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
  LONG w = areaWidth, h = areaHeight;
  if (int64_t(width) * areaHeight > int64_t(height) * areaWidth)
    h = LONG(int64_t(height) * areaWidth / width);
  else
    w = LONG(int64_t(width) * areaHeight / height);
  const LONG left = area.left + (areaWidth - w) / 2, top = area.top + (areaHeight - h) / 2;
  return RECT{left, top, left + w, top + h};
}

}  // namespace

TDisplayDataPictureCntrl::~TDisplayDataPictureCntrl() {
  if (bitmap_) DeleteObject(bitmap_);
}

void TDisplayDataPictureCntrl::SetBitmap(HBITMAP bitmap) {
  // Passing the bitmap already held must not delete it, as it stays in use.
  if (bitmap_ && bitmap_ != bitmap) DeleteObject(bitmap_);
  bitmap_ = bitmap;
  Redraw(false);
}

QsaStatus TDisplayDataPictureCntrl::LoadPicture(const char* path) {
  if (!path) return kQsaNullPath;
  long size = 0;
  HGLOBAL block = ReadIntoGlobal(path, &size);
  if (!block) return kQsaOpenFailed;
  HBITMAP bitmap = DecodePicture(block, size);
  if (!bitmap) return kQsaDecodeFailed;
  SetBitmap(bitmap);
  return kQsaOk;
}

QsaStatus TDisplayDataPictureCntrl::OnDraw(TQsaEvent*) {
  HDC dc = QsaGetDrawingDC();
  BITMAP info{};
  if (!owner_ || !bitmap_ || !dc || !GetObjectA(bitmap_, sizeof info, &info) || info.bmWidth <= 0 ||
      info.bmHeight <= 0)
    return kQsaOk;
  QsaRect item{};
  owner_->GetItemRect(itemId_, &item);
  const RECT area = QsaRectToRECT(item);
  // The item's colour around the picture: the dialog leaves the item to it.
  QsaRGB back{};
  owner_->GetItemBackColor(&back, itemId_);
  FillRect(dc, &area, QsaGetSolidBrush(QsaRGBToColorRef(back)));
  const RECT target = FitInside(area, info.bmWidth, info.bmHeight);
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, bitmap_);
  SetStretchBltMode(dc, HALFTONE);
  StretchBlt(dc, target.left, target.top, target.right - target.left, target.bottom - target.top, source, 0, 0,
             info.bmWidth, info.bmHeight, SRCCOPY);
  // The bitmap is taken out of the memory DC before that DC is deleted, since a bitmap can be
  // selected into only one DC at a time and is needed again at the next draw.
  SelectObject(source, old);
  DeleteDC(source);
  return kQsaOk;
}
