#pragma once
// A file opened for reading with the image readers' 64 KiB buffer, closed
// again on every path.
#include "framework/platform/special_file.h"

class QsaReadStream {
 public:
  explicit QsaReadStream(const char* path) {
    stream_.Init(path);
    status_ = stream_.SetBuffer(nullptr, 65536);
    if (status_ == kQsaOk) status_ = QsaOpenSpecialFile(&stream_, kQsaStreamRead);
  }
  ~QsaReadStream() { QsaCloseSpecialFile(&stream_); }
  QsaReadStream(const QsaReadStream&) = delete;
  QsaReadStream& operator=(const QsaReadStream&) = delete;

  QsaStatus status() const { return status_; }
  SpecialFile* get() { return &stream_; }

 private:
  SpecialQsaFile stream_;
  QsaStatus status_ = kQsaOk;
};
