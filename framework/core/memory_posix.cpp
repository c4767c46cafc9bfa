// Native form of the memory blocks.  Every block, fixed or movable, is a
// heap allocation that starts with a header; a fixed block is the address
// just after its header, a handle is the address just after the header of
// a small record that points to the movable data.  The header's kind word
// tells QsaFreeMemory which of the two it was given.
#include <cstdint>
#include <cstdlib>

#include "framework/core/memory.h"

namespace {

enum class Kind : uint32_t { kFixed = 0x46495844, kHandle = 0x484E444C };

struct alignas(std::max_align_t) Header {
  Kind kind;
  size_t size;
};

struct Movable {
  void* data;
  size_t size;
  unsigned locks;
};

void* NewBlock(Kind kind, size_t count) {
  auto* h = static_cast<Header*>(std::malloc(sizeof(Header) + (count ? count : 1)));
  if (!h) return nullptr;
  h->kind = kind;
  h->size = count;
  return h + 1;
}

Header* HeaderOf(void* block) { return static_cast<Header*>(block) - 1; }

Movable* MovableOf(QsaHandle handle) {
  if (!handle || HeaderOf(handle)->kind != Kind::kHandle) return nullptr;
  return static_cast<Movable*>(handle);
}

}  // namespace

void* QsaAllocMemory(size_t count) { return NewBlock(Kind::kFixed, count); }

QsaHandle QsaAllocHandle(size_t count) {
  auto* m = static_cast<Movable*>(NewBlock(Kind::kHandle, sizeof(Movable)));
  if (!m) return nullptr;
  m->data = std::malloc(count ? count : 1);
  if (!m->data) {
    std::free(HeaderOf(m));
    return nullptr;
  }
  m->size = count;
  m->locks = 0;
  return m;
}

void QsaFreeMemory(void* block) {
  if (!block) return;
  if (Movable* m = MovableOf(block)) std::free(m->data);
  std::free(HeaderOf(block));
}

void* QsaLockHandle(QsaHandle handle) {
  Movable* m = MovableOf(handle);
  if (!m) return nullptr;
  ++m->locks;
  return m->data;
}

unsigned QsaGetLockCount(QsaHandle handle) {
  Movable* m = MovableOf(handle);
  return m ? m->locks : 0;
}

void QsaUnlockHandle(QsaHandle handle) {
  if (Movable* m = MovableOf(handle)) m->locks = 0;
}

size_t QsaGetHandleSize(QsaHandle handle) {
  if (!handle) return 0;
  if (Movable* m = MovableOf(handle)) return m->size;
  return HeaderOf(handle)->size;
}
