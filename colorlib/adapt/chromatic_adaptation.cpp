/*
 * Builds a 3 x 3 matrix that carries XYZ colours from a source white to a destination white, and
 * applies it to colours or to the XYZ of spectra. ComputeMatrix builds it directly from given
 * whites. SetIlluminant only changes the source white and marks the matrix pending; GetMatrix and
 * AdaptSpectrum then rebuild it, while Apply uses what is there and reports the pending state.
 */
#include "colorlib/adapt/chromatic_adaptation.h"

#include <algorithm>

#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/spectral.h"
#include "colorlib/spaces/tristimulus.h"

namespace {

constexpr double kMaxWhiteComponent = 500;

const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
const double kType2[9] = {1.2694, -0.0988, -0.1706, -0.8364, 1.8007, 0.0357, 0.0297, 0.0357, 1.0018};
const double kBradford[9] = {0.8951, 0.2664, -0.1614, -0.7502, 1.7135, 0.0367, 0.0389, -0.0685, 1.0296};
const double kCMCCAT2000[9] = {0.7982, 0.3389, -0.1371, -0.5918, 1.5512, 0.0406, 0.0008, 0.0239, 0.9753};
const double kVonKries[9] = {0.3897, 0.6890, -0.0787, -0.2298, 1.1834, 0.0464, 0, 0, 1};
const double kCAT02[9] = {0.7328, 0.4296, -0.1624, -0.7036, 1.6975, 0.0061, 0.0030, 0.0136, 0.9834};

const double* ConeMatrix(int32_t type) {
  switch (type) {
    case kQsaAdaptType2: return kType2;
    case kQsaAdaptBradford: return kBradford;
    case kQsaAdaptCMCCAT2000: return kCMCCAT2000;
    case kQsaAdaptVonKries: return kVonKries;
    case kQsaAdaptXYZScaling: return kIdentity;
    default: return kCAT02;
  }
}

// Scales a white to Y = 100, then down to a largest component of 500.
bool NormaliseWhite(double* white) {
  // Y must not be 0, which ComputeMatrix checks first. A capped white ends with Y below 100: {10,
  // 1, 1} becomes {1000, 100, 100} and then {500, 50, 50}.
  QsaVectorScale(3, white, 100 / white[1], white);
  const double largest = std::max({white[0], white[1], white[2]});
  if (largest <= kMaxWhiteComponent) return true;
  QsaVectorScale(3, white, kMaxWhiteComponent / largest, white);
  return false;
}

}  // namespace

ChromaticAdaptation::ChromaticAdaptation() { Reset(); }

void ChromaticAdaptation::Reset() {
  pending_ = false;
  QsaMatrixCopy(3, kIdentity, matrix_);
  type_ = kQsaAdaptCAT02;
  QsaVectorCopy(3, QsaD50White, sourceWhite_);
  QsaVectorCopy(3, QsaD50White, destinationWhite_);
  QsaVectorCopy(kQsaSpectrumBands, QsaIlluminantD50Spectrum, illuminant_);
  observer_ = &QsaObserver2Deg;
}

void ChromaticAdaptation::SetIlluminant(const double* spectrum) {
  QsaVectorCopy(kQsaSpectrumBands, spectrum, illuminant_);
  double perfectReflector[kQsaSpectrumBands];
  QsaVectorFill(kQsaSpectrumBands, perfectReflector, 1.0);
  double xyz[3];
  // A reflectance of 1 in every band is measured for the sake of the white point; the xyz result
  // is discarded. The observer in force now is the one used.
  QsaSpectrumToXYZ(perfectReflector, illuminant_, observer_, xyz, sourceWhite_);
  pending_ = true;
}

void ChromaticAdaptation::SetObserver(const QsaObserverTable* observer) {
  // Neither the source white nor the pending flag changes here, so an observer meant to affect the
  // white has to be set before SetIlluminant.
  observer_ = observer ? observer : &QsaObserver2Deg;
}

QsaStatus ChromaticAdaptation::ComputeMatrix(int32_t adaptationType, double* sourceWhiteXYZ,
                                             double* destinationWhiteXYZ, double degree) {
  if (sourceWhiteXYZ[1] * destinationWhiteXYZ[1] == 0) return kQsaGamutTransformFailed;
  QsaStatus status = kQsaOk;
  // A capped white is remembered in status but does not stop the build.
  if (!NormaliseWhite(sourceWhiteXYZ)) status = kQsaGamutTransformFailed;
  if (!NormaliseWhite(destinationWhiteXYZ)) status = kQsaGamutTransformFailed;

  const double* cone = ConeMatrix(adaptationType);
  double s[3], d[3];
  QsaMatrixTimesVector(3, cone, sourceWhiteXYZ, s);
  QsaMatrixTimesVector(3, cone, destinationWhiteXYZ, d);
  // The gains below divide by these responses. Both whites have already been scaled in place at
  // this point, while the matrix, type and pending flag are untouched.
  if (s[0] * s[1] * s[2] == 0) return kQsaGamutTransformFailed;

  double inverse[9];
  if (QsaMatrix3Invert(cone, inverse) != kQsaOk) return kQsaGamutTransformFailed;
  double scaled[9] = {};
  for (int i = 0; i < 3; ++i) {
    // Degree 1 gives the full ratio d/s and degree 0 gives 1, which leaves colours unchanged. With
    // degree 0.5, s = 80 and d = 100, the gain is 0.5 + 0.5 * 1.25 = 1.125.
    const double gain = (1 - degree) + degree * d[i] / s[i];
    for (int j = 0; j < 3; ++j) scaled[i * 3 + j] = gain * cone[i * 3 + j];
  }
  // Read from right to left: into cone responses, times the gains, back to XYZ.
  QsaMatrixMultiply(3, inverse, scaled, matrix_);
  type_ = adaptationType;
  QsaVectorCopy(3, destinationWhiteXYZ, destinationWhite_);
  pending_ = false;
  return status;
}

QsaStatus ChromaticAdaptation::Apply(const double* in, double* out) const {
  QsaMatrixTimesVector(3, matrix_, in, out);
  return pending_ ? kQsaNullRecord : kQsaOk;
}

QsaStatus ChromaticAdaptation::UpdatePending() {
  if (!pending_) return kQsaOk;
  // The degree is not stored, so a rebuild is for full adaptation whatever the last matrix used.
  // The members are passed themselves and so are normalised in place.
  return ComputeMatrix(type_, sourceWhite_, destinationWhite_, 1.0);
}

QsaStatus ChromaticAdaptation::GetMatrix(double* out) {
  UpdatePending();
  QsaMatrixCopy(3, matrix_, out);
  return kQsaOk;
}

QsaStatus ChromaticAdaptation::AdaptSpectrum(const double* reflectance, double* xyz) {
  const QsaStatus update = UpdatePending();
  if (update != kQsaOk) return update;
  const QsaStatus status = QsaSpectrumToXYZ(reflectance, illuminant_, observer_, xyz, nullptr);
  if (status != kQsaOk) return status;
  // Works in place, so QsaMatrixTimesVector has to accept its input as its output.
  QsaMatrixTimesVector(3, matrix_, xyz, xyz);
  return pending_ ? kQsaNullRecord : kQsaOk;
}
