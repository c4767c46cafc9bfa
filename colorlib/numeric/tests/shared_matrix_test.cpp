/*
 * Pins down the ownership rules of qsaMatrixG. Copy construction and assignment share one buffer,
 * while CopyFrom copies the elements. ShareCount shows the state: positive for a buffer the matrix
 * allocated, negative for a caller's array, 0 once released. A change that needs another buffer is
 * refused while a sharer exists, so releasing the sharer is what lets a repeated call succeed.
 */
#include "colorlib/numeric/shared_matrix.h"

#include <gtest/gtest.h>

namespace {

TEST(SharedMatrix, CopiesShareTheBufferUntilTheLastLetsGo) {
  qsaMatrixG<double> a(2, 2);
  ASSERT_EQ(qsaMatrixLastStatus, 0);
  a(1, 0) = 5;
  qsaMatrixG<double> b;
  b = a;
  EXPECT_EQ(a.ShareCount(), 2);
  EXPECT_EQ(b.Data(), a.Data());
  a.Release();
  EXPECT_EQ(a.Rows(), 0);
  EXPECT_EQ(a.Data(), nullptr);
  EXPECT_EQ(b.ShareCount(), 1);
  EXPECT_EQ(b(1, 0), 5.0);  // still alive (the sanitizer tree checks the frees)
  // Self-assignment must not give up the only reference, or the buffer would be gone before it is
  // taken again.
  b = b;
  EXPECT_EQ(b.ShareCount(), 1);
  b.Release();
  EXPECT_EQ(b.ShareCount(), 0);
}

TEST(SharedMatrix, ForeignBuffersAreNeverFreed) {
  double owned[6] = {1, 2, 3, 4, 5, 6};
  {
    qsaMatrixG<double> a(owned, 2, 3);
    EXPECT_EQ(a.ShareCount(), -1);
    qsaMatrixG<double> b(a);
    EXPECT_EQ(a.ShareCount(), -2);
    EXPECT_EQ(b(1, 2), 6.0);
    // With two referrers the 3 x 3 shape, which needs 9 elements and finds 6, is refused.
    EXPECT_EQ(b.Resize(3, 3), kQsaNullRecord);
    b.Release();
    EXPECT_EQ(a.ShareCount(), -1);
    // A single referrer may grow: it takes a buffer of its own.
    ASSERT_EQ(a.Resize(3, 3), 0);
    EXPECT_NE(a.Data(), owned);
    EXPECT_EQ(a.ShareCount(), 1);
  }
  EXPECT_EQ(owned[5], 6.0);
}

TEST(SharedMatrix, ResizeReallocatesOnlyWhenTheCapacityIsShort) {
  qsaMatrixG<double> a(3, 3);
  qsaMatrixG<double> b(a);
  const double* buffer = a.Data();
  // Four elements fit into the capacity of 9, so the shape changes in place although b shares the
  // buffer.
  EXPECT_EQ(a.Resize(2, 2), 0);
  EXPECT_EQ(a.Data(), buffer);
  EXPECT_EQ(a.Capacity(), 9);
  EXPECT_EQ(a.Resize(4, 4), 2001);
  EXPECT_EQ(a.Rows(), 2);
  b.Release();
  ASSERT_EQ(a.Resize(4, 4), 0);
  EXPECT_EQ(a.Capacity(), 16);
  EXPECT_EQ(a.Resize(-1, 4), kQsaBadArgument);
}

TEST(SharedMatrix, ReserveChangesShapeOrCapacity) {
  qsaMatrixG<double> a(2, 3, 10);
  EXPECT_EQ(a.Capacity(), 10);
  const double* buffer = a.Data();
  ASSERT_EQ(a.Reserve(3, 3, 10), 0);  // shape only
  EXPECT_EQ(a.Data(), buffer);
  EXPECT_EQ(a.Rows(), 3);
  qsaMatrixG<double> b(a);
  EXPECT_EQ(a.Reserve(3, 3, 10), 0);  // nothing to do, even when shared
  EXPECT_EQ(a.Reserve(3, 3, 12), 2001);
  // Unlike Resize, Reserve refuses even a smaller shape at unchanged capacity while b shares the
  // buffer.
  EXPECT_EQ(a.Reserve(2, 2, 10), 2001);
  b.Release();
  ASSERT_EQ(a.Reserve(2, 2, 20), 0);
  EXPECT_EQ(a.Capacity(), 20);
  qsaMatrixG<double> small(2, 3, 1);  // the capacity never falls below rows * cols
  EXPECT_EQ(small.Capacity(), 6);
}

TEST(SharedMatrix, CopyFromIsDeepAndWritesSharersInPlace) {
  const double values[6] = {1, 2, 3, 4, 5, 6};
  qsaMatrixG<double> source;
  ASSERT_EQ(source.SetFromArray(values, 2, 3), 0);
  qsaMatrixG<double> copy;
  ASSERT_EQ(copy.CopyFrom(source), 0);
  EXPECT_EQ(copy.Rows(), 2);
  EXPECT_EQ(copy.Cols(), 3);
  EXPECT_NE(copy.Data(), source.Data());
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 3; ++j) EXPECT_EQ(copy(i, j), source(i, j));
  }

  qsaMatrixG<double> sharer(copy);
  source(0, 0) = 42;
  // The shapes match, so the elements go into the buffer copy already has, and sharer sees the 42
  // too.
  ASSERT_EQ(copy.CopyFrom(source), 0);
  EXPECT_EQ(sharer(0, 0), 42.0);
}

TEST(SharedMatrix, EmptyAndClassElementTypes) {
  qsaMatrixG<double> empty(0, 5);
  EXPECT_EQ(qsaMatrixLastStatus, 0);
  EXPECT_EQ(empty.Capacity(), 0);
  EXPECT_EQ(empty.Data(), nullptr);

  qsaVectorG<qsaVectorG<int>> rows(3);
  ASSERT_EQ(rows.Size(), 3);
  rows[1] = qsaVectorG<int>(4);
  rows[1][3] = 7;
  qsaVectorG<qsaVectorG<int>> other(rows);
  EXPECT_EQ(other[1][3], 7);
  EXPECT_EQ(other[1].Size(), 4);
  EXPECT_EQ(other[0].Size(), 0);

  qsaVectorG<bool> flags(2);
  flags[1] = true;
  // Only the length comes from flags, so the false read from view[0] is what a new element starts
  // with.
  const qsaVectorCtG<bool> view(flags.Size());
  EXPECT_FALSE(view[0]);
  EXPECT_TRUE(flags[1]);
}

}  // namespace
