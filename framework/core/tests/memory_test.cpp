/*
 * Exercises fixed blocks, lockable handles and overlapping moves. Fixed blocks and handles are
 * both released through QsaFreeMemory.
 */
#include "framework/core/memory.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Memory, FixedBlocksHoldTheirBytes) {
  auto* p = static_cast<char*>(QsaAllocMemory(64));
  ASSERT_NE(p, nullptr);
  std::memset(p, 0x5A, 64);
  EXPECT_EQ(p[63], 0x5A);
  QsaFreeMemory(p);
  QsaFreeMemory(nullptr);
}

TEST(Memory, UnlockReleasesEveryLock) {
  QsaHandle h = QsaAllocHandle(100);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(QsaGetHandleSize(h), 100u);
  void* a = QsaLockHandle(h);
  void* b = QsaLockHandle(h);
  void* c = QsaLockHandle(h);
  EXPECT_EQ(a, b);
  EXPECT_EQ(b, c);
  EXPECT_EQ(QsaGetLockCount(h), 3u);
  // Locks do not nest: one unlock takes the count from 3 to 0, so it also ends the locks behind a
  // and b.
  QsaUnlockHandle(h);
  EXPECT_EQ(QsaGetLockCount(h), 0u);
  QsaUnlockHandle(nullptr);
  EXPECT_EQ(QsaLockHandle(nullptr), nullptr);
  EXPECT_EQ(QsaGetHandleSize(nullptr), 0u);
  QsaFreeMemory(h);
}

TEST(Memory, MoveHandlesOverlapBothWays) {
  char forward[] = "abcdefgh";
  // The source is the first argument, the reverse of memmove. Bytes 0 to 4 land on 2 to 6, and the
  // h at 7 stays.
  QsaMoveMemory(forward, forward + 2, 5);  // destination after source
  EXPECT_STREQ(forward, "ababcdeh");
  char backward[] = "abcdefgh";
  QsaMoveMemory(backward + 2, backward, 5);  // destination before source
  EXPECT_STREQ(backward, "cdefgfgh");
}
