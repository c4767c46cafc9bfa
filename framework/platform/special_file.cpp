/*
 * Implements a byte stream with optional buffering, one pushed-back byte and line reading on top
 * of a small set of raw operations. SpecialFile does the bookkeeping and calls RawOpen, RawRead,
 * RawWrite, RawSeek and RawClose; SpecialQsaFile carries these out on a C file. Init comes first,
 * then SetBuffer if wanted, then Open, the transfers and Close. position_ is the caller's
 * position, while bufferPos_ and bufferFill_ describe the part held in buffer_, which serves
 * reading and writing alike.
 */
#include "framework/platform/special_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "framework/core/memory.h"
#include "framework/platform/c_files.h"

QsaStatus TFile::Read(uint32_t, uint32_t*, void*) { return kQsaNotImplemented; }
QsaStatus TFile::Write(uint32_t, uint32_t*, const void*) { return kQsaNotImplemented; }
QsaStatus TFile::Seek(int32_t, int) { return kQsaNotImplemented; }
QsaStatus TFile::GetPosition(uint32_t*) { return kQsaNotImplemented; }

SpecialFile::~SpecialFile() { FreeOwnedBuffer(); }

void SpecialFile::FreeOwnedBuffer() {
  if (ownsBuffer_) QsaFreeMemory(buffer_);
  buffer_ = nullptr;
  ownsBuffer_ = 0;
}

// Clears buffer_ without freeing it, so an owned buffer has to be released before a second Init.
void SpecialFile::Init(const char* path) {
  buffer_ = nullptr;
  bufferSize_ = bufferPos_ = bufferFill_ = 0;
  ownsBuffer_ = 0;
  position_ = size_ = 0;
  hasPushedBack_ = 0;
  flags_ = 0;
  path_ = path;
}

QsaStatus SpecialFile::SetBuffer(uint8_t* buffer, uint32_t size) {
  FreeOwnedBuffer();
  // Zero first, so that a zero size or a failed allocation leaves the stream unbuffered.
  bufferSize_ = 0;
  bufferPos_ = bufferFill_ = 0;
  if (size == 0) return kQsaOk;
  if (!buffer) {
    buffer = static_cast<uint8_t*>(QsaAllocMemory(size));
    if (!buffer) return kQsaOutOfMemory;
    ownsBuffer_ = 1;
  }
  buffer_ = buffer;
  bufferSize_ = size;
  return kQsaOk;
}

QsaStatus SpecialFile::Open(uint32_t mode) {
  mode_ = mode;
  position_ = bufferPos_ = bufferFill_ = 0;
  hasPushedBack_ = 0;
  QsaStatus status = RawOpen(path_, mode);
  if (status != kQsaOk) return status;
  uint32_t size = 0;
  if (RawGetSize(&size) == kQsaOk) size_ = size;
  return kQsaOk;
}

QsaStatus SpecialFile::Close() {
  if (mode_ == kQsaStreamWrite) FlushBuffer();
  // A second Close returns here, so RawClose runs once. Open does not clear kClosed; Init does.
  if (flags_ & kClosed) return kQsaOk;
  QsaStatus status = RawClose();
  flags_ |= kClosed;
  return status;
}

QsaStatus SpecialFile::Read(uint32_t n, uint32_t* outCount, void* buffer) {
  if (outCount) *outCount = 0;
  // Position 0 marks the start of a transfer, so BeginTransfer also runs again after a seek back
  // to the start.
  if (position_ == 0) {
    QsaStatus status = BeginTransfer();
    if (status != kQsaOk) return status;
  }
  if (flags_ & (kClosed | kEnded)) return kQsaEndOfData;
  auto* out = static_cast<uint8_t*>(buffer);
  uint32_t delivered = 0;
  QsaStatus status = kQsaOk;
  if (hasPushedBack_ && n > 0) {
    out[delivered++] = pushedBack_;
    hasPushedBack_ = 0;
  }
  if (bufferSize_) {
    while (delivered < n) {
      if (bufferPos_ >= bufferFill_) {
        uint32_t got = 0;
        RawRead(bufferSize_, &got, buffer_);
        bufferPos_ = 0;
        bufferFill_ = got;
        // With 10 bytes left, a buffered read of 16 delivers 10 with kQsaOk and sets kEnded; the
        // next read returns kQsaEndOfData unless a Seek has cleared the flag.
        if (got == 0) {
          flags_ |= kEnded;
          break;
        }
      }
      uint32_t take = bufferFill_ - bufferPos_;
      if (take > n - delivered) take = n - delivered;
      std::memcpy(out + delivered, buffer_ + bufferPos_, take);
      bufferPos_ += take;
      delivered += take;
    }
  } else {
    while (delivered < n) {
      uint32_t got = 0;
      status = RawRead(n - delivered, &got, out + delivered);
      delivered += got;
      if (status != kQsaOk || got == 0) {
        flags_ |= kEnded;
        break;
      }
    }
  }
  position_ += delivered;
  if (outCount) *outCount = delivered;
  return status;
}

QsaStatus SpecialFile::Write(uint32_t n, uint32_t* outCount, const void* data) {
  if (outCount) *outCount = 0;
  if (position_ == 0) {
    QsaStatus status = BeginTransfer();
    if (status != kQsaOk) return status;
  }
  const auto* in = static_cast<const uint8_t*>(data);
  uint32_t taken = 0;
  QsaStatus status = kQsaOk;
  if (bufferSize_) {
    while (taken < n) {
      // Not 0 here, because a full buffer is flushed at once below: 10 bytes into an empty buffer
      // of 4 go as 4, 4 and 2, the last 2 waiting.
      uint32_t room = bufferSize_ - bufferPos_;
      uint32_t take = n - taken < room ? n - taken : room;
      std::memcpy(buffer_ + bufferPos_, in + taken, take);
      bufferPos_ += take;
      taken += take;
      // Bytes behind a seek back inside the buffer stay part of it.
      if (bufferFill_ < bufferPos_) bufferFill_ = bufferPos_;
      if (bufferPos_ == bufferSize_) {
        status = FlushBuffer();
        if (status != kQsaOk) break;
      }
    }
  } else {
    status = RawWrite(n, &taken, data);
  }
  position_ += taken;
  if (position_ > size_) size_ = position_;
  if (outCount) *outCount = taken;
  return status;
}

QsaStatus SpecialFile::FlushBuffer() {
  QsaStatus status = kQsaOk;
  // The whole fill is written, not just the bytes up to bufferPos_, which may lie further back
  // after a seek. In read mode the contents are simply dropped.
  if (mode_ != kQsaStreamRead && bufferFill_ > 0) {
    uint32_t written = 0;
    status = RawWrite(bufferFill_, &written, buffer_);
  }
  bufferPos_ = bufferFill_ = 0;
  return status;
}

QsaStatus SpecialFile::Seek(int32_t offset, int origin) {
  uint32_t target = static_cast<uint32_t>(offset);
  // The offset counts backwards from the end: 10 in a 100-byte stream gives 90.
  if (origin == kQsaFromEnd) target = size_ - static_cast<uint32_t>(offset);
  else if (origin == kQsaFromHere) target = position_ + static_cast<uint32_t>(offset);
  QsaStatus status = kQsaOk;
  // Unsigned wrap-around lets one comparison cover both directions. With position_ 100, bufferPos_
  // 10 and bufferFill_ 50, target 95 gives 5 and stays in the buffer; target 80 wraps to a huge
  // number and goes to RawSeek.
  if (bufferSize_ && bufferPos_ + target - position_ < bufferFill_) {
    bufferPos_ = bufferPos_ + target - position_;
  } else {
    if (mode_ == kQsaStreamWrite) FlushBuffer();
    bufferPos_ = bufferFill_ = 0;
    // A target of 3000000000 turns negative in this cast; SpecialQsaFile::RawSeek casts it back to
    // unsigned.
    status = RawSeek(static_cast<int32_t>(target), kQsaFromStart);
  }
  position_ = target;
  flags_ &= ~kEnded;
  hasPushedBack_ = 0;
  return status;
}

QsaStatus SpecialFile::GetPosition(uint32_t* out) {
  if (out) *out = position_;
  return kQsaOk;
}

QsaStatus SpecialFile::GetSize(uint32_t* out) {
  if (out) *out = size_;
  return kQsaOk;
}

// Returns 0 to 255, or -1 at the end or on an error, so a 0xFF byte stays distinct from the end.
int SpecialFile::ReadByte() {
  uint8_t byte = 0;
  uint32_t got = 0;
  if (Read(1, &got, &byte) != kQsaOk || got != 1) return -1;
  return byte;
}

// There is one slot: a second byte pushed back before a read replaces the first.
void SpecialFile::UnreadByte(uint8_t byte) {
  pushedBack_ = byte;
  hasPushedBack_ = 1;
  --position_;
}

QsaStatus SpecialFile::ReadLine(char* buffer, uint32_t size, uint32_t* outLength) {
  uint32_t n = 0;
  QsaStatus status = kQsaOk;
  for (;;) {
    int c = ReadByte();
    if (c < 0) {
      // Characters that end without a line break still make a line; only an empty remainder
      // reports the end.
      if (n == 0) status = kQsaEndOfData;
      break;
    }
    if (c == '\r' || c == '\n') {
      // CR LF and LF CR count as one line end; in LF LF the second is pushed back and yields an
      // empty line.
      const int partner = c == '\r' ? '\n' : '\r';
      int next = ReadByte();
      if (next >= 0 && next != partner) UnreadByte(static_cast<uint8_t>(next));
      break;
    }
    // One byte is kept for the terminator. With size 4, "abcdef" gives "abc" and
    // kQsaLongerThanBuffer, and the next call goes on with "def".
    if (n + 1 >= size) {
      UnreadByte(static_cast<uint8_t>(c));
      status = kQsaLongerThanBuffer;
      break;
    }
    buffer[n++] = static_cast<char>(c);
  }
  if (size > 0) buffer[n] = '\0';
  if (outLength) *outLength = n;
  return status;
}

QsaStatus SpecialFile::Finish() {
  if (mode_ == kQsaStreamRead) {
    uint8_t piece[128];
    uint32_t got = 0;
    // Reads on to the end of the data and discards it; a short piece ends the loop.
    while (Read(sizeof piece, &got, piece) == kQsaOk && got == sizeof piece) {
    }
  } else {
    FlushBuffer();
  }
  return kQsaOk;
}

QsaStatus SpecialFile::RawRead(uint32_t, uint32_t* outCount, void*) {
  if (outCount) *outCount = 0;
  return kQsaOk;
}

QsaStatus SpecialFile::RawWrite(uint32_t, uint32_t* outCount, const void*) {
  if (outCount) *outCount = 0;
  return kQsaOk;
}

QsaStatus SpecialFile::RawSeek(int32_t, int) { return kQsaNotImplemented; }
QsaStatus SpecialFile::RawGetSize(uint32_t*) { return kQsaNotImplemented; }
QsaStatus SpecialFile::RawClose() { return kQsaOk; }

QsaStatus SpecialFile::RawOpen(const char* path, uint32_t) {
  path_ = path;
  return kQsaOk;
}

QsaStatus SpecialFile::BeginTransfer() { return kQsaOk; }

SpecialQsaFile::~SpecialQsaFile() {
  // Closing happens here, while RawClose still resolves to this class and the buffer still exists;
  // the base destructor only frees the buffer.
  if (file_) Close();
}

QsaStatus SpecialQsaFile::RawOpen(const char* path, uint32_t mode) {
  FILE* file = nullptr;
  QsaStatus status = QsaOpenFile(path, static_cast<int>(mode), &file);
  if (status != kQsaOk) return status;
  file_ = file;
  path_ = path;
  return kQsaOk;
}

QsaStatus SpecialQsaFile::RawClose() {
  if (file_) QsaCloseFile(file_);
  file_ = nullptr;
  return kQsaOk;
}

QsaStatus SpecialQsaFile::RawRead(uint32_t n, uint32_t* outCount, void* buffer) {
  if (outCount) *outCount = 0;
  if (!file_) return kQsaNoOpenFile;
  long got = 0;
  QsaStatus status = QsaReadFile(file_, static_cast<long>(n), &got, buffer);
  if (outCount) *outCount = static_cast<uint32_t>(got);
  // A short read counts as success; the status is passed on only when a read brings nothing.
  return got > 0 ? QsaStatus{kQsaOk} : status;
}

QsaStatus SpecialQsaFile::RawWrite(uint32_t n, uint32_t* outCount, const void* data) {
  if (outCount) *outCount = 0;
  if (!file_) return kQsaNoOpenFile;
  long put = 0;
  QsaStatus status = QsaWriteFile(file_, static_cast<long>(n), &put, data);
  if (outCount) *outCount = static_cast<uint32_t>(put);
  return status;
}

// A stream's positions are unsigned 32-bit numbers: a position from the
// start or back from the end reaches up to 4 GiB, whatever its sign as
// the offset that carries it.
QsaStatus SpecialQsaFile::RawSeek(int32_t offset, int origin) {
  if (!file_) return kQsaNoOpenFile;
  switch (origin) {
    case kQsaFromStart: return QsaSeekFile(file_, static_cast<uint32_t>(offset), true);
    case kQsaFromEnd: return QsaSeekFile(file_, size_ - static_cast<uint32_t>(offset), true);
    case kQsaFromHere: return QsaSeekFile(file_, offset, false);
    default: return kQsaOk;
  }
}

// A file larger than a stream reaches counts as long as it reaches.
QsaStatus SpecialQsaFile::RawGetSize(uint32_t* out) {
  if (!file_) return kQsaNoOpenFile;
  int64_t size = 0;
  QsaStatus status = QsaGetLargeFileSize(file_, &size);
  if (status == kQsaOk && out) *out = static_cast<uint32_t>(std::min<int64_t>(size, UINT32_MAX));
  return status;
}

QsaStatus QsaOpenSpecialFile(SpecialFile* stream, uint32_t mode) { return stream->Open(mode); }
QsaStatus QsaCloseSpecialFile(SpecialFile* stream) { return stream->Close(); }
