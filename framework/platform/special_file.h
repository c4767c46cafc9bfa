#pragma once
// Byte streams of the image readers and writers.  TFile is the abstract
// stream; SpecialFile turns a set of raw operations into a buffered stream
// with position, size, one byte of push-back and line reading;
// SpecialQsaFile supplies the raw operations for a C-library file.
#include <cstdint>
#include <cstdio>

#include "framework/core/qsa_object.h"
#include "framework/core/status.h"

// Stream modes of SpecialFile::Open.
enum : uint32_t { kQsaStreamRead = 1, kQsaStreamWrite = 2 };
// Seek origins: from the start, back from the end, from the position.
enum : int { kQsaFromStart = 0, kQsaFromEnd = 1, kQsaFromHere = 2 };

// Streams are reference counted: whoever keeps one beyond its creator
// adds a reference and releases it when done.
class TFile : public TBasicObject {
 public:
  virtual QsaStatus Read(uint32_t n, uint32_t* outCount, void* buffer);
  virtual QsaStatus Write(uint32_t n, uint32_t* outCount, const void* data);
  virtual QsaStatus Seek(int32_t offset, int origin);
  virtual QsaStatus GetPosition(uint32_t* out);
};

class SpecialFile : public TFile {
 public:
  SpecialFile() = default;
  ~SpecialFile() override;
  SpecialFile(const SpecialFile&) = delete;
  SpecialFile& operator=(const SpecialFile&) = delete;

  // Resets a freshly constructed stream and keeps the path (not copied).
  void Init(const char* path);
  // Size 0: unbuffered; a null buffer is allocated and owned (21002 when
  // that fails, the stream then stays unbuffered).
  QsaStatus SetBuffer(uint8_t* buffer, uint32_t size);
  QsaStatus Open(uint32_t mode);
  QsaStatus Close();

  QsaStatus Read(uint32_t n, uint32_t* outCount, void* buffer) override;
  QsaStatus Write(uint32_t n, uint32_t* outCount, const void* data) override;
  QsaStatus Seek(int32_t offset, int origin) override;
  QsaStatus GetPosition(uint32_t* out) override;
  QsaStatus GetSize(uint32_t* out);
  int ReadByte();  // 0-255, or -1 at the end or on failure
  // Reads up to a CR, LF, CR-LF or LF-CR into a buffer of size bytes (the
  // line end is not stored; the text is always terminated).  20215 when
  // the line does not fit (size - 1 characters are stored, the rest stays),
  // 20207 when nothing was left to read.
  QsaStatus ReadLine(char* buffer, uint32_t size, uint32_t* outLength);
  QsaStatus FlushBuffer();

  virtual void UnreadByte(uint8_t byte);  // one byte can wait
  virtual QsaStatus Finish();

 protected:
  virtual QsaStatus RawRead(uint32_t n, uint32_t* outCount, void* buffer);
  virtual QsaStatus RawWrite(uint32_t n, uint32_t* outCount, const void* data);
  virtual QsaStatus RawSeek(int32_t offset, int origin);
  virtual QsaStatus RawGetSize(uint32_t* out);
  virtual QsaStatus RawClose();
  virtual QsaStatus RawOpen(const char* path, uint32_t mode);
  virtual QsaStatus BeginTransfer();

  enum : uint32_t { kClosed = 1, kEnded = 2 };

  uint8_t* buffer_ = nullptr;
  uint32_t bufferSize_ = 0;
  uint32_t bufferPos_ = 0;
  uint32_t bufferFill_ = 0;
  const char* path_ = nullptr;
  FILE* file_ = nullptr;
  uint32_t mode_ = 0;
  uint8_t pushedBack_ = 0;
  uint32_t hasPushedBack_ = 0;
  uint32_t position_ = 0;
  uint32_t size_ = 0;
  uint32_t ownsBuffer_ = 0;
  uint32_t flags_ = 0;

 private:
  void FreeOwnedBuffer();
};

class SpecialQsaFile : public SpecialFile {
 public:
  SpecialQsaFile() = default;
  ~SpecialQsaFile() override;

 protected:
  QsaStatus RawRead(uint32_t n, uint32_t* outCount, void* buffer) override;
  QsaStatus RawWrite(uint32_t n, uint32_t* outCount, const void* data) override;
  QsaStatus RawSeek(int32_t offset, int origin) override;
  QsaStatus RawGetSize(uint32_t* out) override;
  QsaStatus RawClose() override;
  QsaStatus RawOpen(const char* path, uint32_t mode) override;
};

QsaStatus QsaOpenSpecialFile(SpecialFile* stream, uint32_t mode);
QsaStatus QsaCloseSpecialFile(SpecialFile* stream);
