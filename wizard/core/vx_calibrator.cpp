/*
 * Holds the settings that a calibrator's Run works from, and computes a ramp in one pass from 14
 * measured colours. The one-pass path brings the measurements to a common scale, fits a display
 * model to them and derives the ramp from that model. The optional results are worked out last,
 * from the same model, once the ramp has succeeded.
 */
#include "wizard/core/vx_calibrator.h"

#include <cstring>

#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/display_primaries.h"
#include "wizard/core/vx_display_model.h"

QsaStatus Calibrator::SetTargets(const double whiteXYZ[3], double gamma) {
  // Without a white, targetWhite_ keeps its former value and the flag tells the calibrator not to
  // aim for it.
  ownWhite_ = !whiteXYZ;
  if (whiteXYZ) QsaVectorCopy(3, whiteXYZ, targetWhite_);
  targetGamma_ = gamma;
  return kQsaOk;
}

QsaStatus Calibrator::SetUserInterface(CalibratorUI* ui) {
  // Only the pointer is kept and it is not deleted here, so the object must outlive the run.
  ui_ = ui;
  return kQsaOk;
}

QsaStatus Calibrator::SetMeasurementData(const CalibrationColor (&measurements)[kCalibrationRecords]) {
  std::memcpy(measurements_, measurements, sizeof measurements_);
  return kQsaOk;
}

QsaStatus Calibrator::SetOption(int32_t screenIndex) {
  screenIndex_ = screenIndex;
  return kQsaOk;
}

namespace {

// The measured colours and the target white on the scale of a measured
// white of Y = 100, the black taken off first when asked.
struct NormalisedMeasurements {
  // The rows keep the order of the input records: 0 to 2 the primaries, 3 to 13 the greys from
  // black to white.
  double colors[kCalibrationRecords][3];
  double targetWhite[3];
  double scale;  // 100 / Y of the white after the black is taken off
};

NormalisedMeasurements Normalise(const CalibrationColor* measurements, const double targetWhite[3],
                                 bool subtractBlack) {
  NormalisedMeasurements n{};
  const double* black = measurements[kCalibrationBlackRecord].value;
  for (int c = 0; c < 3; ++c) n.targetWhite[c] = targetWhite[c] - (subtractBlack ? black[c] : 0.0);
  for (int r = 0; r < kCalibrationRecords; ++r)
    for (int c = 0; c < 3; ++c) n.colors[r][c] = measurements[r].value[c] - (subtractBlack ? black[c] : 0.0);
  // With a black of Y = 0.5 and a white of Y = 80.5, the white becomes 80 and the scale 1.25, so a
  // grey read as 20.5 ends at 25.
  n.scale = 100.0 / n.colors[kCalibrationWhiteRecord][1];
  for (auto& color : n.colors) QsaVectorScale(3, color, n.scale, color);
  QsaVectorScale(3, n.targetWhite, n.scale, n.targetWhite);
  return n;
}

}  // namespace

QsaStatus QsaComputeCalibrationLut(QsaVideoLut* lut, const CalibrationColor* measurements,
                                   const double targetWhite[3], double targetGamma, double luminanceFraction,
                                   double* outWhite, double* outGamma, int32_t subtractBlack) {
  if (!measurements || !lut || !targetWhite) return kQsaBadArgument;
  // Written as a negated comparison, the test also refuses a reading that is not a number.
  if (!(measurements[kCalibrationWhiteRecord].value[1] >= 1.0)) return kQsaMissingData;
  NormalisedMeasurements n = Normalise(measurements, targetWhite, subtractBlack != 0);
  if (!(n.colors[kCalibrationWhiteRecord][1] > 0.0)) return kQsaMissingData;  // the black took it all

  QsaScalePrimariesToWhite(n.colors[kCalibrationWhiteRecord], n.colors[0], n.colors[1], n.colors[2]);
  DisplayModel model{};
  if (QsaStatus status = SetPrimaries(&model, n.colors[0], n.colors[1], n.colors[2])) return status;
  // The fit gets the 11 grey records, from the black at 3 to the white at 13.
  FitToneCurves(&model, kCalibrationRecords - kCalibrationBlackRecord, n.colors + kCalibrationBlackRecord);

  // A fraction of 0 is raised to 0.1 and one of 1.5 is lowered to 1.
  const double fraction = QsaClamp(luminanceFraction, 0.1, 1.0);
  if (QsaStatus status = QsaVideoLutFromXYZ(lut, &model, n.colors[kCalibrationBlackRecord], n.targetWhite,
                                            targetGamma, fraction))
    return status;
  if (outWhite) {
    double device[3], xyz[3];
    // The target goes to device values and back through the model, so the result is the white the
    // model reproduces, not simply the one asked for.
    DeviceFromXYZScaled(model, n.targetWhite, fraction, device);
    XYZFromDevice(model, device, xyz);
    for (int c = 0; c < 3; ++c) outWhite[c] = xyz[c] / n.scale + measurements[kCalibrationBlackRecord].value[c];
  }
  if (outGamma) {
    double gammas[3];
    // These gammas come from the model fitted to the measurements, so they describe the display
    // and not the target.
    GetGammas(model, &gammas[0], &gammas[1], &gammas[2]);
    *outGamma = (gammas[0] + gammas[1] + gammas[2]) / 3.0;
  }
  return kQsaOk;
}
