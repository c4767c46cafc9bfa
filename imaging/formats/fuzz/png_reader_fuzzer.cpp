// Any bytes as a PNG file, read through the reader into a pixmap.
#include "framework/platform/file_kinds.h"
#include "imaging/formats/fuzz/fuzz_files.h"
#include "imaging/formats/image_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzStream stream(data, size);
  QsaPixmap* pixmap = nullptr;
  QsaReadPixmapFromStream(kQsaKindPng, &stream, &pixmap, nullptr, nullptr);
  QsaDisposePixmap(pixmap);
  return 0;
}
