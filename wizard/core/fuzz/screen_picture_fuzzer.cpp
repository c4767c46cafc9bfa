// User-interface pictures: any bytes decoded as a screen picture; an
// accepted picture is an RGB pixmap of its stated size.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "imaging/formats/pixmap.h"
#include "wizard/core/vx_screen_pictures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!file) return 0;
  QsaPixmap* pixmap = nullptr;
  QsaStatus status = VxDecodeScreenPicture(file, &pixmap);
  std::fclose(file);
  if (status == kQsaOk) {
    if (!pixmap || QsaGetPixmapColorSpace(pixmap) != kQsaSigRGB ||
        QsaGetPixmapDataSize(pixmap) != uint64_t(pixmap->width) * pixmap->height * 3)
      std::abort();
    QsaDisposePixmap(pixmap);
  } else if (pixmap) {
    std::abort();
  }
  return 0;
}
