// Any bytes as the parameter block and pixels of a Scitex CT file (the
// input starts at offset 1024, behind a zero preamble).
#include <vector>

#include "framework/platform/file_kinds.h"
#include "imaging/formats/fuzz/fuzz_files.h"
#include "imaging/formats/image_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file(1024, 0);
  file.insert(file.end(), data, data + size);
  FuzzStream stream(file.data(), file.size());
  QsaPixmap* pixmap = nullptr;
  QsaReadPixmapFromStream(kQsaKindScitexCT, &stream, &pixmap, nullptr, nullptr);
  QsaDisposePixmap(pixmap);
  return 0;
}
