// Any bytes as a PNG file, read through the reader into a pixmap: whole,
// and reduced to a few pixels (row by row, an interlaced file pass by pass).
#include "framework/platform/file_kinds.h"
#include "imaging/formats/fuzz/fuzz_files.h"
#include "imaging/formats/image_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QsaPixmap* pixmap = nullptr;
  {
    FuzzStream stream(data, size);
    QsaReadPixmapFromStream(kQsaKindPng, &stream, &pixmap, nullptr, nullptr);
    QsaDisposePixmap(pixmap);
  }
  pixmap = QsaNewPixmap();
  if (!pixmap) return 0;
  pixmap->width = 5;
  pixmap->height = 3;
  FuzzStream stream(data, size);
  QsaReadPixmapReducedFromStream(kQsaKindPng, &stream, pixmap, nullptr, nullptr);
  QsaDisposePixmap(pixmap);
  return 0;
}
