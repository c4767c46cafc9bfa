#pragma once
// A path-or-memory stream: a QsaProfileLocation names where a profile or
// a file lives, either as a path or as a block of memory described by a
// QsaMemFile record, and both are read and written through the same calls.
#include <cstdint>
#include <cstdio>

#include "framework/core/memory.h"
#include "framework/core/status.h"

constexpr uint32_t kQsaMemFileMagic = 0xFBDCE453u;

// Modes of a memory file.
enum : int32_t { kQsaMemRead = 1, kQsaMemWrite = 2, kQsaMemReadWrite = 3 };

struct QsaMemFile {
  uint32_t magic;        // kQsaMemFileMagic
  int32_t mode;          // 1 read only, 2 write only, 3 read and write
  uint32_t size;         // bytes in the block
  uint32_t position;     // next byte to read or write
  char name[16];         // "MemFile"
  FILE* file;            // set when opened from a path: all operations go there
  uint8_t* data;         // the block
  QsaHandle dataHandle;  // when set, the block is this handle's (data unused)
};

// What a location holds.  A zero-filled location is an (empty) path.
enum class QsaLocationKind : int32_t { kPath = 0, kMemory = 1 };

struct QsaProfileLocation;

// The memory record of a location.  Only QsaInitMemoryLocation and
// QsaSetMemoryLocation fill it, and they set the location's kind with it:
// a record filled in place would leave the kind saying path, and the
// record's bytes would be taken for a file name.
class QsaLocationMemory {
 public:
  const QsaMemFile& Record() const { return record_; }

 private:
  friend QsaStatus QsaInitMemoryLocation(void* block, uint32_t size, QsaProfileLocation* location);
  friend void QsaSetMemoryLocation(const QsaMemFile& record, QsaProfileLocation* location);
  friend QsaStatus QsaOpenMemFile(QsaProfileLocation* location, int32_t mode, QsaMemFile** record);
  QsaMemFile record_;
};

// A path or a memory file, as its kind says: the bytes of a path never
// make it a memory file.
struct QsaProfileLocation {
  QsaLocationKind kind;
  union {
    char path[1024];
    QsaLocationMemory memory;
  };
};

// True for a non-null location of kind path.
bool QsaIsFilePath(const QsaProfileLocation* location);
// Makes record describe the block (mode 3, position 0); null is ignored.
QsaStatus QsaInitMemFile(void* block, uint32_t size, QsaMemFile* record);
// Makes location a memory file over the block (QsaInitMemFile).
QsaStatus QsaInitMemoryLocation(void* block, uint32_t size, QsaProfileLocation* location);
// Makes location the memory file that record describes.
void QsaSetMemoryLocation(const QsaMemFile& record, QsaProfileLocation* location);
// A new record: a copy of a memory location (whose own mode becomes mode;
// the copy shares its block and position), or the path opened with
// QsaOpenFile's modes.  The record is freed by QsaCloseMemFile.  A location
// of another kind, or of kind memory without a record made by the calls
// above, gives 20003.
QsaStatus QsaOpenMemFile(QsaProfileLocation* location, int32_t mode, QsaMemFile** record);
void QsaCloseMemFile(QsaMemFile* record);
// Short reads copy what is left and answer 3003; 20211 on a write-only file.
QsaStatus QsaReadMemFile(QsaMemFile* record, uint32_t n, uint32_t* outCount, void* buffer);
// A write that does not fit in the block writes nothing and answers 3004;
// 20211 on a read-only file.
QsaStatus QsaWriteMemFile(QsaMemFile* record, uint32_t n, uint32_t* outCount, const void* data);
// The position never leaves 0..size: such a seek answers 3002 and keeps it.
QsaStatus QsaSeekMemFile(QsaMemFile* record, int32_t offset, bool absolute);
QsaStatus QsaGetMemFileSize(QsaMemFile* record, uint32_t* outSize);
