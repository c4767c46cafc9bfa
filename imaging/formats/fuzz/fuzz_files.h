/*
 * Serves a private copy of a byte array through the SpecialFile interface: the constructor opens
 * the stream at once, and the raw hooks answer reads, seeks and size queries from that copy and
 * one shared position.
 */
#pragma once
// A read-only stream over the fuzz input's bytes, so that the readers run
// without touching the file system.
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/platform/special_file.h"

class FuzzStream : public SpecialFile {
 public:
  FuzzStream(const uint8_t* data, size_t size) : bytes_(data, data + size) {
    Init("fuzz input");
    SetBuffer(nullptr, 65536);
    QsaOpenSpecialFile(this, kQsaStreamRead);
  }
  ~FuzzStream() override { QsaCloseSpecialFile(this); }

 protected:
  QsaStatus RawRead(uint32_t n, uint32_t* outCount, void* buffer) override {
    // A seek may put the position past the end; the test keeps the subtraction from wrapping, and
    // such a read delivers 0 bytes with status ok.
    size_t left = at_ < bytes_.size() ? bytes_.size() - at_ : 0;
    size_t take = n < left ? n : left;
    if (take) std::memcpy(buffer, bytes_.data() + at_, take);
    at_ += take;
    *outCount = uint32_t(take);
    return kQsaOk;
  }
  QsaStatus RawSeek(int32_t offset, int origin) override {
    at_ = size_t(uint32_t(offset));
    return kQsaOk;
  }
  QsaStatus RawGetSize(uint32_t* out) override {
    *out = uint32_t(bytes_.size());
    return kQsaOk;
  }
  QsaStatus RawOpen(const char*, uint32_t) override { return kQsaOk; }
  QsaStatus RawClose() override { return kQsaOk; }

 private:
  std::vector<uint8_t> bytes_;
  size_t at_ = 0;
};
