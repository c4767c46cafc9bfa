/*
 * Gives memory blocks and files on disk one set of open, read, write, seek, size and close calls.
 * QsaOpenMemFile turns a location into a separate record; from then on a set file pointer sends
 * operations to the C file helpers, and otherwise the record's position and size govern copies to
 * or from the block. The block is never allocated, grown or freed here, so its owner must keep it
 * as long as records use it.
 */
#include "framework/platform/mem_file.h"

#include <cstring>

#include "framework/platform/c_files.h"

namespace {

// The block of a memory file, locked while an operation uses it.
class BlockAccess {
 public:
  // For a handle, bytes() is valid only until the destructor unlocks it; a plain data pointer
  // needs no lock.
  explicit BlockAccess(QsaMemFile* record)
      : record_(record),
        bytes_(record->dataHandle ? static_cast<uint8_t*>(QsaLockHandle(record->dataHandle)) : record->data) {}
  ~BlockAccess() {
    if (record_->dataHandle) QsaUnlockHandle(record_->dataHandle);
  }
  uint8_t* bytes() const { return bytes_; }

 private:
  QsaMemFile* record_;
  uint8_t* bytes_;
};

}  // namespace

bool QsaIsFilePath(const QsaProfileLocation* location) {
  return location && location->kind == QsaLocationKind::kPath;
}

QsaStatus QsaInitMemFile(void* block, uint32_t size, QsaMemFile* record) {
  if (!record) return kQsaOk;
  // Zeroing also clears file and dataHandle, which routes later calls to data.
  std::memset(record, 0, sizeof *record);
  record->magic = kQsaMemFileMagic;
  record->mode = kQsaMemReadWrite;
  record->size = size;
  std::strcpy(record->name, "MemFile");
  record->data = static_cast<uint8_t*>(block);
  return kQsaOk;
}

QsaStatus QsaInitMemoryLocation(void* block, uint32_t size, QsaProfileLocation* location) {
  std::memset(location, 0, sizeof *location);
  location->kind = QsaLocationKind::kMemory;
  return QsaInitMemFile(block, size, &location->memory.record_);
}

void QsaSetMemoryLocation(const QsaMemFile& record, QsaProfileLocation* location) {
  // Zeroed before the copy, so record must not be the one inside location.
  std::memset(location, 0, sizeof *location);
  location->kind = QsaLocationKind::kMemory;
  location->memory.record_ = record;
}

QsaStatus QsaOpenMemFile(QsaProfileLocation* location, int32_t mode, QsaMemFile** record) {
  *record = nullptr;
  if (!location) return kQsaBadArgument;
  const bool memory = location->kind == QsaLocationKind::kMemory;
  if (!memory && !QsaIsFilePath(location)) return kQsaBadArgument;
  if (memory && location->memory.record_.magic != kQsaMemFileMagic) return kQsaBadArgument;
  auto* opened = static_cast<QsaMemFile*>(QsaAllocMemory(sizeof(QsaMemFile)));
  if (!opened) return kQsaOutOfMemory;
  std::memset(opened, 0, sizeof(QsaMemFile));
  if (memory) {
    // The mode is stored before the copy, so both records carry it. Later moves change only the
    // copy's position; opening the location again starts where its own record stands.
    location->memory.record_.mode = mode;
    *opened = location->memory.record_;
  } else {
    // The path must end within its own array before it is used as a C string.
    if (!std::memchr(location->path, 0, sizeof location->path)) {
      QsaFreeMemory(opened);
      return kQsaBadArgument;
    }
    QsaStatus status = QsaOpenFile(location->path, mode, &opened->file);
    if (status != kQsaOk) {
      QsaFreeMemory(opened);
      return status;
    }
  }
  *record = opened;
  return kQsaOk;
}

void QsaCloseMemFile(QsaMemFile* record) {
  if (!record) return;
  if (record->file) QsaCloseFile(record->file);
  QsaFreeMemory(record);
}

QsaStatus QsaReadMemFile(QsaMemFile* record, uint32_t n, uint32_t* outCount, void* buffer) {
  if (outCount) *outCount = 0;
  if (!record) return kQsaBadArgument;
  if (record->file) {
    long got = 0;
    QsaStatus status = QsaReadFile(record->file, static_cast<long>(n), &got, buffer);
    if (outCount) *outCount = static_cast<uint32_t>(got);
    return status;
  }
  if (record->mode == kQsaMemWrite) return kQsaMemFileWrongWay;
  // The comparison keeps the unsigned subtraction from wrapping. With size 10, position 8 and n =
  // 5, left is 2, so 2 bytes are copied and the read is reported short.
  uint32_t left = record->position < record->size ? record->size - record->position : 0;
  uint32_t take = n < left ? n : left;
  if (take > 0) {
    BlockAccess block(record);
    std::memcpy(buffer, block.bytes() + record->position, take);
    record->position += take;
  }
  if (outCount) *outCount = take;
  return take < n ? kQsaShortRead : kQsaOk;
}

QsaStatus QsaWriteMemFile(QsaMemFile* record, uint32_t n, uint32_t* outCount, const void* data) {
  if (outCount) *outCount = 0;
  if (!record) return kQsaBadArgument;
  if (record->file) {
    long put = 0;
    QsaStatus status = QsaWriteFile(record->file, static_cast<long>(n), &put, data);
    if (outCount) *outCount = static_cast<uint32_t>(put);
    return status;
  }
  if (record->mode == kQsaMemRead) return kQsaMemFileWrongWay;
  // Comparing n with the room left avoids an overflowing position + n. Size 10, position 8 and n =
  // 5 fails, as only 2 bytes fit.
  if (record->position > record->size || n > record->size - record->position) return kQsaShortWrite;
  if (n > 0) {
    BlockAccess block(record);
    std::memcpy(block.bytes() + record->position, data, n);
    record->position += n;
  }
  if (outCount) *outCount = n;
  return kQsaOk;
}

QsaStatus QsaSeekMemFile(QsaMemFile* record, int32_t offset, bool absolute) {
  if (!record) return kQsaBadArgument;
  if (record->file) return QsaSeekFile(record->file, offset, absolute);
  // 64 bits keep position plus offset from wrapping. A target equal to size is allowed and leaves
  // nothing to read.
  int64_t target = (absolute ? 0 : static_cast<int64_t>(record->position)) + offset;
  if (target < 0 || target > static_cast<int64_t>(record->size)) return kQsaSeekFailed;
  record->position = static_cast<uint32_t>(target);
  return kQsaOk;
}

QsaStatus QsaGetMemFileSize(QsaMemFile* record, uint32_t* outSize) {
  if (!record) return kQsaBadArgument;
  if (record->file) {
    long size = 0;
    QsaStatus status = QsaGetFileSize(record->file, &size);
    if (status == kQsaOk && outSize) *outSize = static_cast<uint32_t>(size);
    return status;
  }
  // This is the size of the block, not the amount written so far.
  if (outSize) *outSize = record->size;
  return kQsaOk;
}
