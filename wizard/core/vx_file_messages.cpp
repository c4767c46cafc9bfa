#include "wizard/core/vx_file_messages.h"

#include "framework/core/string_tables.h"
#include "framework/platform/paths.h"

std::string VxFileMessage(int32_t text, const char* path, const std::vector<std::string>& values) {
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

bool VxProfileFileDamaged(QsaStatus status) {
  const int32_t text = VxProfileFaultText(status);
  return text != 0 && text != kVxTextFileNotOpened;
}

std::string VxProfileRefusal(QsaStatus status, const char* path, int32_t then) {
  const int32_t fault = VxProfileFaultText(status);
  const std::string said = fault ? VxFileMessage(fault, path) : QsaGetString(status);
  return said + " " + QsaGetString(then);
}
