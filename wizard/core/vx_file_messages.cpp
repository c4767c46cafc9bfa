/*
 * Builds the sentences that tell the user why a file was refused. VxProfileFaultText maps a status
 * to a text number, with 0 for a status that says nothing of the file; VxProfileFileDamaged and
 * VxProfileRefusal both rest on that mapping, so a new status is given its case there.
 */
#include "wizard/core/vx_file_messages.h"

#include "colorlib/spaces/color_space_codes.h"
#include "framework/core/string_tables.h"
#include "framework/platform/paths.h"

std::string VxFileMessage(int32_t text, const char* path, const std::vector<std::string>& values) {
  // A null path still takes the first place, as an empty name, so that the values keep theirs from
  // "%2" on.
  std::vector<std::string> fills{path ? QsaGetFileName(path) : ""};
  fills.insert(fills.end(), values.begin(), values.end());
  return QsaFillInString(QsaGetString(text), fills);
}

int32_t VxProfileFaultText(QsaStatus status) {
  switch (status) {
    case kQsaSizeBeyondFile:
    case kQsaShortRead: return kVxTextProfileCutOff;
    case kQsaProfileTooShort:
    case kQsaHeaderTooShort: return kVxTextProfileTooShort;
    case kQsaNoProfileMagic: return kVxTextNotAProfile;
    case kQsaRangeOutsideTag:
    case kQsaUnreadableText:
    case kQsaSeekFailed: return kVxTextProfileDamaged;
    case kQsaLocationNotOpened:
    case kQsaOpenFailed:
    case kQsaNotFound:
    case kQsaNullPath: return kVxTextFileNotOpened;
    default: return 0;
  }
}

std::string VxProfileClassName(uint32_t deviceClass) {
  static const struct {
    uint32_t deviceClass;
    int32_t text;
  } kNames[] = {{QsaFourCC("mntr"), 95290}, {QsaFourCC("prtr"), 95291}, {QsaFourCC("scnr"), 95292},
                {QsaFourCC("link"), 95293}, {QsaFourCC("spac"), 95294}, {QsaFourCC("abst"), 95295},
                {QsaFourCC("nmcl"), 95296}};
  for (const auto& name : kNames)
    if (name.deviceClass == deviceClass) return QsaGetString(name.text);
  char code[8] = {};
  return QsaFillInString(QsaGetString(95297), {QsaSignatureToString(deviceClass, code)});
}

bool VxProfileFileDamaged(QsaStatus status) {
  const int32_t text = VxProfileFaultText(status);
  // A file that was not opened has a text too, so the test for 0 alone would count it as damaged.
  return text != 0 && text != kVxTextFileNotOpened;
}

std::string VxProfileRefusal(QsaStatus status, const char* path, int32_t then) {
  const int32_t fault = VxProfileFaultText(status);
  // Status codes double as string numbers, which gives a status without a fault text its own
  // wording.
  const std::string said = fault ? VxFileMessage(fault, path) : QsaGetString(status);
  return said + " " + QsaGetString(then);
}
