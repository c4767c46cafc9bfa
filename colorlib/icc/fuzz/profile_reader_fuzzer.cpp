// Feeds arbitrary bytes to the profile reader: open, load every tag, read
// the texts and values the tag operations know, and write the profile
// back into memory.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "colorlib/icc/profile_file.h"
#include "colorlib/icc/tag_text.h"
#include "colorlib/icc/tag_values.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<uint8_t> input(data, data + size);
  QsaProfileLocation location{};
  QsaInitMemFile(input.data(), uint32_t(input.size()), &location.memory);
  QsaProfileRec* p = nullptr;
  if (QsaICCOpenProfile(&p, &location) != kQsaOk) return 0;
  for (uint32_t i = 0; i < p->tagCount; ++i) {
    const uint32_t signature = p->tags[i].signature;
    char text[256];
    QsaICCGetTextTag(p, signature, text, sizeof text);
    double x, y, z;
    QsaICCGetXYZTag(p, signature, &x, &y, &z);
  }
  if (QsaICCLoadAllTags(p) == kQsaOk) {
    std::vector<uint8_t> out(size + 4 * kQsaMaxTags + 132);
    QsaProfileLocation destination{};
    QsaInitMemFile(out.data(), uint32_t(out.size()), &destination.memory);
    QsaICCWriteProfile(p, &destination);
  }
  QsaICCFreeProfile(p);
  return 0;
}
