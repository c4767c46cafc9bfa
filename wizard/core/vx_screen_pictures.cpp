/*
 * Finds a picture's file, decodes it into a pixmap and keeps small bitmaps under their names.
 * Opening and decoding are separate steps, so the caller holds the FILE between them and closes
 * it. The cache is one map shared by the whole process and is filled by the callers, not by the
 * decoder.
 */
#include "wizard/core/vx_screen_pictures.h"

#include <map>

#include "framework/core/platform_services.h"
#include "imaging/formats/jpeg_codec.h"
#include "imaging/formats/pixmap.h"

namespace {

std::map<std::string, VxCachedPicture>& Cache() {
  static std::map<std::string, VxCachedPicture> cache;
  return cache;
}

int ReadFileByte(void* file) { return std::fgetc(static_cast<FILE*>(file)); }

QsaStatus ReadPixels(QsaJpegSource* source, QsaPixmap** out) {
  const QsaJpegHeader header = QsaJpegGetHeader(source);
  if (header.components != 3) return kQsaUnreadableText;
  // Multiplied in 64 bits, so a huge header cannot overflow past the limit; 4096 x 4096 is exactly
  // the limit and still passes.
  if (int64_t(header.width) * header.height > kVxMaxPicturePixels) return kQsaOutOfMemory;
  QsaPixmap* pixmap = nullptr;
  QsaStatus status = QsaAllocPixmap(&pixmap, int32_t(header.height), int32_t(header.width), 0, kQsaSigRGB, 8);
  if (status != kQsaOk) return kQsaOutOfMemory;
  const uint64_t size = QsaGetPixmapDataSize(pixmap);
  auto* pixels = static_cast<uint8_t*>(QsaLockPixmap(pixmap));
  for (uint64_t i = 0; i < size && status == kQsaOk; ++i) {
    int byte = QsaJpegReadByte(source);
    if (byte < 0) status = kQsaUnreadableText;
    else pixels[i] = static_cast<uint8_t>(byte);
  }
  QsaUnlockPixmap(pixmap);
  // A source that ends early disposes the half-filled pixmap, and the caller's pointer stays null.
  if (status != kQsaOk) QsaDisposePixmap(pixmap);
  else *out = pixmap;
  return status;
}

}  // namespace

std::string VxPicturePath(const std::string& programFolder, const char* language, const char* name) {
  const std::string separator = QsaGetPathSeparator();
  std::string path = programFolder;
  // The empty test comes first, because the subtraction below would wrap around for an empty
  // folder.
  if (path.empty() || path.compare(path.size() - separator.size(), separator.size(), separator) != 0)
    path += separator;
  path += "Screens" + separator;
  if (language && *language) path += std::string(language) + separator;
  return path + (name ? name : "") + ".jpg";
}

FILE* VxOpenScreenPicture(const std::string& programFolder, const char* language, const char* name) {
  for (const char* part : {language, "", "English"}) {
    if (FILE* file = std::fopen(VxPicturePath(programFolder, part, name).c_str(), "rb")) return file;
  }
  return nullptr;
}

QsaStatus VxDecodeScreenPicture(FILE* file, QsaPixmap** out) {
  if (!file || !out) return kQsaBadArgument;
  *out = nullptr;
  QsaJpegSource* source = nullptr;
  QsaStatus status = QsaJpegOpen(&source, ReadFileByte, file, nullptr, nullptr, nullptr, nullptr, nullptr);
  if (status == kQsaOk) status = QsaJpegNextRow(source);
  if (status == kQsaOk) status = ReadPixels(source, out);
  else if (status != kQsaOutOfMemory) status = kQsaUnreadableText;
  if (source) {
    if (status != kQsaOk) QsaJpegCancel(source);
    QsaJpegFinish(source);
    QsaJpegClose(source);
  }
  return status;
}

bool VxIsCacheable(int32_t width, int32_t height) { return int64_t(width) * height < kVxCachedPixelLimit; }

// The pointer stays valid while other names are added, as map entries do not move, and ends with
// VxClearPictureCache.
const VxCachedPicture* VxFindCachedPicture(const std::string& name) {
  auto found = Cache().find(name);
  return found == Cache().end() ? nullptr : &found->second;
}

bool VxCachePicture(const std::string& name, const VxCachedPicture& picture) {
  // The limit itself is excluded: 100 x 99 is stored, 100 x 100 is not.
  if (!VxIsCacheable(picture.width, picture.height)) return false;
  Cache()[name] = picture;
  return true;
}

void VxClearPictureCache() { Cache().clear(); }
