/*
 * Turns the column names of a measurement text into a field table and picks from it the colour
 * group to read. The reader clears the table at a field list, enters the columns from left to
 * right, and selects the groups when the data begins. A group is recognised by its first column
 * alone, such as "LAB_L"; its other channels are taken to follow directly. All state lies in the
 * caller's table.
 */
#include "colorlib/measure/meas_text_fields.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "colorlib/spaces/spectral_tables.h"
#include "framework/platform/text_utils.h"

namespace {

constexpr int kMaxFields = 20;  // recognised fields of a field list

struct GroupName {
  const char* field;
  icColorSpaceSignature space;
};
const GroupName kGroupNames[] = {
    {"XYZ_X", kQsaSigXYZ},        {"LAB_L", kQsaSigLab},       {"LCH_L", kQsaSigLCh},
    {"deltaE", kQsaSigGray},      {"deltaD", kQsaSigGray},     {"delta", kQsaSigGray},
    {"RGB_R", kQsaSigRGB},        {"HSV_H", kQsaSigHSV},       {"HLS_H", kQsaSigHLS},
    {"CMYK_C", kQsaSigCMYK},      {"LabK_L", kQsaSigLabK},     {"densC", kQsaSigDensity},
    {"GRAY", kQsaSigGray},        {"nm380", kQsaSigSpectrum},  {"SPECTRAL_380", kQsaSigSpectrum},
    {"SPECTRAL_NM_380", kQsaSigSpectrum}, {"CMY_C", kQsaSigCMY},
};

icColorSpaceSignature GroupSpaceOf(const char* field) {
  for (const GroupName& g : kGroupNames)
    if (QsaEqualStringsIgnoreCase(field, g.field)) return g.space;
  // "2CLR_1" .. "9CLR_1", "ACLR_1" .. "FCLR_1".
  if (std::strlen(field) == 6 && QsaEqualStringsIgnoreCase(field + 1, "CLR_1")) {
    char c = field[0];
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    // The digit becomes the signature's top byte: "6clr_1" gives '6CLR'. "1CLR_1" is no group.
    if ((c >= '2' && c <= '9') || (c >= 'A' && c <= 'F'))
      return (static_cast<icColorSpaceSignature>(c) << 24) | (QsaFourCC("0CLR") & 0x00FFFFFFu);
  }
  return 0;
}

// The wavelength of a band's column name, or 0: a known prefix, any
// letter case, then up to four digits.
int BandOf(const char* name) {
  // Longer prefixes come first: "SPECTRAL_" would also match "SPECTRAL_NM_400", and the rest,
  // "NM_400", would be refused as no number.
  for (const char* prefix : {"SPECTRAL_NM_", "SPECTRAL_", "nm"}) {
    const size_t n = std::strlen(prefix);
    // A name shorter than the prefix compares unequal, so name + n stays inside the string.
    if (!QsaEqualStringsIgnoreCase(std::string(name).substr(0, n).c_str(), prefix)) continue;
    const char* digits = name + n;
    const size_t count = std::strlen(digits);
    if (count == 0 || count > 4 || std::strspn(digits, "0123456789") != count) return 0;
    return std::atoi(digits);
  }
  return 0;
}

// Whether the columns from a spectral group's first on are the bands of
// 380, 390 ... 730 nm.
bool HoldsTheSuitesBands(const QsaMeasFieldTable& table, int column) {
  int next = column;
  for (const QsaMeasBand& band : table.bands) {
    if (band.column < next) continue;
    // For a group at column 4, column 6 must be the band of 380 + 2 * 10 = 400 nm. A gap or
    // another step refuses the group; bands after the last needed one are not looked at.
    if (band.column > next || band.nm != kQsaFirstBandNm + (next - column) * kQsaBandStepNm) return false;
    if (++next == column + kQsaSpectrumBands) return true;
  }
  return false;
}

bool IsNameField(const char* name) {
  return std::strstr(name, "name") || std::strstr(name, "Name") || std::strstr(name, "NAME") ||
         std::strcmp(name, "SAMPLE_LOC") == 0;
}

bool IsDeviceSpace(icColorSpaceSignature space) {
  return space == kQsaSigRGB || space == kQsaSigCMY || space == kQsaSigCMYK;
}

// The group chosen for the wanted space, or null.
const QsaMeasField* ChooseGroup(const QsaMeasFieldTable& table, icColorSpaceSignature wanted) {
  const QsaMeasField* lastCie = nullptr;
  const QsaMeasField* last = nullptr;
  icColorSpaceSignature target = wanted ? wanted : kQsaSigLab;
  for (const QsaMeasField& f : table.fields) {
    if (f.kind != QsaMeasFieldKind::kGroup) continue;
    // Skipped before last is set, so an unusable spectrum cannot become the fallback either.
    if (f.space == kQsaSigSpectrum && !HoldsTheSuitesBands(table, f.column)) continue;
    if (f.space == target) return &f;
    last = &f;
    if (QsaColorSpaceIsCIE(f.space)) lastCie = &f;
  }
  if (wanted == 0) return lastCie ? lastCie : last;
  // A wanted CIE space may be served by another one: Lab wanted from RGB and XYZ columns takes
  // XYZ. A device space is never replaced.
  return QsaColorSpaceIsCIE(wanted) ? lastCie : nullptr;
}

}  // namespace

void QsaMeasClearFields(QsaMeasFieldTable* table) { *table = QsaMeasFieldTable(); }

QsaStatus QsaMeasRecogniseField(QsaMeasFieldTable* table, const char* name, int column) {
  // Comes before the early return below, because "nm390" is a band but starts no group.
  if (const int nm = BandOf(name)) table->bands.push_back({column, nm});
  QsaMeasField field{QsaMeasFieldKind::kGroup, column, 0};
  if (std::strcmp(name, "SAMPLE_ID") == 0 || std::strcmp(name, "SampleID") == 0) {
    field.kind = QsaMeasFieldKind::kSampleId;
  } else if (IsNameField(name)) {
    field.kind = QsaMeasFieldKind::kName;
    if (std::strcmp(name, "Sample_Name") == 0) table->sampleNameExact = true;
  } else {
    field.space = GroupSpaceOf(name);
    if (!field.space) return kQsaOk;
  }
  // Bands and unrecognised columns do not count: "nm380" to "nm730" use one entry.
  if (static_cast<int>(table->fields.size()) >= kMaxFields) return kQsaBadArgument;
  table->fields.push_back(field);
  // The first column of a kind wins; -1 means none so far.
  if (field.kind == QsaMeasFieldKind::kSampleId && table->sampleIdColumn < 0) table->sampleIdColumn = column;
  if (field.kind == QsaMeasFieldKind::kName && table->nameColumn < 0) table->nameColumn = column;
  return kQsaOk;
}

QsaStatus QsaMeasSelectGroups(const QsaMeasFieldTable& table, icColorSpaceSignature wanted, QsaMeasGroups* groups) {
  const QsaMeasField* chosen = ChooseGroup(table, wanted);
  if (!chosen) return kQsaNoConversion;
  groups->group.field = *chosen;
  groups->group.channels = QsaColorSpaceChannels(chosen->space);
  // The reader keeps a row's values in an array of kQsaMeasMaxChannels, so a larger group must not
  // pass.
  if (groups->group.channels < 1 || groups->group.channels > kQsaMeasMaxChannels) return kQsaNoConversion;
  const QsaMeasField* first = nullptr;
  for (const QsaMeasField& f : table.fields)
    if (!first && f.kind == QsaMeasFieldKind::kGroup) first = &f;
  // Only the first group counts: RGB columns after a Lab group give no device values.
  groups->hasDevice = first && IsDeviceSpace(first->space);
  if (groups->hasDevice) {
    groups->device.field = *first;
    groups->device.channels = QsaColorSpaceChannels(first->space);
  }
  return kQsaOk;
}
