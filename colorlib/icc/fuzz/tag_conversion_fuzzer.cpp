// Treats arbitrary bytes as the stored data of one tag.  Converting them
// to host order and back must give the same bytes; a refused tag must be
// left untouched.  The host-order tag then goes through every getter of
// the tag operations, and a profile holding it must store it unchanged.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "colorlib/icc/fuzz/fuzz_profiles.h"
#include "colorlib/icc/tag_lut.h"
#include "colorlib/icc/tag_text.h"
#include "colorlib/icc/tag_types.h"
#include "colorlib/icc/tag_values.h"
#include "framework/core/memory.h"
#include "framework/core/property_tree.h"

namespace {

constexpr uint32_t kSignature = QsaFourCC("desc");  // the description getter reads this one

void ReadTexts(QsaProfileRec* p) {
  char text[256];
  QsaICCGetTextTag(p, kSignature, text, sizeof text);
  char description[254];
  QsaICCGetDescription(p, description);
  char* copy = nullptr;
  uint32_t length = 0;
  if (QsaICCCopyTextTag(kSignature, &copy, p, &length) == kQsaOk) QsaFreeMemory(copy);
  QsaPropertyTree* tree = QsaNewPropertyTree();
  QsaICCGetSettingsFromTextTag(tree, p, kSignature);
  QsaDisposePropertyTree(tree, true);
}

void ReadValues(QsaProfileRec* p) {
  uint32_t type = 0, size = 0;
  QsaICCGetTagType(p, kSignature, &type);
  QsaICCReadTag(p, kSignature, &size, nullptr);
  double x, y, z;
  QsaICCGetXYZTag(p, kSignature, &x, &y, &z);
  QsaICCLutInfo info;
  if (QsaICCGetLutInfo(p, kSignature, &info) != kQsaOk) return;
  uint16_t values[4096];
  for (uint32_t index : {0u, info.inputEntries / 2, info.inputEntries - 1, info.inputEntries})
    QsaICCGetLutInputCurve(p, kSignature, index, values);
  for (uint32_t index : {0u, info.outputEntries - 1, info.outputEntries})
    QsaICCGetLutOutputCurve(p, kSignature, index, values);
  uint32_t count = 0;
  QsaICCGetLutTable(p, kSignature, values, 4096, &count);
}

// The stored bytes of the tag in a written profile equal the input.
void RequireStoredUnchanged(QsaProfileRec* p, const std::vector<uint8_t>& stored) {
  std::vector<uint8_t> file = WriteToMemory(p, WrittenCapacity(stored.size()));
  Require(!file.empty());
  const QsaICCTagEntry& e = p->tags[0];
  Require(e.size == stored.size() && e.offset + uint64_t(e.size) <= file.size());
  Require(std::memcmp(file.data() + e.offset, stored.data(), stored.size()) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || size > (1u << 16)) return 0;
  const std::vector<uint8_t> stored(data, data + size);
  std::vector<uint8_t> work = stored;
  if (QsaICCConvertTagData(work.data(), uint32_t(size), false) != kQsaOk) {
    Require(work == stored);  // a refused tag keeps every byte
    return 0;
  }
  const std::vector<uint8_t> host = work;
  Require(QsaICCConvertTagData(work.data(), uint32_t(size), true) == kQsaOk && work == stored);

  QsaProfileRec* p = nullptr;
  Require(QsaICCNewProfile(&p, nullptr) == kQsaOk);
  Require(QsaICCSetTagData(p, kSignature, uint32_t(size), host.data()) == kQsaOk);
  ReadTexts(p);
  ReadValues(p);
  Require(std::memcmp(QsaICCGetTagData(p, kSignature), host.data(), size) == 0);  // getters only read
  RequireStoredUnchanged(p, stored);
  QsaICCFreeProfile(p);
  return 0;
}
