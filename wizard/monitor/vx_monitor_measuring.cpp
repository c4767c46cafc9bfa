#include "wizard/monitor/vx_monitor_measuring.h"

#include "colorlib/spaces/color_space_codes.h"
#include "colorlib/spaces/pixel_encodings.h"
#include "wizard/monitor/vx_monitor_wizard_data.h"

QsaStatus VxCalibrationPatch(int32_t index, double rgb[3]) {
  if (index < 0 || index >= kVxCalibrationPatchCount) return kQsaCancelled;
  static const double kPrimaries[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  for (int c = 0; c < 3; ++c) rgb[c] = index < 3 ? kPrimaries[index][c] : 25.5 * (index - 3);
  return kQsaOk;
}

QsaRGB VxPatchColour(const double rgb[3]) {
  uint8_t bytes[3] = {};
  QsaColorToBytes(kQsaSigRGB, rgb, bytes);
  return QsaRGB{bytes[0], bytes[1], bytes[2]};
}

int32_t VxChartPatchKind(QsaRGB c) {
  if (c.red == 255 && c.green == 255 && c.blue == 255) return kVxWhitePatch;
  if (c.red == 0 && c.green == 0 && c.blue == 0) return kVxBlackPatch;
  return kVxOtherPatch;
}

bool VxMeasuresCalibrationPatches(const TVxMonitorWizardData& data) {
  return data.canSetVideoLut && !data.useNativeGamma;
}

int32_t VxFirstMeasuringState(const TVxMonitorWizardData& data) {
  if (data.UsesPrecalibration()) return kVxMeasureStartPrecalibration;
  return VxMeasuresCalibrationPatches(data) ? kVxMeasureLoadLinearLut : kVxMeasureShowChartPatch;
}

int32_t VxStateAfterPrecalibration(const TVxMonitorWizardData& data) {
  return data.canSetVideoLut ? kVxMeasureLoadLinearLut : kVxMeasureShowChartPatch;
}
