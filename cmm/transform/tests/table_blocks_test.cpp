#include "cmm/transform/table_blocks.h"

#include <gtest/gtest.h>

#include <vector>

// A block given back is handed out again, for the same size only, even
// when the store is full of other blocks (the oldest make room).
TEST(TableBlocks, KeptBySizeTheLatestFirst) {
  const size_t filler = 100003, size = 300001, other = 300003;  // sizes no transform asks for
  std::vector<void*> fillers(12);
  for (void*& b : fillers) b = QsaTableBlockTake(filler);
  for (void* b : fillers) QsaTableBlockGive(b, filler);

  void* block = QsaTableBlockTake(size);
  ASSERT_NE(block, nullptr);
  QsaTableBlockGive(block, size);
  void* second = QsaTableBlockTake(other);
  EXPECT_NE(second, block);
  QsaTableBlockGive(second, other);
  EXPECT_EQ(QsaTableBlockTake(size), block);
  EXPECT_EQ(QsaTableBlockTake(other), second);
  QsaTableBlockGive(block, size);
  QsaTableBlockGive(second, other);
  QsaTableBlockGive(nullptr, size);
}
