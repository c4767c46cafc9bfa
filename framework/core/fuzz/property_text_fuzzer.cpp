// Feeds arbitrary bytes to the property-tree text reader, in normal and in
// raw mode (the first byte chooses), and writes back what was read.
#include <cstdint>

#include "framework/core/memory.h"
#include "framework/core/property_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  QsaPropertyTree* tree = QsaNewPropertyTree();
  if (!tree) return 0;
  QsaSetPropertyTreeRawMode(tree, (data[0] & 1) != 0);
  QsaReadPropertyTreeFromMemory(tree, data + 1, size - 1);
  char* text = nullptr;
  QsaWritePropertyTreeToMemory(tree, &text);
  QsaFreeMemory(text);
  QsaDisposePropertyTree(tree, true);
  return 0;
}
