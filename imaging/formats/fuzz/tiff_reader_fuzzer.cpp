// Any bytes as a TIFF file: read whole, reduced, and through the reader
// interface.
#include "imaging/formats/fuzz/fuzz_files.h"
#include "imaging/formats/image_files.h"
#include "imaging/formats/tiff_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = FuzzInputFile(data, size, ".tif");
  QsaPixmap* pixmap = nullptr;
  QsaReadTiffFile(&pixmap, path.c_str(), nullptr, nullptr);
  QsaDisposePixmap(pixmap);
  pixmap = nullptr;
  QsaReadPixmapWithReader(0, nullptr, &pixmap, path.c_str(), nullptr);
  QsaDisposePixmap(pixmap);
  QsaPixmap* reduced = QsaNewPixmap();
  reduced->width = 5;
  reduced->height = 3;
  QsaReadTiffScaled(reduced, path.c_str(), nullptr, nullptr);
  QsaDisposePixmap(reduced);
  return 0;
}
