/*
 * Turns a view's eye, target and user rotation into one matrix and a distance, then uses them to
 * project points and order them by depth. QsaViewUpdate does the deriving and is run by QsaViewNew
 * and QsaViewSet; code that writes those fields directly must call it before the next projection.
 * QsaViewProjectAndSort pulls each point through a callback, projects it, and sorts a list of
 * indexes by the depths it kept.
 */
#include "colorlib/numeric/view_projection.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "colorlib/numeric/numeric_kernel.h"
#include "framework/core/memory.h"

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

struct DepthOrder {
  int32_t* indexes;
  const double* depths;
};

// The farther point sorts first.
int16_t FartherFirst(int32_t i, int32_t j, void* data, void*) {
  const auto* order = static_cast<const DepthOrder*>(data);
  // i and j are positions in indexes, whereas depths stays in input order, so each depth is looked
  // up through the index.
  return order->depths[order->indexes[i]] > order->depths[order->indexes[j]] ? -1 : 1;
}

void SwapIndexes(int32_t i, int32_t j, void* data, void*) {
  auto* order = static_cast<DepthOrder*>(data);
  std::swap(order->indexes[i], order->indexes[j]);
}

}  // namespace

void QsaRotationMatrix(double* out, const double* axis, double degrees) {
  const double theta = degrees * kRadiansPerDegree;
  double n[3];
  QsaVectorNormalize(3, axis, n);
  const double cosine = std::cos(theta), sine = std::sin(theta);
  // K turns a vector clockwise about n as seen from its tip.
  const double k[9] = {0, n[2], -n[1], -n[2], 0, n[0], n[1], -n[0], 0};
  for (int32_t i = 0; i < 3; ++i) {
    for (int32_t j = 0; j < 3; ++j) {
      const double p = n[i] * n[j];
      // This is Rodrigues' formula: the part along the axis stays, the part across it is scaled by
      // the cosine, and k adds the sine part. For the z axis and 30 degrees the first row is
      // 0.866, 0.5, 0.
      out[i * 3 + j] = p + cosine * (kIdentity[i * 3 + j] - p) + sine * k[i * 3 + j];
    }
  }
}

QsaView* QsaViewNew() {
  void* block = QsaAllocMemory(sizeof(QsaView));
  if (!block) return nullptr;
  auto* view = new (block) QsaView{};
  view->scale = 1.0;
  view->target[2] = -1.0;
  std::copy(kIdentity, kIdentity + 9, view->orientation);
  QsaViewUpdate(view);
  return view;
}

QsaStatus QsaViewSet(QsaView* view, const double* eye, const double* target, double scale,
                     const double* orientation) {
  if (!view) return kQsaOk;
  if (eye) std::copy(eye, eye + 3, view->eye);
  if (target) std::copy(target, target + 3, view->target);
  if (scale != 0.0) view->scale = scale;
  if (orientation) std::copy(orientation, orientation + 9, view->orientation);
  return QsaViewUpdate(view);
}

QsaStatus QsaViewUpdate(QsaView* view) {
  if (!view) return kQsaBadArgument;
  double d[3];
  QsaVectorSub(3, view->eye, view->target, d);
  view->distance = QsaVectorNorm(3, d);
  // The distance is already stored here, so after a failure it is the new one while the matrix is
  // still the old.
  if (view->distance < kQsaNumericTiny) return kQsaBadArgument;

  // R1 turns the eye direction into the x-z plane, R2 then onto the depth
  // axis.
  double r1[9], r2[9];
  std::copy(kIdentity, kIdentity + 9, r1);
  std::copy(kIdentity, kIdentity + 9, r2);
  if (std::fabs(d[0]) > kQsaNumericTiny && std::fabs(d[1]) > kQsaNumericTiny) {
    const double axis[3] = {0, 0, d[0]};
    QsaRotationMatrix(r1, axis, std::atan2(d[1], d[0]) * kDegreesPerRadian);
  }
  if (std::fabs(d[2]) > kQsaNumericTiny) {
    // For the default view d is (0, 0, 1), which gives the axis (-1, 0, 0) and 90 degrees: the
    // line of sight (0, 0, -1) turns into (0, 1, 0).
    const double axis[3] = {-d[2], 0, 0};
    QsaRotationMatrix(r2, axis, std::atan2(d[2], std::sqrt(d[0] * d[0] + d[1] * d[1])) * kDegreesPerRadian);
  }
  double camera[9];
  QsaMatrixMultiply(3, r2, r1, camera);
  // The user rotation is the right-hand factor, so it acts on the point relative to the eye before
  // the camera does.
  QsaMatrixMultiply(3, camera, view->orientation, view->matrix);
  return kQsaOk;
}

double QsaViewProject(const QsaView* view, const double* point, double* out) {
  if (!view || !point || !out) return 0.0;
  double relative[3], v[3];
  QsaVectorSub(3, point, view->eye, relative);
  QsaMatrixTimesVector(3, view->matrix, relative, v);
  // The second component of the turned point carries the depth; the first and third become x and
  // y.
  double depth = v[1] + view->distance;
  // The negated comparison also replaces a NaN depth.
  if (!(depth > kQsaNumericTiny)) depth = kQsaNumericTiny;
  out[0] = view->scale * v[0] / depth;
  out[1] = view->scale * v[2] / depth;
  return depth;
}

QsaStatus QsaViewProjectAndSort(int32_t count, int32_t* indexes, double* points2d, const QsaView* view,
                                QsaViewPointSource getPoint, void* user) {
  if (count <= 0 || !getPoint || !indexes || !points2d) return kQsaBadArgument;
  auto* depths = static_cast<double*>(QsaAllocMemory(sizeof(double) * static_cast<size_t>(count)));
  if (!depths) return kQsaOutOfMemory;
  for (int32_t i = 0; i < count; ++i) {
    double point[3] = {0, 0, 0};
    const QsaStatus status = getPoint(i, point, user);
    // This early exit must free depths too; the entries of indexes and points2d before i are
    // already filled.
    if (status != kQsaOk) {
      QsaFreeMemory(depths);
      return status;
    }
    indexes[i] = i;
    depths[i] = QsaViewProject(view, point, points2d + 2 * i);
  }
  DepthOrder order{indexes, depths};
  QsaQuickSort(0, count - 1, FartherFirst, SwapIndexes, &order, nullptr);
  QsaFreeMemory(depths);
  return kQsaOk;
}
