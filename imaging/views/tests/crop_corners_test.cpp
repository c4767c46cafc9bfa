// The chart corners: defaults, the checks of a dragged corner, turning
// with the image and the round trip through the settings tree.
#include <gtest/gtest.h>

#include "imaging/views/crop_corners.h"

namespace {

bool Same(const QsaCropCorners& a, const QsaCropCorners& b) {
  for (int i = 0; i < 4; ++i)
    if (a.p[i].v != b.p[i].v || a.p[i].h != b.p[i].h) return false;
  return true;
}

QsaCropCorners Skewed() {
  QsaCropCorners c{};
  QsaResetCropCorners(&c, 1000, 800);
  c.p[0] = QsaPoint{700, 35};
  c.p[2] = QsaPoint{60, 940};
  return c;
}

}  // namespace

TEST(CropCorners, DefaultsLieTwentyPixelsInside) {
  QsaCropCorners c{};
  QsaResetCropCorners(&c, 1000, 800);
  const QsaPoint expected[4] = {{779, 20}, {779, 979}, {20, 979}, {20, 20}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(c.p[i].v, expected[i].v) << i;
    EXPECT_EQ(c.p[i].h, expected[i].h) << i;
  }
  EXPECT_EQ(c.active, -1);
  EXPECT_EQ(c.rotation, 0);
}

TEST(CropCorners, ADraggedCornerMustKeepTheQuadrilateralUpright) {
  QsaCropCorners c{};
  QsaResetCropCorners(&c, 1000, 800);
  struct Case {
    int corner;
    QsaPoint to;
    bool accepted;
  } cases[] = {
      {0, {700, 100}, true},   // inward
      {0, {779, 990}, false},  // right of P1
      {3, {790, 20}, false},   // below P0
      {2, {10, 995}, true},    // outward
      {1, {10, 979}, false},   // above P2
      {2, {779, 500}, false},  // onto the bottom edge: touching counts as crossing
  };
  for (const Case& k : cases) EXPECT_EQ(QsaCropValidQuad(&c, k.to, k.corner), k.accepted) << k.corner;
  EXPECT_EQ(QsaCropOrientation(QsaPoint{0, 0}, QsaPoint{0, 10}, QsaPoint{10, 10}), 1);
  EXPECT_EQ(QsaCropOrientation(QsaPoint{0, 0}, QsaPoint{10, 10}, QsaPoint{0, 10}), -1);
  EXPECT_EQ(QsaCropOrientation(QsaPoint{0, 0}, QsaPoint{5, 5}, QsaPoint{10, 10}), 0);
  // On 1001 x 801, (400, 20) is equally far from P3 and P0: the lower index wins.
  QsaCropCorners odd{};
  QsaResetCropCorners(&odd, 1001, 801);
  EXPECT_EQ(QsaCropNearestCorner(&odd, QsaPoint{399, 20}), 3);
  EXPECT_EQ(QsaCropNearestCorner(&odd, QsaPoint{400, 20}), 0);
  EXPECT_EQ(QsaCropNearestCorner(&c, QsaPoint{700, 900}), 1);
}

TEST(CropCorners, TurnsFollowTheImagePixels) {
  // A 1000 x 800 image turned clockwise is 800 wide and 1000 high; its
  // pixel (row i, column j) lands on row j, column 800 - 1 - i.
  QsaCropCorners c = Skewed(), turned = c;
  ASSERT_EQ(QsaTurnCropCorners(&turned, 1, 800, 1000), kQsaOk);
  EXPECT_EQ(turned.p[3].v, c.p[0].h);  // the old bottom-left becomes the top-left
  EXPECT_EQ(turned.p[3].h, 800 - 1 - c.p[0].v);
  EXPECT_EQ(turned.rotation, 1);
  EXPECT_EQ(turned.active, 2);
  ASSERT_EQ(QsaTurnCropCorners(&turned, 3, 1000, 800), kQsaOk);
  EXPECT_TRUE(Same(turned, c));
  EXPECT_EQ(turned.rotation, 0);
  ASSERT_EQ(QsaTurnCropCorners(&turned, 2, 1000, 800), kQsaOk);
  ASSERT_EQ(QsaTurnCropCorners(&turned, 2, 1000, 800), kQsaOk);
  EXPECT_TRUE(Same(turned, c));
  for (int i = 0; i < 4; ++i) ASSERT_EQ(QsaTurnCropCorners(&turned, 1, i % 2 ? 1000 : 800, i % 2 ? 800 : 1000), kQsaOk);
  EXPECT_TRUE(Same(turned, c));
  EXPECT_EQ(turned.rotation % 4, 0);
  QsaCropCorners before = turned;
  EXPECT_EQ(QsaTurnCropCorners(&turned, 0, 1000, 800), kQsaBadArgument);
  EXPECT_TRUE(Same(turned, before));
  EXPECT_EQ(turned.rotation, before.rotation);
}

TEST(CropCorners, CornersSavedOnATurnedImageLoadOntoTheUnturnedOne) {
  struct Case {
    int type, width, height;  // the turned image's size
  } cases[] = {{1, 800, 1000}, {2, 1000, 800}, {3, 800, 1000}};
  for (const Case& k : cases) {
    QsaCropCorners c = Skewed(), turned = c;
    ASSERT_EQ(QsaTurnCropCorners(&turned, k.type, k.width, k.height), kQsaOk);
    QsaPropertyTree* tree = QsaNewPropertyTree();
    QsaSaveCropCorners(tree, &turned);
    QsaCropCorners loaded{};
    QsaResetCropCorners(&loaded, 1000, 800);
    QsaLoadCropCorners(tree, &loaded, 1000, 800);
    EXPECT_TRUE(Same(loaded, c)) << "turn " << k.type;
    EXPECT_EQ(QsaGetIntegerProperty(tree, "P0h", -1), turned.p[0].h);
    QsaDisposePropertyTree(tree, true);
  }
}

TEST(CropCorners, AResetClearsTheTurnsThatAreSavedBesideTheCorners) {
  QsaCropCorners c = Skewed();
  ASSERT_EQ(QsaTurnCropCorners(&c, 1, 800, 1000), kQsaOk);
  QsaResetCropCorners(&c, 1000, 800);  // the image is turned back with the reset
  QsaPropertyTree* tree = QsaNewPropertyTree();
  QsaSaveCropCorners(tree, &c);
  EXPECT_EQ(QsaGetIntegerProperty(tree, "Rotation", -1), 0);
  QsaCropCorners loaded{};
  QsaResetCropCorners(&loaded, 1000, 800);
  loaded.p[1].h = 5;
  QsaLoadCropCorners(tree, &loaded, 1000, 800);
  QsaCropCorners defaults{};
  QsaResetCropCorners(&defaults, 1000, 800);
  EXPECT_TRUE(Same(loaded, defaults));

  // Out-of-image values are held just outside the edges; missing keys keep
  // the current corners; without a tree only the holding happens.
  QsaPropertyTree* partial = QsaNewPropertyTree();
  QsaSetIntegerProperty(partial, "P1h", 1005);
  QsaSetIntegerProperty(partial, "P3v", -7);
  QsaLoadCropCorners(partial, &loaded, 1000, 800);
  EXPECT_EQ(loaded.p[1].h, 1001);
  EXPECT_EQ(loaded.p[3].v, 0);
  EXPECT_EQ(loaded.p[0].h, 20);
  loaded.p[2].v = 900;
  QsaLoadCropCorners(nullptr, &loaded, 1000, 800);
  EXPECT_EQ(loaded.p[2].v, 801);
  QsaDisposePropertyTree(partial, true);
  QsaDisposePropertyTree(tree, true);
}
