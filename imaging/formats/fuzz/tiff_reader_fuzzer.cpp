// Any bytes as a TIFF file: read whole, through the reader interface, and
// reduced to a few pixels.
#include "framework/platform/file_kinds.h"
#include "imaging/formats/fuzz/fuzz_files.h"
#include "imaging/formats/image_files.h"
#include "imaging/formats/tiff_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QsaPixmap* pixmap = nullptr;
  {
    FuzzStream stream(data, size);
    QsaReadTiffStream(&stream, &pixmap, nullptr, nullptr);
    QsaDisposePixmap(pixmap);
  }
  pixmap = nullptr;
  {
    FuzzStream stream(data, size);
    QsaReadPixmapFromStream(kQsaKindTiff, &stream, &pixmap, nullptr, nullptr);
    QsaDisposePixmap(pixmap);
  }
  pixmap = QsaNewPixmap();
  if (!pixmap) return 0;
  pixmap->width = 5;
  pixmap->height = 3;
  FuzzStream stream(data, size);
  QsaReadTiffScaledStream(&stream, pixmap, nullptr, nullptr);
  QsaDisposePixmap(pixmap);
  return 0;
}
