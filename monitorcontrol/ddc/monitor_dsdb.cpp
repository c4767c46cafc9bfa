// The monitor's DSDB files: names, paths, loading and writing.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "monitorcontrol/ddc/i2c_driver_library.h"
#include "monitorcontrol/ddc/vesa_monitor.h"
#include "monitorcontrol/precal/record_file.h"
#include "monitorcontrol/precal/vxtune_folders.h"

// The buffer must hold 256 bytes. Everything except letters, digits and underscores becomes an
// underscore: model "AB 12" with serial "3/4" gives "DSDB_AB_12_3_4".
void CVesaMonitorBase::BuildDsdbFileName(char* buffer) {
  char model[64] = {};
  GetModelName(model);
  std::snprintf(buffer, 256, "DSDB_%s_%s", model, GetSerialNumber().c_str());
  for (char* p = buffer; *p; ++p) {
    if (!std::isalnum(static_cast<unsigned char>(*p)) && *p != '_') *p = '_';
  }
}

// Only the part after the last backslash is used, with blanks turned into underscores, and a name
// containing a forward slash is refused. The buffer must hold kVxtunePathSize bytes, including the
// null.
bool CVesaMonitorBase::BuildDsdbPath(const char* name, char* buffer) {
  const char* slash = std::strrchr(name, '\\');
  std::string file = slash ? slash + 1 : name;
  for (char& c : file) {
    if (c == ' ') c = '_';
  }
  char folder[kVxtunePathSize];
  if (file.empty() || file.find('/') != std::string::npos || !GetMakerAppDataFolder(folder)) return false;
  const std::string path = folder + file;
  if (path.size() >= kVxtunePathSize) return false;
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return true;
}

// Loading into the monitor's own record keeps the ranges and presence of
// the controls as the monitor reported them: a file never widens them.
int CVesaMonitorBase::LoadDsdb(const char* name, DsdbRecord* out) {
  char path[kVxtunePathSize];
  if (!BuildDsdbPath(name, path)) return kDsdbLoadFailed;
  // The extra byte lets a file longer than one record show up as a different size and be refused.
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[kDsdbRecordSize + 1]);
  if (ReadRecordFile(path, bytes.get(), kDsdbRecordSize + 1) != kDsdbRecordSize) return kDsdbLoadFailed;
  // The record is prepared in a temporary copy, so a failed load leaves the caller's record as it
  // was.
  auto loaded = std::make_unique<DsdbRecord>();
  LoadDsdbRecord(bytes.get(), loaded.get());
  if (out == record_ && group1Read_) KeepControlRanges(*record_, loaded.get());
  if (!ValidateDsdbRecord(loaded.get())) return kDsdbLoadFailed;
  *out = *loaded;
  if (out == record_) SetBiasesReversed(record_->biasesReversed != 0);
  return kDsdbOk;
}

int CVesaMonitorBase::WriteDsdb(const char* name, DsdbRecord* record, bool fresh) {
  record->version = kDsdbVersion;
  record->length = kDsdbRecordSize;
  record->word4 = 0;
  // These fields are set for a fresh record, and also for one that fails validation. The
  // brightness is taken from the monitor's own record, even when another record is being written.
  if (fresh || !ValidateDsdbRecord(record)) {
    record->colorimetry.freshMark = 0;
    record->parameters.lastRunBrightness = record_->controls[kVcpIndexBrightness].sControlValue;
    record->digitallyCapable = IsDigitallyCapable() ? 1 : 0;
    record->word9348 = 0;
    record->word9352 = 0;
  }
  char path[kVxtunePathSize];
  if (!BuildDsdbPath(name, path)) return kDsdbWriteFailed;
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[kDsdbRecordSize]);
  StoreDsdbRecord(*record, bytes.get());
  if (!WriteRecordFile(path, bytes.get(), kDsdbRecordSize)) return kDsdbWriteFailed;
  // The image follows the file: it is updated only once the write has succeeded.
  std::memcpy(record->image, bytes.get(), kDsdbRecordSize);
  return kDsdbOk;
}

int CVesaMonitorBase::WriteMonitorDsdb() {
  // The name is built once and then reused for later writes.
  if (!dsdbName_[0]) BuildDsdbFileName(dsdbName_);
  return WriteDsdb(dsdbName_, record_, false);
}
