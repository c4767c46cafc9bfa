// Treats arbitrary bytes as a loaded 'vcgt' tag.  The reader must stay
// inside them (the sanitizer watches the exact-size block), change the
// table only when it accepts the tag, and accept only tags long enough
// for the tables they announce.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "colorlib/icc/tag_vcgt.h"
#include "framework/platform/video_lut.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1u << 20) return 0;
  std::vector<uint8_t> tag(data, data + size);
  QsaVideoLut* table = QsaNewVideoLut();
  if (!table) return 0;
  QsaVideoLut before = *table;
  const QsaStatus status = QsaParseVcgtTable(tag.data(), uint32_t(tag.size()), table);
  if (status != kQsaOk) {
    if (std::memcmp(&before, table, sizeof before) != 0) std::abort();
  } else {
    const uint32_t entrySize = uint32_t(data[16]) << 8 | data[17];
    if (size < 18 + 3u * kQsaVideoLutEntries * entrySize) std::abort();
  }
  QsaDisposeMemory(table);
  return 0;
}
