// Feeds arbitrary bytes to the profile reader: the header alone, then
// open, load every tag, read the texts, settings, values and LUT tables
// the tag operations know, and write the profile back into memory.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "colorlib/icc/fuzz/fuzz_profiles.h"
#include "colorlib/icc/tag_lut.h"
#include "colorlib/icc/tag_text.h"
#include "colorlib/icc/tag_values.h"
#include "framework/core/property_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<uint8_t> input(data, data + size);
  QsaProfileLocation location{};
  QsaInitMemoryLocation(input.data(), uint32_t(input.size()), &location);
  QsaICCHeader header{};
  QsaICCReadHeaderFromFile(&location, &header);  // the header alone, also of a file cut off after it
  QsaProfileRec* p = nullptr;
  if (QsaICCOpenProfile(&p, &location) != kQsaOk) return 0;
  for (uint32_t i = 0; i < p->tagCount; ++i) {
    const uint32_t signature = p->tags[i].signature;
    char text[256];
    QsaICCGetTextTag(p, signature, text, sizeof text);
    QsaPropertyTree* settings = QsaNewPropertyTree();
    QsaICCGetSettingsFromTextTag(settings, p, signature);
    QsaDisposePropertyTree(settings, true);
    double x, y, z;
    QsaICCGetXYZTag(p, signature, &x, &y, &z);
    QsaICCLutInfo info;
    if (QsaICCGetLutInfo(p, signature, &info) == kQsaOk) {
      uint16_t values[256];
      uint32_t count = 0;
      QsaICCGetLutInputCurve(p, signature, info.inputEntries ? info.inputEntries - 1 : 0, values);
      QsaICCGetLutOutputCurve(p, signature, 0, values);
      QsaICCGetLutTable(p, signature, values, 256, &count);
    }
  }
  if (QsaICCLoadAllTags(p) == kQsaOk) WriteToMemory(p, WrittenCapacity(size));
  QsaICCFreeProfile(p);
  return 0;
}
