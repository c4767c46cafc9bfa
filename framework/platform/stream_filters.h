#pragma once
// Stream filters: a stream that reads through another one.  ASCIIHexDecode
// turns hexadecimal text (white space skipped, '>' ending the data) into
// bytes.
#include "framework/platform/special_file.h"

class GenericFilter : public SpecialFile {
 public:
  explicit GenericFilter(SpecialFile* source);

 protected:
  // Reading and writing answer no bytes, seeking and the size 20005 (the
  // stream's own raw operations); closing calls the close hook.
  QsaStatus RawClose() override;
  virtual void CloseHook() {}

  SpecialFile* source_;
  bool endOfDataSeen_ = false;
  bool endReported_ = false;
};

class ASCIIHexDecode : public GenericFilter {
 public:
  // Reads from source; its own buffer of bufferSize bytes (0 to 1024).
  ASCIIHexDecode(SpecialFile* source, uint32_t bufferSize);

 protected:
  // Up to n decoded bytes; 20208 for a character that is neither a
  // hexadecimal digit nor white space.
  QsaStatus RawRead(uint32_t n, uint32_t* outCount, void* buffer) override;
};
