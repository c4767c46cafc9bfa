/*
 * Finds, decodes and caches the user-interface pictures and draws them into dialog windows. Load
 * looks in the picture cache first and only then opens and decodes a file, turns the pixmap into a
 * bitmap and offers it to the cache. Because a bitmap may be shared that way, an image deletes its
 * own only when the cache does not hold its name.
 */
#include "wizard/core/vx_jpeg_image_win32.h"

#include <cstdio>

#include "framework/core/system_services.h"
#include "framework/dialogs/dialog_win32.h"
#include "imaging/formats/pixmap.h"
#include "imaging/views/window_bitmaps_win32.h"
#include "wizard/core/vx_screen_pictures.h"

namespace {

std::string g_screensBase;

// The pictures' language, read once per process: a later change of the
// preference takes effect at the next start.
const char* PictureLanguage() {
  static const std::string language = [] {
    char name[kVxLanguageSize] = {};
    VxGetInstalledLanguage(name, sizeof name);
    return std::string(name);
  }();
  return language.c_str();
}

// QsaRect holds 16-bit coordinates, so a side must not exceed 32767 pixels.
QsaRect WholePicture(int32_t width, int32_t height) {
  return QsaRect{0, 0, static_cast<int16_t>(height), static_cast<int16_t>(width)};
}

}  // namespace

void VxSetScreensFolderBase(const char* folder) { g_screensBase = folder ? folder : ""; }

std::string VxGetScreensFolderBase() {
  if (!g_screensBase.empty()) return g_screensBase;
  char folder[1024];
  QsaGetProgramFolder(folder);
  return folder;
}

QsaStatus VxLoadScreenPixmap(const char* name, QsaPixmap** out) {
  FILE* file = VxOpenScreenPicture(VxGetScreensFolderBase(), PictureLanguage(), name);
  if (!file) return kQsaNotFound;
  const QsaStatus status = VxDecodeScreenPicture(file, out);
  // The file is closed whether or not the decoding succeeded.
  std::fclose(file);
  return status;
}

TVxJpegImage::TVxJpegImage() { PictureLanguage(); }

const char* TVxJpegImage::GetLanguage() const { return PictureLanguage(); }

TVxJpegImage::~TVxJpegImage() { ReleaseBitmap(); }

void TVxJpegImage::ReleaseBitmap() {
  // A cached bitmap may be in use by other images of the same name, so it is only let go of here,
  // not deleted.
  if (bitmap_ && !VxFindCachedPicture(name_)) DeleteObject(bitmap_);
  bitmap_ = nullptr;
}

QsaStatus TVxJpegImage::Load(const char* name, TDialog* dialog) {
  // Must come before name_ changes: the old name decides whether the old bitmap is the cache's.
  ReleaseBitmap();
  name_ = name ? name : "";
  if (const VxCachedPicture* cached = VxFindCachedPicture(name_)) {
    bitmap_ = static_cast<HBITMAP>(cached->bitmap);
    width_ = cached->width;
    height_ = cached->height;
    return kQsaOk;
  }
  QsaPixmap* picture = nullptr;
  if (QsaStatus status = VxLoadScreenPixmap(name_.c_str(), &picture)) return status;
  bitmap_ = QsaPixmapToDib(picture, dialog ? dialog->GetHWND() : nullptr);
  width_ = picture->width;
  height_ = picture->height;
  // The bitmap has been made and the size noted, so the pixmap is no longer needed, even if making
  // the bitmap failed.
  QsaDisposePixmap(picture);
  if (!bitmap_) return kQsaUnreadableText;
  VxCachePicture(name_, {bitmap_, width_, height_});
  return kQsaOk;
}

// Any failure of the suffixed picture leads to the plain one, not just a missing file:
// "Button3MiddleHov" falls back to "Button3Middle".
QsaStatus TVxJpegImage::LoadVariant(const char* name, const char* suffix, TDialog* dialog) {
  const std::string base = name ? name : "";
  if (Load((base + suffix).c_str(), dialog) == kQsaOk) return kQsaOk;
  return Load(base.c_str(), dialog);
}

// Inside a repaint the picture is drawn only where the window is painted
// again (its update region), as the texts over it are: drawn whole over
// a text the repaint leaves alone, it would wipe that text out.
void TVxJpegImage::Draw(TDialog* dialog, const QsaRect& rect) const {
  if (!bitmap_ || !dialog || !dialog->GetHWND()) return;
  HWND window = dialog->GetHWND();
  RECT update{};
  const bool repainting = GetUpdateRect(window, &update, FALSE) != 0;
  QsaDrawBitmapInWindow(bitmap_, window, rect, rect, WholePicture(width_, height_), repainting);
}

void TVxJpegImage::DrawPart(TDialog* dialog, const QsaRect& destination, const QsaRect& source) const {
  if (!bitmap_ || !dialog || !dialog->GetHWND()) return;
  QsaDrawBitmapInWindow(bitmap_, dialog->GetHWND(), destination, destination, source, false);
}

void TVxBackgroundImage::Draw(TDialog* dialog) const {
  // Destination and picture have the same size, so nothing is stretched.
  TVxJpegImage::Draw(dialog, WholePicture(GetWidth(), GetHeight()));
}
