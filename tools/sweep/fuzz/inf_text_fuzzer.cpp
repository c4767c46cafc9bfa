// Driver description texts and registry values as the clean-up reads
// them: any bytes, matched against the table's id and an old service.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/sweep/device_match.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  InfTextBelongsToDriver(InfBytesAsText(text), kScanTableHardwareId, kFtdiDriver.serviceName);
  const std::string line = text.substr(0, text.find('\0'));
  AddsService(line.c_str(), kThesyconDriver.serviceName);
  MentionsDevice(line.c_str(), kScanTableHardwareId);
  NamesDevice(line.c_str(), "USB\\VID_2F1A&PID_0105");
  IsClassKeyName(line.c_str());
  IsStoreFolderOf(line.c_str(), kFtdiDriver.infBaseName);
  SplitNameList(line.c_str());
  PnfTwinName(line);
  return 0;
}
