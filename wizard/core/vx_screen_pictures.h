#pragma once
// The user-interface pictures of the wizard program: JPEG files named
// without folder and extension, looked up in the "Screens" folder beside
// the program (language folder, then "Screens" itself, then "English"),
// decoded into 24-bit rows for a screen bitmap, and a process-wide cache
// of the small ones, shared by every control that names them.
#include <cstdint>
#include <cstdio>
#include <string>

#include "framework/core/status.h"

// Folder, "Screens", the language part (left out when empty) and the name
// with ".jpg"; the folder is taken with or without a trailing separator.
std::string VxPicturePath(const std::string& programFolder, const char* language, const char* name);
// The first of the three paths that opens for reading ("rb"), or null.
FILE* VxOpenScreenPicture(const std::string& programFolder, const char* language, const char* name);

struct QsaPixmap;

// Decodes a JPEG file of exactly three components into a new 8-bit RGB
// pixmap (the caller's, disposed with QsaDisposePixmap); 20203 for another
// component count or a decoding error, 21002 when the pixels do not fit
// in memory or the picture has more than kVxMaxPicturePixels (no picture
// of the user interface is that large; a damaged header must not claim
// gigabytes).  The file stays open.
constexpr int64_t kVxMaxPicturePixels = int64_t{16} << 20;
QsaStatus VxDecodeScreenPicture(FILE* file, QsaPixmap** out);

// The cache of pictures below 10000 pixels: the key is the name alone,
// whatever folder the file came from; its bitmaps are never deleted.
struct VxCachedPicture {
  void* bitmap;
  int32_t width;
  int32_t height;
};
constexpr int64_t kVxCachedPixelLimit = 10000;
bool VxIsCacheable(int32_t width, int32_t height);
// The entry of the name, or null.
const VxCachedPicture* VxFindCachedPicture(const std::string& name);
// Stores a cacheable picture under its name; false (nothing stored) for a
// larger one.
bool VxCachePicture(const std::string& name, const VxCachedPicture& picture);
// Forgets every entry without deleting the bitmaps (program end).
void VxClearPictureCache();
