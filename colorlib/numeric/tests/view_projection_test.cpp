/*
 * Checks the camera, the depth sort, the rotation matrix and the segment predicates against values
 * that can be worked out by hand. The view tests build a QsaView with QsaViewNew, change it
 * through QsaViewSet and read the outcome from QsaViewProject, which returns the depth and writes
 * x and y to out. The sort test feeds points through callbacks, one of which fails on purpose to
 * show how far the outputs get filled.
 */
#include "colorlib/numeric/view_projection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "colorlib/numeric/segment_geometry.h"
#include "framework/core/memory.h"

namespace {

// The view lives in a block from QsaAllocMemory, so unique_ptr must hand it to QsaFreeMemory
// instead of calling delete.
struct ViewDeleter {
  void operator()(QsaView* view) const { QsaFreeMemory(view); }
};
using ViewPtr = std::unique_ptr<QsaView, ViewDeleter>;

TEST(ViewProjection, NewViewLooksDownTheNegativeZAxis) {
  ViewPtr view(QsaViewNew());
  ASSERT_TRUE(view);
  EXPECT_EQ(view->distance, 1.0);
  struct Case {
    double point[3], x, y, depth;
  };
  // Depth is the distance along the line of sight plus the eye-target distance of 1: the point (1,
  // 0, -1) has depth 1 + 1 = 2 and x = 1 / 2 = 0.5.
  const Case cases[] = {
      {{0, 0, -1}, 0, 0, 2},
      {{1, 0, -1}, 0.5, 0, 2},
      {{0, 1, -1}, 0, 0.5, 2},
      {{0, 0, -3}, 0, 0, 4},
  };
  for (const Case& c : cases) {
    double out[2] = {9, 9};
    EXPECT_NEAR(QsaViewProject(view.get(), c.point, out), c.depth, 1e-12);
    EXPECT_NEAR(out[0], c.x, 1e-12);
    EXPECT_NEAR(out[1], c.y, 1e-12);
  }
  double out[2] = {9, 9};
  // The preset 9 shows that a null argument leaves out untouched.
  EXPECT_EQ(QsaViewProject(view.get(), nullptr, out), 0.0);
  EXPECT_EQ(out[0], 9.0);
}

TEST(ViewProjection, ColourViewLooksAlongTheGreyAxis) {
  // The colour views put the eye at the middle of the RGB cube and the
  // target beyond white: the grey axis projects to the centre, depth grows
  // from the target towards the eye, and the view matrix is a rotation.
  ViewPtr view(QsaViewNew());
  ASSERT_TRUE(view);
  const double eye[3] = {127.5, 127.5, 127.5}, target[3] = {510, 510, 510};
  ASSERT_EQ(QsaViewSet(view.get(), eye, target, 2, nullptr), 0);
  EXPECT_NEAR(view->distance, 382.5 * std::sqrt(3.0), 1e-9);
  EXPECT_EQ(view->scale, 2.0);
  double out[2];
  const double grey[3] = {300, 300, 300}, black[3] = {0, 0, 0};
  // Each channel is 510 - 300 = 210 short of the target, hence 210 times the square root of 3.
  const double greyDepth = QsaViewProject(view.get(), grey, out);
  EXPECT_NEAR(greyDepth, 210 * std::sqrt(3.0), 1e-9);
  EXPECT_NEAR(out[0], 0, 1e-12);
  EXPECT_NEAR(out[1], 0, 1e-12);
  EXPECT_GT(QsaViewProject(view.get(), black, out), greyDepth);
  const double red[3] = {255, 0, 0}, green[3] = {0, 255, 0};
  double redOut[2], greenOut[2];
  QsaViewProject(view.get(), red, redOut);
  QsaViewProject(view.get(), green, greenOut);
  // Red and green lie symmetrically about the grey axis, so they project equally far from the
  // centre, yet to different places.
  EXPECT_NEAR(std::hypot(redOut[0], redOut[1]), std::hypot(greenOut[0], greenOut[1]), 1e-12);
  EXPECT_GT(std::hypot(redOut[0] - greenOut[0], redOut[1] - greenOut[1]), 0.1);

  double product[9];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      product[i * 3 + j] = 0;
      for (int k = 0; k < 3; ++k) product[i * 3 + j] += view->matrix[i * 3 + k] * view->matrix[j * 3 + k];
    }
  }
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(product[i], i % 4 == 0 ? 1.0 : 0.0, 1e-12);

  // A user rotation turns the cloud about the eye.
  double quarter[9];
  const double greyAxis[3] = {1, 1, 1};
  // A turn of 120 degrees about the grey axis permutes the channels, here taking blue to where
  // green was. Null, null and 0 keep eye, target and scale, which makes greenOut comparable.
  QsaRotationMatrix(quarter, greyAxis, 120);
  ASSERT_EQ(QsaViewSet(view.get(), nullptr, nullptr, 0, quarter), 0);
  const double blue[3] = {0, 0, 255};
  double turned[2];
  QsaViewProject(view.get(), blue, turned);
  EXPECT_NEAR(turned[0], greenOut[0], 1e-9);
  EXPECT_NEAR(turned[1], greenOut[1], 1e-9);
}

TEST(ViewProjection, DegenerateViewsAndPointsBehindTheEye) {
  ViewPtr view(QsaViewNew());
  ASSERT_TRUE(view);
  double before[9];
  std::copy(view->matrix, view->matrix + 9, before);
  const double same[3] = {1, 1, 1};
  EXPECT_EQ(QsaViewSet(view.get(), same, same, 0, nullptr), kQsaBadArgument);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(view->matrix[i], before[i]);
  EXPECT_EQ(QsaViewUpdate(nullptr), kQsaBadArgument);
  EXPECT_EQ(QsaViewSet(nullptr, same, same, 1, nullptr), 0);

  ViewPtr fresh(QsaViewNew());
  const double behind[3] = {1, 0, 5};
  double out[2];
  // The point lies 5 behind the eye: 1 - 5 = -4 is raised to the lower bound of 1.2e-6, and x
  // becomes 1 / 1.2e-6, about 833333.
  EXPECT_EQ(QsaViewProject(fresh.get(), behind, out), 1.2e-6);
  EXPECT_NEAR(out[0], 1.0 / 1.2e-6, 1e-3);
}

TEST(ViewProjection, SortsFromFarToNear) {
  ViewPtr view(QsaViewNew());
  ASSERT_TRUE(view);
  static const double points[4][3] = {{0, 0, -2}, {0, 0, -9}, {1, 0, -1}, {0, 1, -5}};
  const auto source = [](int32_t i, double* point, void*) -> QsaStatus {
    std::copy(points[i], points[i] + 3, point);
    return kQsaOk;
  };
  int32_t indexes[4];
  double projected[8];
  ASSERT_EQ(QsaViewProjectAndSort(4, indexes, projected, view.get(), source, nullptr), 0);
  // The depths are 3, 10, 2 and 6 in input order, so point 1 is the farthest and point 2 the
  // nearest.
  EXPECT_EQ(std::vector<int32_t>(indexes, indexes + 4), (std::vector<int32_t>{1, 3, 0, 2}));
  EXPECT_NEAR(projected[4], 0.5, 1e-12);  // point 2 stays in input order

  const auto failing = [](int32_t i, double* point, void* user) -> QsaStatus {
    if (i == 2) return 20309;
    *static_cast<int*>(user) += 1;
    point[2] = -1;
    return kQsaOk;
  };
  int calls = 0;
  indexes[2] = -7;
  EXPECT_EQ(QsaViewProjectAndSort(4, indexes, projected, view.get(), failing, &calls), 20309);
  // Points 0 and 1 succeed before point 2 fails; an index slot is written only after its point was
  // delivered, so the -7 survives.
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(indexes[2], -7);
  EXPECT_EQ(QsaViewProjectAndSort(0, indexes, projected, view.get(), source, nullptr), kQsaBadArgument);
  EXPECT_EQ(QsaViewProjectAndSort(4, nullptr, projected, view.get(), source, nullptr), kQsaBadArgument);
}

TEST(RotationMatrix, TurnsClockwiseAboutTheAxis) {
  double m[9];
  // The length of 2 shows that the axis is normalised.
  const double z[3] = {0, 0, 2};
  QsaRotationMatrix(m, z, 30);
  EXPECT_NEAR(m[0], std::sqrt(3.0) / 2, 1e-15);
  EXPECT_NEAR(m[1], 0.5, 1e-15);
  EXPECT_NEAR(m[2], 0, 1e-15);
  EXPECT_NEAR(m[8], 1, 1e-15);

  const double zero[3] = {0, 0, 0};
  QsaRotationMatrix(m, zero, 60);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(m[i], i % 4 == 0 ? 0.5 : 0.0, 1e-15);
}

TEST(SegmentGeometry, OrientationAndIntersection) {
  const double a[2] = {0, 0}, b[2] = {2, 0}, c[2] = {1, 1}, d[2] = {1, -1};
  const double behind[2] = {-1, 0}, beyond[2] = {3, 0}, between[2] = {1, 0};
  EXPECT_EQ(QsaOrientation(a, b, c), 1);
  EXPECT_EQ(QsaOrientation(a, b, d), -1);
  // On the line through a and b the result tells where the third point lies: -1 behind a, 1 beyond
  // b, 0 between them.
  EXPECT_EQ(QsaOrientation(a, b, behind), -1);
  EXPECT_EQ(QsaOrientation(a, b, beyond), 1);
  EXPECT_EQ(QsaOrientation(a, b, between), 0);

  EXPECT_EQ(QsaSegmentsIntersect(a, b, c, d), 1);         // crossing
  EXPECT_EQ(QsaSegmentsIntersect(a, b, b, c), 1);         // shared end point
  const double e[2] = {0, 1}, f[2] = {2, 1};
  EXPECT_EQ(QsaSegmentsIntersect(a, b, e, f), 0);         // parallel, apart
  EXPECT_EQ(QsaSegmentsIntersect(a, c, beyond, d), 0);    // disjoint
  EXPECT_EQ(QsaSegmentsIntersect(a, between, b, beyond), 0);  // collinear, apart
}

}  // namespace
