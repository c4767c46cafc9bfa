// Mapping one colour with the CIECAM02 method: the device-black shortcut,
// the correction and the clipping towards the focal point onto the hull.
#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "engine/gamut/ciecam_mapping.h"
#include "engine/printer/local_device_fit.h"
#include "engine/printer/printer_model.h"

namespace {

double PerceptualBlackL(int32_t iccVersion) { return iccVersion > 3 ? 3.1373 : 0; }

// Uses the first three values only, so both colours have to be in the same space.
double Distance3(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// The hull point nearest to p among the boundary face vertices.
void NearestBoundaryPoint(const TsmTetraHull& hull, double* p) {
  // With no boundary faces the loop does not run and p stays as it is.
  double best[3] = {p[0], p[1], p[2]}, bestD = INFINITY;
  for (const TsmHullTriangle& face : hull.BoundaryFaces()) {
    // Closest point of the face plane, kept when it falls inside the face.
    const double d = face.normal[0] * p[0] + face.normal[1] * p[1] + face.normal[2] * p[2] - face.offset;
    double x[3], r[3];
    for (int c = 0; c < 3; ++c) x[c] = p[c] - d * face.normal[c];
    for (int c = 0; c < 3; ++c) r[c] = x[c] - face.v0[c];
    // u and v are the coordinates of x along the edges e1 and e2, counted from v0; inside the face
    // both are at least 0 and their sum is at most 1.
    const double u = face.p[0] * r[0] + face.p[1] * r[1] + face.p[2] * r[2];
    const double v = face.q[0] * r[0] + face.q[1] * r[1] + face.q[2] * r[2];
    if (u < 0 || v < 0 || u + v > 1) {
      // u is clamped first and v gets what is left, which puts x on the border of the face: (0.8,
      // 0.6) becomes (0.8, 0.2).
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

}  // namespace

bool TCIECAMGamutMapping::IsPerceptualBlack(const QsaColorRec& in) const {
  QsaColorRec lab;
  if (in.ConvertInto(kQsaSigLab, &lab) != kQsaOk) return false;
  return std::fabs(lab.value[0] - PerceptualBlackL(params_.iccVersion)) < 0.001 && std::fabs(lab.value[1]) < 1e-6 &&
         std::fabs(lab.value[2]) < 1e-6;
}

// Converts the members of referencePrimaries_ in place to the colour's space; a primary that
// cannot be converted is left out of the minimum. The distance is delivered whether or not the
// result is true.
bool TCIECAMGamutMapping::IsNearAnchor(const QsaColorRec& colour, double* distance) {
  const double white[3] = {100, 0, 0};
  double d = Distance3(colour.value, white);
  for (QsaColorRec& primary : referencePrimaries_)
    if (primary.ConvertTo(colour.space) == kQsaOk) d = std::min(d, Distance3(colour.value, primary.value));
  if (distance) *distance = d;
  return d < 2;
}

// Relies on correctedColour_ and focalPoint_ as MapColorCore left them for the same colour. A
// colour already inside the hull is returned unchanged.
QsaColorRec TCIECAMGamutMapping::ClipToHull(double inputHue, bool* darkened) {
  QsaColorRec P = correctedColour_, F = focalPoint_;
  *darkened = false;
  const int32_t start = tetraHull_.Locate(P.value, -1);
  if (start >= 0 && tetraHull_.LocationResult() == 0) return P;
  const double f = HueFactor2(inputHue);
  if (f > 0 && P.value[0] < 40) {
    // t rises from 0.2 at J = 0 to 1 at J = 40, so the reduction fades out at the limit. With J =
    // 20 and f = 1, both chroma components are multiplied by 0.6.
    const double t = 0.2 + 0.8 * P.value[0] / 40;
    P.value[1] += (t - 1) * P.value[1] * f;
    P.value[2] += (t - 1) * P.value[2] * f;
    *darkened = true;
  }
  QsaColorRec Q = P;
  bool found = false;
  // The line to the grey point is tried only when the one to the focal point gives no
  // intersection.
  if (tetraHull_.Intersect(P.value, F.value, Q.value, &found) == 0 &&
      tetraHull_.Intersect(P.value, midGrey_.value, Q.value, &found) == 0) {
    Q = P;  // neither line meets the boundary: the nearest hull point
    NearestBoundaryPoint(tetraHull_, Q.value);
    tetraHull_.StartNextLocateAtLastVisited();
  }
  Q.space = kQsaSigJab;
  return Q;
}

// The interpolated device values of Q from the hull's candidates round it
// (or the nearest visible patches), blended with the smooth estimate with
// the weight w as it leaves the anchors; Q becomes the colour they rebuild.
QsaStatus TCIECAMGamutMapping::DeviceValuesOf(QsaColorRec* Q, double d, QsaMeasData* deviceSet,
                                              double* deviceValues) {
  const bool wanted = deviceSet && deviceValues;
  // Beyond a distance of 2 the smooth fit alone supplies the device values, and Q keeps its
  // position.
  if (params_.interpolateSmooth && d > 2) {
    if (!wanted) return kQsaOk;
    return QsaFitLocalDeviceValues(workingSet_, deviceSet, Q->value, deviceValues, 0, nullptr);
  }
  std::vector<int32_t> candidates = tetraHull_.Candidates(Q->value);
  QsaStatus status = kQsaOk;
  if (candidates.empty()) {
    int32_t count = 0;
    candidates.resize(kQsaNeighbourRoom);
    status = QsaGetNeighbourSelector()(workingSet_, Q->value, &count, candidates.data());
    // The buffer was sized for the most neighbours; cut it to the number found, since its size is
    // passed on as the count.
    candidates.resize(status == kQsaOk ? count : 0);
  }
  double values[kQsaColorValues] = {}, rebuilt[kQsaColorValues];
  if (status == kQsaOk)
    status = QsaInterpolateFromNeighbours(workingSet_, wanted ? deviceSet : nullptr,
                                          static_cast<int32_t>(candidates.size()), candidates.data(), Q->value,
                                          values, rebuilt, nullptr, nullptr, nullptr);
  if (status != kQsaOk) return status;
  // From here on Q is the colour the neighbours reproduce, so the distance the caller reports
  // refers to that colour.
  std::copy(rebuilt, rebuilt + 3, Q->value);
  if (!wanted) return kQsaOk;
  std::copy(values, values + kQsaColorValues, deviceValues);
  if (!params_.interpolateSmooth || d <= 0.5) return kQsaOk;
  double smooth[kQsaColorValues] = {};
  status = QsaFitLocalDeviceValues(workingSet_, deviceSet, Q->value, smooth, 0, nullptr);
  // The weight is 0 at d = 0.5, 0.5 at d = 1.25 and 1 at d = 2, where the branch for the pure fit
  // takes over without a jump.
  const double w = std::clamp((d - 0.5) / 1.5, 0.0, 1.0);
  for (int k = 0; k < kQsaColorValues; ++k) deviceValues[k] = (1 - w) * deviceValues[k] + w * smooth[k];
  return status;
}

QsaStatus TCIECAMGamutMapping::MapColorFull(const QsaColorRec& in, QsaColorRec* out, double* distance,
                                            QsaMeasData* deviceSet, double* deviceValues, QsaColorRec* inputCopy) {
  // Turns standard exceptions, such as a failed allocation for the candidate vector, into a
  // status; outputs written before the throw keep their values.
  try {
    return MapColorSteps(in, out, distance, deviceSet, deviceValues, inputCopy);
  } catch (const std::exception&) {
    return kQsaStringMissing;  // 20004: the mapping was broken off
  }
}

// Converts to Jab, corrects, clips and looks up device values, in that order. The steps hand over
// their results in members, so one object can map only one colour at a time.
QsaStatus TCIECAMGamutMapping::MapColorSteps(const QsaColorRec& in, QsaColorRec* out, double* distance,
                                             QsaMeasData* deviceSet, double* deviceValues, QsaColorRec* inputCopy) {
  // Tested before the check for a working set, so the shortcut works without one. Here *out is in
  // Lab whatever the input space was.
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
  // The caller receives the corrected colour here, not the raw input; distance is measured from it
  // as well.
  if (inputCopy) *inputCopy = corrected;
  if (!params_.doesTheMapping) {
    if (out) *out = corrected;
    return status;
  }
  bool darkened = false;
  // The hue is that of the input before correction. atan2 gives -180 to 180 degrees, so -90
  // becomes 270.
  const double hue = TsmWrap360(std::atan2(jab.value[2], jab.value[1]) * 180 / 3.14159265358979323846);
  QsaColorRec Q = ClipToHull(hue, &darkened);
  double d = 0;
  IsNearAnchor(Q, &d);
  const QsaStatus deviceStatus = DeviceValuesOf(&Q, d, deviceSet, deviceValues);
  // The earlier failure wins: a device error is reported only if the conversion above succeeded.
  if (status == kQsaOk) status = deviceStatus;
  if (darkened && deviceValues) deviceValues[9] = -2.0;
  QsaColorRec final = Q;
  if (status == kQsaOk) status = Q.ConvertInto(in.space, &final);
  if (out) *out = final;
  // Both colours are in the input's space, so the distance is in its units.
  if (distance) *distance = Distance3(corrected.value, final.value);
  return status;
}

QsaStatus TCIECAMGamutMapping::MapColor(const QsaColorRec& in, QsaColorRec* out, QsaColorRec* inputCopy) {
  double distance = 0;
  return MapColorFull(in, out, &distance, nullptr, nullptr, inputCopy);
}
