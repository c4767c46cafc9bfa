// Feeds arbitrary bytes as the lookup tags of a printer profile and edits
// them: enlargement of 'mft2' tables, table edits and grid edits must stay
// inside the tag data and either succeed or give a status.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "cmm/edit/grid_edit.h"
#include "cmm/edit/profile_edit.h"
#include "cmm/tags/icc_lut_tag.h"
#include "colorlib/icc/profile.h"
#include "colorlib/icc/tag_values.h"

namespace {

const uint32_t kA2B0 = QsaFourCC("A2B0"), kB2A0 = QsaFourCC("B2A0");
const uint32_t kSpaces[4] = {QsaFourCC("RGB "), QsaFourCC("CMYK"), QsaFourCC("GRAY"), QsaFourCC("CMY ")};

QsaStatus Same(uint32_t, uint16_t, const uint16_t*, uint16_t*, void*) { return kQsaOk; }

QsaStatus Keep(uint32_t, const double*, uint32_t, QsaColorRec*, void*, uint32_t, const double*) { return kQsaOk; }

// Version 4 tags that would need a new table of more than two inputs are
// left out: filling it through the profile is slow, not a parsing matter.
bool Quick(QsaProfileRec* profile, uint32_t signature) {
  std::unique_ptr<ICCTag> tag = ICCTagRead(profile, signature);
  auto* lut = dynamic_cast<ICCLutTag*>(tag.get());
  return !lut || lut->HasCLUT() || lut->GetInputChannels() <= 2;
}

struct Profile {
  QsaProfileRec* p = nullptr;
  ~Profile() { QsaICCFreeProfile(p); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 8192) return 0;
  Profile profile;
  if (QsaICCNewProfile(&profile.p, nullptr)) return 0;
  QsaProfileRec* p = profile.p;
  p->header.deviceClass = QsaFourCC("prtr");
  p->header.colorSpace = kSpaces[data[0] & 3];
  p->header.pcs = data[0] & 4 ? QsaFourCC("XYZ ") : QsaFourCC("Lab ");
  p->header.version = data[0] & 8 ? 0x04200000 : 0x02100000;
  QsaICCSetXYZTag(p, QsaFourCC("wtpt"), 96.42, 100, 82.49);
  const uint32_t length = uint32_t(size - 1);
  if (QsaICCSetTagData(p, kA2B0, length, data + 1) || QsaICCSetTagData(p, kB2A0, length, data + 1)) return 0;
  QsaProfileLutsEnsureEntries(p, 0);
  QsaEditLutTables(p, kB2A0, Same, nullptr, Same, nullptr);
  for (uint32_t tag : {kB2A0, kA2B0})
    if (Quick(p, tag)) QsaEditLutGrid(p, tag, Keep, nullptr, Keep, nullptr, nullptr);
  return 0;
}
