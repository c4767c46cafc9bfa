// Opens arbitrary bytes as a profile, loads every tag and writes it; the
// written profile must open again with the same entries and the same tag
// bytes, and writing it once more must give the same file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "colorlib/icc/fuzz/fuzz_profiles.h"

namespace {

QsaProfileRec* Open(std::vector<uint8_t>& bytes) {
  QsaProfileLocation location{};
  QsaInitMemoryLocation(bytes.data(), uint32_t(bytes.size()), &location);
  QsaProfileRec* p = nullptr;
  return QsaICCOpenProfile(&p, &location) == kQsaOk ? p : nullptr;
}

// Same table and, entry by entry, the same host-order data.
void RequireSameTags(const QsaProfileRec* a, const QsaProfileRec* b) {
  Require(a->tagCount == b->tagCount);
  for (uint32_t i = 0; i < a->tagCount; ++i) {
    const QsaICCTagEntry& x = a->tags[i];
    const QsaICCTagEntry& y = b->tags[i];
    Require(x.signature == y.signature && x.offset == y.offset && x.size == y.size);
    Require(std::memcmp(a->data[i], b->data[i], x.size) == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<uint8_t> input(data, data + size);
  QsaProfileRec* p = Open(input);
  if (!p) return 0;
  if (QsaICCLoadAllTags(p) != kQsaOk) {
    QsaICCFreeProfile(p);
    return 0;
  }
  std::vector<uint8_t> written = WriteToMemory(p, WrittenCapacity(size));
  Require(!written.empty());  // a profile whose tags all load can be written
  QsaProfileRec* again = Open(written);
  Require(again != nullptr && QsaICCLoadAllTags(again) == kQsaOk);
  RequireSameTags(p, again);
  Require(WriteToMemory(again, written.size()) == written);
  QsaICCFreeProfile(again);
  QsaICCFreeProfile(p);
  return 0;
}
