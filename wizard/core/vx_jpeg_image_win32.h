#pragma once
// A user-interface picture loaded by name from the "Screens" folder and
// turned into a 24-bit screen bitmap for a dialog's window; pictures below
// 10000 pixels are decoded once per process and shared through the
// picture cache.  The background picture of a wizard dialog is one of them.
#include <windows.h>

#include <cstdint>
#include <string>

#include "framework/core/status.h"
#include "framework/platform/geometry.h"
#include "wizard/core/vx_language.h"

class TDialog;

// The folder that holds "Screens": the program folder unless set (tests).
void VxSetScreensFolderBase(const char* folder);
std::string VxGetScreensFolderBase();

struct QsaPixmap;
// The picture of the name in the process's language as a new 8-bit RGB
// pixmap (the caller's, disposed with QsaDisposePixmap); 20206 when no
// folder has it, else the decoding's status.
QsaStatus VxLoadScreenPixmap(const char* name, QsaPixmap** out);

class TVxJpegImage {
 public:
  // Takes the process's language, read at the first construction.
  TVxJpegImage();
  virtual ~TVxJpegImage();
  TVxJpegImage(const TVxJpegImage&) = delete;
  TVxJpegImage& operator=(const TVxJpegImage&) = delete;

  // Releases the old bitmap (unless cached), then takes the name's cached
  // bitmap or decodes the file: 20206 when no folder has it, 20203 when it
  // is no three-component JPEG or no bitmap can be made, 21002 without
  // memory.  The dialog's window gives the device context.
  QsaStatus Load(const char* name, TDialog* dialog);
  // The picture of the name with the suffix, else (its status) the name's own.
  QsaStatus LoadVariant(const char* name, const char* suffix, TDialog* dialog);
  // Stretches the picture into the rectangle of the dialog's window.
  void Draw(TDialog* dialog, const QsaRect& rect) const;
  // Stretches the source part into the destination, clipped to it.
  void DrawPart(TDialog* dialog, const QsaRect& destination, const QsaRect& source) const;

  HBITMAP GetBitmap() const { return bitmap_; }
  int32_t GetWidth() const { return width_; }
  int32_t GetHeight() const { return height_; }
  const std::string& GetName() const { return name_; }
  // The process's picture language, the same for every picture.
  const char* GetLanguage() const;

 private:
  void ReleaseBitmap();

  HBITMAP bitmap_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::string name_;
};

class TVxBackgroundImage : public TVxJpegImage {
 public:
  // The picture at its own size at the dialog's top-left corner.
  void Draw(TDialog* dialog) const;
};
