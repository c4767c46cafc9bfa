#include "cmm/transform/table_blocks.h"

#include <mutex>

#include "framework/core/memory.h"

namespace {

constexpr int kKeptBlocks = 8;
constexpr size_t kKeptBytes = size_t(16) << 20;

struct Kept {
  void* block = nullptr;
  size_t bytes = 0;
};

// The kept blocks, the most recently given last.
struct Store {
  std::mutex lock;
  Kept blocks[kKeptBlocks];
  int count = 0;
  size_t bytes = 0;

  void* Remove(int i) {
    void* block = blocks[i].block;
    bytes -= blocks[i].bytes;
    for (int j = i; j + 1 < count; ++j) blocks[j] = blocks[j + 1];
    blocks[--count] = {};
    return block;
  }

  void* Take(size_t wanted) {
    std::lock_guard<std::mutex> hold(lock);
    for (int i = count - 1; i >= 0; --i)
      if (blocks[i].bytes == wanted) return Remove(i);
    return nullptr;
  }

  // Keeps the block, giving up the oldest kept ones to make room (into
  // dropped); the number given up.  A block larger than the whole store is
  // given up itself.
  int Keep(void* block, size_t given, void* (&dropped)[kKeptBlocks + 1]) {
    if (given > kKeptBytes) {
      dropped[0] = block;
      return 1;
    }
    std::lock_guard<std::mutex> hold(lock);
    int n = 0;
    while (count == kKeptBlocks || bytes + given > kKeptBytes) dropped[n++] = Remove(0);
    blocks[count++] = {block, given};
    bytes += given;
    return n;
  }
};

Store& TheStore() {
  static Store* store = new Store;  // kept until the process ends
  return *store;
}

}  // namespace

void* QsaTableBlockTake(size_t bytes) {
  if (void* block = TheStore().Take(bytes)) return block;
  return QsaAllocMemory(bytes);
}

void QsaTableBlockGive(void* block, size_t bytes) {
  if (!block) return;
  void* dropped[kKeptBlocks + 1];
  const int n = TheStore().Keep(block, bytes, dropped);
  for (int i = 0; i < n; ++i) QsaFreeMemory(dropped[i]);  // outside the lock
}
