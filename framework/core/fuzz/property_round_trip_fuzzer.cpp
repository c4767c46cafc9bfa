// Reads arbitrary bytes as a property-tree text, writes the tree, reads
// that text into a new tree and writes it again: the two texts must be
// equal, whatever the first reading kept.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "framework/core/memory.h"
#include "framework/core/property_text.h"

namespace {

// The text of what the bytes read as; null when it cannot be written.
char* ReadAndWrite(const void* data, size_t size) {
  QsaPropertyTree* tree = QsaNewPropertyTree();
  if (!tree) return nullptr;
  QsaReadPropertyTreeFromMemory(tree, data, size);
  char* text = nullptr;
  QsaWritePropertyTreeToMemory(tree, &text);
  QsaDisposePropertyTree(tree, true);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char* first = ReadAndWrite(data, size);
  if (!first) return 0;
  char* second = ReadAndWrite(first, std::strlen(first));
  if (!second || std::strcmp(first, second) != 0) std::abort();
  QsaFreeMemory(first);
  QsaFreeMemory(second);
  return 0;
}
