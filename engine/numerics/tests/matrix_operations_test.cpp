/*
 * Tests the free functions that work on the matrix and vector templates: filling, clamping,
 * element-wise arithmetic, copying, views, row means and logarithms. Two helpers build a vector
 * from a list and compare the elements in storage order. Much of what is pinned down concerns
 * ownership, namely which results write through to another object's memory and when a shared
 * buffer refuses to grow. The rest fixes the results for empty input, ties and shape mismatches.
 */
#include "engine/numerics/matrix_operations.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

qsaVectorG<double> Vector(std::initializer_list<double> values) {
  qsaVectorG<double> v(static_cast<int32_t>(values.size()));
  int i = 0;
  for (double x : values) v[i++] = x;
  return v;
}

// Compares in storage order, row by row. The count is asserted first, so a wrong size ends the
// helper before it reads past the data.
void ExpectElements(const qsaMatrixCtG<double>& m, std::initializer_list<double> expected) {
  ASSERT_EQ(static_cast<int64_t>(expected.size()), static_cast<int64_t>(m.Rows()) * m.Cols());
  int i = 0;
  for (double x : expected) EXPECT_DOUBLE_EQ(x, m.Data()[i++]) << i;
}

TEST(MatrixOperationsTest, LinspaceFillsEvenSteps) {
  qsaVectorG<double> v;
  ASSERT_EQ(kQsaOk, Linspace(v, 0.0, 1.0, 5));
  ExpectElements(v, {0, 0.25, 0.5, 0.75, 1});
  EXPECT_EQ(kQsaBadArgument, Linspace(v, 0.0, 1.0, 1));
  // The second vector refers to the same buffer, so growing v from 5 to 50 elements is refused
  // with a status.
  qsaVectorG<double> sharer(v);
  EXPECT_EQ(2001, Linspace(v, 0.0, 1.0, 50));  // a shared buffer cannot grow
}

TEST(MatrixOperationsTest, SegmentIsAViewIntoTheVector) {
  qsaVectorG<double> v = Vector({1, 2, 3, 4, 5});
  // A length of -1 means up to the end, so starting at 2 leaves three elements.
  qsaVectorG<double> tail = Segment(v, 2, -1);
  ASSERT_EQ(3, tail.Size());
  tail[0] = 30;
  EXPECT_EQ(30, v[2]);
  EXPECT_EQ(0, Segment(v, 1, 0).Size());
  // A range that runs past the end gives an empty vector, not a shortened one.
  EXPECT_EQ(0, Segment(v, 3, 9).Size());
}

TEST(MatrixOperationsTest, ClampsAndExtremes) {
  qsaVectorG<double> v = Vector({1.5, -0.2, 0.5});
  Clamp(v, 0.0, 1.0);
  ExpectElements(v, {1, 0, 0.5});
  qsaVectorG<double> w = Vector({-1, 2, -3});
  ClampMin(w, 0.0);
  ExpectElements(w, {0, 2, 0});
  // Elements 1 and 2 tie at magnitude 3 and the first wins.
  EXPECT_EQ(1, IndexOfMaxAbs(Vector({1, -3, 3})));
  // Empty input also yields 0, so callers have to check the size before they use the index.
  EXPECT_EQ(0, IndexOfMaxAbs(qsaVectorG<double>()));
  qsaVectorG<double> m = Vector({1, 5, 3});
  MinWith(m, Vector({2, 2, 2}));
  ExpectElements(m, {1, 2, 2});
}

TEST(MatrixOperationsTest, ElementWiseArithmeticOnTheFirstRow) {
  qsaVectorG<double> v = Vector({1, 2, 4});
  AddScalar(v, 1);
  SubtractScalar(v, 0.5);
  ScaleBy(v, 2);
  DivideBy(v, 4);
  // The first element goes 1, 2, 1.5, 3, 0.75.
  ExpectElements(v, {0.75, 1.25, 2.25});
  MultiplyElements(v, Vector({4, 4, 4}));
  DivideElements(v, Vector({1, 5, 9}));
  AddScaled(v, Vector({1, 1, 1}), -1);
  // Multiplying restores 3, 5, 9; dividing gives 3, 1, 1; adding -1 times one leaves 2, 0, 0.
  ExpectElements(v, {2, 0, 0});
}

TEST(MatrixOperationsTest, CopiesComparisonsAndViews) {
  qsaMatrixG<double> a(2, 2), wide(2, 3);
  for (int i = 0; i < 6; ++i) wide.Data()[i] = i;
  // Takes the first four values in storage order and not the top left block, which would be 0, 1,
  // 3, 4.
  ASSERT_EQ(kQsaOk, CopyValues(a, wide));
  ExpectElements(a, {0, 1, 2, 3});
  qsaMatrixG<double> tall(3, 2);
  EXPECT_EQ(kQsaBadArgument, CopyValues(a, tall));
  // Unlike CopyValues, this copies between a 2 x 3 and a 3 x 2 matrix, as the element counts
  // agree.
  CopyElements(tall, wide);
  EXPECT_TRUE(Equals(a, a));
  EXPECT_FALSE(Equals(a, tall));
  qsaMatrixG<double> b(2, 2);
  CopyElements(b, a);
  EXPECT_TRUE(Equals(a, b));

  double external[4] = {9, 8, 7, 6};
  qsaMatrixG<double> view;
  ASSERT_EQ(kQsaOk, Attach(view, external, 2, 2));
  // A count of -1 marks memory that the matrix does not own; the array has to outlive the view.
  EXPECT_EQ(-1, view.ShareCount());
  Fill(view, 1.0);
  EXPECT_EQ(1.0, external[3]);
  ASSERT_EQ(kQsaOk, AttachArray(view, external, 3));
  EXPECT_EQ(1, view.Rows());
  EXPECT_EQ(3, view.Cols());
}

TEST(MatrixOperationsTest, ReductionsAndLogarithms) {
  qsaMatrixG<double> m(3, 2);
  for (int i = 0; i < 6; ++i) m.Data()[i] = i + 1;
  ExpectElements(QsaMeanOfRows(m), {3, 4});
  qsaVectorCtG<int> none;
  EXPECT_EQ(0, QsaMeanOfSelectedRows(m, none).Size());
  qsaMatrixG<int> picks(1, 2);
  picks(0, 0) = 0;
  picks(0, 1) = 2;
  // Rows 0 and 2 are (1, 2) and (5, 6), with the mean (3, 4).
  ExpectElements(QsaMeanOfSelectedRows(m, picks), {3, 4});

  qsaMatrixG<double> logs;
  ASSERT_EQ(kQsaOk, QsaLog10WithFloor(Vector({0, -5, 100}), logs, 1e-6));
  // 0 and -5 are raised to the floor 1e-6 before the logarithm, hence -6.
  ExpectElements(logs, {-6, -6, 2});
  qsaVectorG<double> logVector;
  ASSERT_EQ(kQsaOk, QsaLog10WithFloorVector(Vector({10, 0}), logVector, 1e-6));
  ExpectElements(logVector, {1, -6});

  ExpectElements(QsaConcatVectors(Vector({1, 2}), Vector({3})), {1, 2, 3});
  qsaMatrixG<int> a(1, 2), b(1, 1);
  Fill(a, 4);
  Fill(b, 5);
  const qsaVectorCtG<int> joined = QsaConcatIntVectors(a, b);
  ASSERT_EQ(3, joined.Size());
  EXPECT_EQ(5, joined[2]);
}

TEST(MatrixOperationsTest, MatricesOfIntVectorsShareTheirElementsOnCopy) {
  qsaMatrixG<qsaVectorG<int>> lists(2, 2);
  ASSERT_EQ(kQsaOk, lists(0, 1).Resize(3));
  Fill(lists(0, 1), 7);
  qsaMatrixG<qsaVectorG<int>> copy;
  ASSERT_EQ(kQsaOk, copy.CopyFrom(lists));
  // The copy duplicates the outer matrix, but its int vectors still refer to the same buffers, so
  // this write shows up in lists.
  copy(0, 1)[2] = 42;
  EXPECT_EQ(42, lists(0, 1)[2]);
  EXPECT_EQ(0, lists(1, 1).Size());

  qsaMatrixG<bool> flags(2, 3);
  Fill(flags, true);
  EXPECT_TRUE(flags(1, 2));
}

}  // namespace
