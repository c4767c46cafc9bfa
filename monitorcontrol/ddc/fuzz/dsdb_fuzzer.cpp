// Feeds arbitrary DSDB records to the record reader and validation; every
// record read must be written back byte for byte, except for what follows
// the zero of a text field.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "monitorcontrol/ddc/monitor_data.h"

namespace {

struct TextField {
  size_t offset;
  size_t size;
};
constexpr TextField kTexts[] = {{16 + 1632, 128}, {9384, 256}, {33744, 256}};

void MaskTextTails(uint8_t* bytes) {
  for (const TextField& t : kTexts) {
    const size_t n = strnlen(reinterpret_cast<const char*>(bytes + t.offset), t.size - 1);
    std::memset(bytes + t.offset + n, 0, t.size - n);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<uint8_t[]> input(new uint8_t[kDsdbRecordSize]());
  // Short inputs repeat, so that every part of the record sees fuzzed bytes.
  for (size_t i = 0; size > 0 && i < kDsdbRecordSize; ++i) input[i] = data[i % size];
  std::unique_ptr<DsdbRecord> record(new DsdbRecord);
  LoadDsdbRecord(input.get(), record.get());
  ValidateDsdbRecord(record.get());
  std::unique_ptr<uint8_t[]> back(new uint8_t[kDsdbRecordSize]);
  StoreDsdbRecord(*record, back.get());
  MaskTextTails(input.get());
  MaskTextTails(back.get());
  if (std::memcmp(back.get(), input.get(), kDsdbRecordSize) != 0) std::abort();
  return 0;
}
