// Feeds arbitrary bytes to the rescan image reader for both chart grids.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/api/rescan_tiff.h"
#include "imaging/formats/fuzz/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (int grid = 0; grid < 2; ++grid) {
    int rows = grid ? 24 : 13, columns = grid ? 18 : 23;
    std::vector<uint16_t> cells(size_t(rows) * columns * kTsmRescanSlots);
    TsmRescanImage image = {rows, columns, cells.data(), 0};
    FuzzStream stream(data, size);
    TsmReadRescanTiffStream(&stream, &image);
  }
  return 0;
}
