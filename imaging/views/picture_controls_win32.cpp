#include "imaging/views/picture_controls_win32.h"

#include "framework/dialogs/dialog_win32.h"
#include "imaging/formats/image_files.h"
#include "imaging/views/window_bitmaps_win32.h"

TDisplayDataPictureCntrl::~TDisplayDataPictureCntrl() { ReplaceBitmap(nullptr); }

QsaStatus TDisplayDataPictureCntrl::AttachAndColor(TDialog* dialog, int16_t item, int32_t flag) {
  QsaStatus status = TLightweightControl::AttachAndColor(dialog, item, flag);
  if (status == kQsaOk) HidePlaceholderWindow();
  return status;
}

QsaStatus TDisplayDataPictureCntrl::Draw() {
  if (!owner_ || !bitmap_) return kQsaOk;
  owner_->AttachDrawingPort();
  QsaRect bounds{}, item{};
  QsaGetBitmapBounds(&bounds, bitmap_);
  owner_->GetItemRect(itemId_, &item);
  return QsaDrawBitmap(bitmap_, bounds, item, owner_->GetHWND());
}

void TDisplayDataPictureCntrl::ReplaceBitmap(HBITMAP bitmap) {
  if (bitmap_) QsaDeleteGdiObject(bitmap_);
  bitmap_ = bitmap;
}

void TDisplayDataPictureCntrl::SetBitmap(HBITMAP bitmap) {
  ReplaceBitmap(bitmap);
  OnDraw(nullptr);
}

QsaStatus TDisplayDataPictureCntrl::LoadPicture(const char* path) {
  if (!path) return kQsaBadArgument;
  QsaPixmap* pixmap = nullptr;
  QsaStatus status = QsaReadPixmapFile(path, &pixmap, nullptr, nullptr);
  HBITMAP bitmap = nullptr;
  if (status == kQsaOk) status = QsaPixmapToDisplayBitmap(pixmap, nullptr, owner_ ? owner_->GetHWND() : nullptr, &bitmap);
  if (status == kQsaOk && bitmap) ReplaceBitmap(bitmap);
  QsaDisposePixmap(pixmap);
  return status;
}

QsaStatus TResourceDataPictureCntrl::LoadBitmapByName(const char* name) { return Load(0, name); }

QsaStatus TResourceDataPictureCntrl::LoadBitmapById(int32_t number) { return Load(number, nullptr); }

QsaStatus TResourceDataPictureCntrl::Load(int32_t number, const char* name) {
  HBITMAP bitmap = nullptr;
  QsaStatus status = QsaLoadBitmap(number, name, owner_ ? owner_->GetHWND() : nullptr, &bitmap, nullptr);
  if (status == kQsaOk) SetBitmap(bitmap);
  return status;
}
