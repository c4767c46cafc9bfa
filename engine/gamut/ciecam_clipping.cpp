// Mapping one colour with the CIECAM02 method: the device-black shortcut,
// the correction and the clipping towards the focal point onto the hull.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/gamut/ciecam_mapping.h"
#include "engine/printer/local_device_fit.h"
#include "engine/printer/printer_model.h"

namespace {

double PerceptualBlackL(int32_t iccVersion) { return iccVersion > 3 ? 3.1373 : 0; }

double Distance3(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// The hull point nearest to p among the boundary face vertices.
void NearestBoundaryPoint(const TsmTetraHull& hull, double* p) {
  double best[3] = {p[0], p[1], p[2]}, bestD = INFINITY;
  for (const TsmHullTriangle& face : hull.BoundaryFaces()) {
    // Closest point of the face plane, kept when it falls inside the face.
    const double d = face.normal[0] * p[0] + face.normal[1] * p[1] + face.normal[2] * p[2] - face.offset;
    double x[3], r[3];
    for (int c = 0; c < 3; ++c) x[c] = p[c] - d * face.normal[c];
    for (int c = 0; c < 3; ++c) r[c] = x[c] - face.v0[c];
    const double u = face.p[0] * r[0] + face.p[1] * r[1] + face.p[2] * r[2];
    const double v = face.q[0] * r[0] + face.q[1] * r[1] + face.q[2] * r[2];
    if (u < 0 || v < 0 || u + v > 1) {
      const double uu = std::clamp(u, 0.0, 1.0), vv = std::clamp(v, 0.0, 1.0 - std::clamp(u, 0.0, 1.0));
      for (int c = 0; c < 3; ++c) x[c] = face.v0[c] + uu * face.e1[c] + vv * face.e2[c];
    }
    const double dist = Distance3(x, p);
    if (dist < bestD) {
      bestD = dist;
      std::copy(x, x + 3, best);
    }
  }
  std::copy(best, best + 3, p);
}

// The smooth estimate's blend starts half a unit from an anchor and is
// complete two units away.
double SmoothShare(double anchorDistance) { return std::clamp((anchorDistance - 0.5) / 1.5, 0.0, 1.0); }

// Neighbours of Q for the interpolation: the hull's candidates, else the
// printer model's selection over the working set.
QsaStatus CandidatesAround(const TsmTetraHull& hull, const QsaMeasData* working, const double* q, int32_t* count,
                           int32_t* indices) {
  const std::vector<int32_t> candidates = hull.Candidates(q);
  if (candidates.empty()) return QsaGetNeighbourSelector()(working, q, count, indices);
  *count = static_cast<int32_t>(std::min<size_t>(candidates.size(), kQsaNeighbourRoom));
  std::copy_n(candidates.begin(), *count, indices);
  return kQsaOk;
}

}  // namespace

QsaStatus TCIECAMGamutMapping::DeviceValuesAt(QsaColorRec* Q, QsaMeasData* deviceSet, double* deviceValues) {
  double d = 0;
  IsNearAnchor(*Q, &d);
  const bool smooth = params_.interpolateSmooth != 0;
  const bool wanted = deviceSet && deviceValues;
  if (smooth && d > 2) return wanted ? QsaFitLocalDeviceValues(workingSet_, deviceSet, Q->value, deviceValues, 0, nullptr)
                                     : QsaStatus{kQsaOk};
  int32_t count = 0, indices[kQsaNeighbourRoom];
  QsaStatus status = CandidatesAround(tetraHull_, workingSet_, Q->value, &count, indices);
  double rebuilt[kQsaColorValues];
  if (status == kQsaOk)
    status = QsaInterpolateFromNeighbours(workingSet_, wanted ? deviceSet : nullptr, count, indices, Q->value,
                                          wanted ? deviceValues : nullptr, rebuilt, nullptr, nullptr, nullptr);
  if (status != kQsaOk) return status;
  std::copy(rebuilt, rebuilt + 3, Q->value);
  if (!smooth || d <= 0.5 || !wanted) return kQsaOk;
  double estimate[kQsaColorValues] = {};
  status = QsaFitLocalDeviceValues(workingSet_, deviceSet, Q->value, estimate, 0, nullptr);
  if (status != kQsaOk) return status;
  const double w = SmoothShare(d);
  for (int k = 0; k < kQsaColorValues; ++k) deviceValues[k] = (1 - w) * deviceValues[k] + w * estimate[k];
  return status;
}

bool TCIECAMGamutMapping::IsPerceptualBlack(const QsaColorRec& in) const {
  QsaColorRec lab;
  if (in.ConvertInto(kQsaSigLab, &lab) != kQsaOk) return false;
  return std::fabs(lab.value[0] - PerceptualBlackL(params_.iccVersion)) < 0.001 && std::fabs(lab.value[1]) < 1e-6 &&
         std::fabs(lab.value[2]) < 1e-6;
}

bool TCIECAMGamutMapping::IsNearAnchor(const QsaColorRec& colour, double* distance) {
  const double white[3] = {100, 0, 0};
  double d = Distance3(colour.value, white);
  for (QsaColorRec& primary : referencePrimaries_)
    if (primary.ConvertTo(colour.space) == kQsaOk) d = std::min(d, Distance3(colour.value, primary.value));
  if (distance) *distance = d;
  return d < 2;
}

QsaColorRec TCIECAMGamutMapping::ClipToHull(double inputHue, bool* darkened) {
  QsaColorRec P = correctedColour_, F = focalPoint_;
  *darkened = false;
  const int32_t start = tetraHull_.Locate(P.value, -1);
  if (start >= 0 && tetraHull_.LocationResult() == 0) return P;
  const double f = HueFactor2(inputHue);
  if (f > 0 && P.value[0] < 40) {
    const double t = 0.2 + 0.8 * P.value[0] / 40;
    P.value[1] += (t - 1) * P.value[1] * f;
    P.value[2] += (t - 1) * P.value[2] * f;
    *darkened = true;
  }
  QsaColorRec Q = P;
  bool found = false;
  if (tetraHull_.Intersect(P.value, F.value, Q.value, &found) == 0 &&
      tetraHull_.Intersect(P.value, midGrey_.value, Q.value, &found) == 0) {
    Q = P;  // neither line meets the boundary: the nearest hull point
    NearestBoundaryPoint(tetraHull_, Q.value);
  }
  Q.space = kQsaSigJab;
  return Q;
}

QsaStatus TCIECAMGamutMapping::MapColorFull(const QsaColorRec& in, QsaColorRec* out, double* distance,
                                            QsaMeasData* deviceSet, double* deviceValues, QsaColorRec* inputCopy) {
  if (params_.forceDeviceBlack && IsPerceptualBlack(in)) {
    if (distance) *distance = 0;
    if (inputCopy) *inputCopy = in;
    if (out) {
      *out = QsaColorRec{};
      out->space = kQsaSigLab;
      out->value[0] = PerceptualBlackL(params_.iccVersion);
    }
    if (deviceValues) std::copy(deviceBlack_.value, deviceBlack_.value + kQsaColorValues, deviceValues);
    return kQsaOk;
  }
  if (!mode_ || !workingSet_ || !QsaColorSpaceIsCIE(in.space)) return kQsaOk;
  QsaColorRec lab, jab;
  QsaStatus status = in.ConvertInto(kQsaSigLab, &lab);
  if (status != kQsaOk) return status;
  lab.value[0] = std::clamp(lab.value[0], 0.0, 100.0);
  for (int c = 1; c < 3; ++c) lab.value[c] = std::clamp(lab.value[c], -128.0, 128.0);
  status = lab.ConvertInto(kQsaSigJab, &jab);
  QsaColorRec mapped{}, corrected{};
  if (status == kQsaOk) status = MapColorCore(jab, &mapped);
  if (status != kQsaOk) return status;
  status = correctedColour_.ConvertInto(in.space, &corrected);
  if (inputCopy) *inputCopy = corrected;
  if (!params_.doesTheMapping) {
    if (out) *out = corrected;
    return status;
  }
  bool darkened = false;
  const double hue = TsmWrap360(std::atan2(jab.value[2], jab.value[1]) * 180 / 3.14159265358979323846);
  QsaColorRec Q = ClipToHull(hue, &darkened);
  const QsaStatus deviceStatus = DeviceValuesAt(&Q, deviceSet, deviceValues);
  if (status == kQsaOk) status = deviceStatus;
  if (darkened && deviceValues) deviceValues[9] = -2.0;
  QsaColorRec final = Q;
  if (status == kQsaOk) status = Q.ConvertInto(in.space, &final);
  if (out) *out = final;
  if (distance) *distance = Distance3(corrected.value, final.value);
  return status;
}

QsaStatus TCIECAMGamutMapping::MapColor(const QsaColorRec& in, QsaColorRec* out, QsaColorRec* inputCopy) {
  double distance = 0;
  return MapColorFull(in, out, &distance, nullptr, nullptr, inputCopy);
}
