// Feeds arbitrary bytes as the raw data of each tag class.  Unpacking must
// stay inside the data; whatever unpacks and packs must unpack again from
// its packed bytes and pack to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cmm/tags/icc_curve_tags.h"
#include "cmm/tags/icc_lut_tag.h"

namespace {

const uint32_t kTypes[4] = {QsaFourCC("curv"), QsaFourCC("para"), QsaFourCC("mAB "), QsaFourCC("mBA ")};

void Touch(ICCTag& tag) {
  if (auto* lut = dynamic_cast<ICCLutTag*>(&tag)) {
    for (int i = 0; i < 17; ++i) {
      lut->GetInputSideCurve(i);
      lut->GetOutputSideCurve(i);
    }
    int32_t precision, grid[16];
    lut->GetCLUTInfo(&precision, grid);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  std::unique_ptr<ICCTag> tag = ICCTagCreate(kTypes[data[0] & 3]);
  tag->SetRawData(data + 1, int32_t(size - 1));
  if (tag->Unpack()) return 0;
  Touch(*tag);
  if (tag->Pack()) return 0;
  std::vector<uint8_t> packed(tag->RawData(), tag->RawData() + tag->RawLength());
  std::unique_ptr<ICCTag> again = ICCTagCreate(tag->TypeSignature());
  again->SetRawData(packed.data(), int32_t(packed.size()));
  if (again->Unpack() || again->Pack()) std::abort();
  if (again->RawLength() != int32_t(packed.size()) ||
      std::memcmp(again->RawData(), packed.data(), packed.size()) != 0)
    std::abort();
  return 0;
}
