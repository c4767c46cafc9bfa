/*
 * Reads profile files and turns what they hold into the values and texts the editor works with.
 * The check of a chosen file and the wording of its refusal each read just the header from disk,
 * so neither changes the wizard data. Loading opens the whole profile, writes the named wizard
 * values first and the texts after them, and frees the record again; what lasts is the location in
 * the wizard data and the caller's facts. The functions at the end turn numbers into string
 * numbers or text and keep no state.
 */
#include "wizard/print/vx_editor_profile_facts.h"

#include <cstdio>
#include <cstring>

#include "colorlib/icc/profile_file.h"
#include "colorlib/icc/tag_text.h"
#include "colorlib/icc/tag_values.h"
#include "colorlib/spaces/color_space_codes.h"
#include "framework/core/property_tree.h"
#include "framework/core/string_tables.h"
#include "wizard/core/vx_file_messages.h"
#include "wizard/print/vx_editor_wizard_data.h"

namespace {

constexpr uint32_t kPrinterClass = QsaFourCC("prtr");
constexpr int32_t kTextNotEditable = 95281;  // "%2" the profile's class, "%3" its colour space

int32_t TypeOfClass(uint32_t deviceClass) {
  if (deviceClass == QsaFourCC("mntr")) return kVxEditedMonitor;
  if (deviceClass == kPrinterClass) return kVxEditedPrinter;
  if (deviceClass == QsaFourCC("scnr")) return kVxEditedScanner;
  return kVxEditedUnknown;
}

// A tag that cannot be read is no error here: its text becomes empty and the white point zero, so
// nothing of a profile loaded earlier stays in the facts.
void KeepTexts(QsaProfileRec* profile, TVxEditorWizardData* data, VxEditedProfileFacts* facts) {
  if (QsaICCGetDescription(profile, facts->description) != kQsaOk) facts->description[0] = '\0';
  data->Text("EditedProfileInternalName") = facts->description;
  if (QsaICCGetTextTag(profile, QsaFourCC("cprt"), facts->copyright, sizeof facts->copyright) != kQsaOk)
    facts->copyright[0] = '\0';
  double xyz[3] = {};
  if (QsaICCGetXYZTag(profile, QsaFourCC("wtpt"), &xyz[0], &xyz[1], &xyz[2]) != kQsaOk) xyz[0] = xyz[1] = xyz[2] = 0;
  for (int i = 0; i < 3; ++i) facts->whitePoint[i] = xyz[i];
}

void SetProfileValues(QsaProfileRec* profile, const QsaProfileLocation* location, TVxEditorWizardData* data) {
  const int32_t type = GetProfilerType(profile);
  data->Int("EditedProfileDeviceType") = type;
  data->EditedPath() = *location;
  data->Int("EditedProfileLoaded") = 1;
  const uint32_t space = profile->header.colorSpace;
  // A printer type sets exactly one of the two flags: multicolour for an n-colour space, output
  // profile for any other. Every other type leaves both 0.
  const int32_t multi = type == kVxEditedPrinter && QsaColorSpaceIsNColor(space) ? 1 : 0;
  data->Int("EditedProfileMultiColor") = multi;
  data->Int("EditedProfileIsOutputProfile") = type == kVxEditedPrinter && !multi ? 1 : 0;
  data->ProfileSpace() = space;
}

}  // namespace

bool IsEditablePrinterProfileHeader(const QsaICCHeader* header) {
  return header && header->deviceClass == kPrinterClass &&
         (header->colorSpace == kQsaSigRGB || header->colorSpace == kQsaSigCMYK);
}

int32_t GetProfilerType(QsaProfileRec* profile) {
  QsaPropertyTree* tree = QsaNewPropertyTree();
  // A negative value means that the settings gave no type. A stored "ProfilerType" of 0 or more
  // therefore wins over the header's class, even where the two differ, and a negative one falls
  // back to the class.
  int32_t type = -1;
  if (tree && QsaICCGetSettingsFromTextTag(tree, profile, kVxParametersTag) == kQsaOk &&
      QsaGetPropertyType(tree, "ProfilerType") == kQsaPropertyInteger)
    type = QsaGetIntegerProperty(tree, "ProfilerType", 0);
  QsaDisposePropertyTree(tree, true);
  return type >= 0 ? type : TypeOfClass(profile->header.deviceClass);
}

QsaStatus VxCheckChosenProfileFile(const char* path) {
  QsaProfileLocation location{};
  std::snprintf(location.path, sizeof location.path, "%s", path);
  QsaICCHeader header{};
  // The read status goes out before the class is looked at, so an unreadable file is told apart
  // from a readable one of the wrong kind.
  const QsaStatus status = QsaICCReadHeaderFromFile(&location, &header);
  if (status) return status;
  return IsEditablePrinterProfileHeader(&header) ? kQsaOk : kVxNotEditableProfile;
}

std::string VxNotEditableRefusal(const char* path) {
  QsaProfileLocation location{};
  std::snprintf(location.path, sizeof location.path, "%s", path);
  QsaICCHeader header{};
  // The file is read anew and may fail this time; the general text then stands in, as there is no
  // class or colour space to name.
  if (QsaICCReadHeaderFromFile(&location, &header) != kQsaOk) return QsaGetString(kVxNotEditableProfile);
  char space[8] = {};
  return VxFileMessage(kTextNotEditable, path,
                       {VxProfileClassName(header.deviceClass), QsaSignatureToString(header.colorSpace, space)});
}

QsaStatus VxLoadEditedProfile(const QsaProfileLocation* location, TVxEditorWizardData* data,
                              VxEditedProfileFacts* facts) {
  if (!location) return kQsaBadArgument;
  QsaProfileRec* profile = nullptr;
  QsaStatus status = QsaICCOpenProfile(&profile, location);
  if (status) return status;
  // The wizard values are set only after the header has been read, so a failure here leaves them
  // as they were. The record is freed on both ways out.
  status = QsaICCGetHeader(profile, &facts->header);
  if (!status) {
    SetProfileValues(profile, location, data);
    KeepTexts(profile, data, facts);
  }
  QsaICCFreeProfile(profile);
  return status;
}

int32_t VxProfileKindString(int32_t deviceType, int32_t multiColor) {
  switch (deviceType) {
    case kVxEditedPrinter: return multiColor ? kVxStrKindMultiColor : kVxStrKindPrinter;
    case kVxEditedScanner: return kVxStrKindScanner;
    case kVxEditedMonitor: return kVxStrKindMonitor;
    case kVxEditedOtherProfiler: return kVxStrKindOtherProfiler;
    default: return 0;
  }
}

std::string VxProfileVersionText(uint32_t version) {
  char text[16];
  // The bytes are printed in hexadecimal because each digit of the version is four bits:
  // 0x04200000 gives " 4.20" and, without the blank, "4.20". The lower 16 bits are not shown.
  std::snprintf(text, sizeof text, "%2x.%02x", unsigned(version >> 24), unsigned((version >> 16) & 0xFF));
  const char* start = text;
  while (*start == ' ') ++start;
  return start;
}

std::string VxProfileSizeText(uint32_t size, std::string (*unitText)(int32_t id)) {
  if (size < 1024) return std::to_string(size) + " " + unitText(kVxStrBytes);
  // Adding half a kilobyte rounds to the nearest: 1535 bytes give 1 and 1536 give 2. The sum is
  // made in 64 bits because a size close to the 32-bit limit would wrap.
  const uint64_t kilobytes = (uint64_t(size) + 512) / 1024;
  return std::to_string(kilobytes) + " " + unitText(kVxStrKilobytes);
}
