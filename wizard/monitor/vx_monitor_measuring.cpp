/*
 * Supplies the data side of measuring a monitor: the patch colours, the choice of the next state
 * and the storing of readings. VxLoadMonitorTestChart has to come first, since
 * VxPrepareMonitorSamples duplicates its chart into the Lab samples that receive the readings.
 * VxStoreChartReading writes a reading there and also derives the display's white and its black
 * luminance; readings loaded from a file take the same path.
 */
#include "wizard/monitor/vx_monitor_measuring.h"

#include "colorlib/measure/meas_data.h"
#include "colorlib/measure/meas_loaders.h"
#include "colorlib/measure/meas_settings.h"
#include "colorlib/spaces/color_convert.h"
#include "colorlib/spaces/color_space_codes.h"
#include "colorlib/spaces/pixel_encodings.h"
#include "wizard/monitor/vx_monitor_wizard_data.h"
#include "wizard/print/vx_printer_charts.h"

// Indices 0 to 2 give pure red, green and blue, later ones greys in steps of a tenth of 255: index
// 3 is black and index 8 is 127.5. For an index out of range rgb stays untouched.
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

// The match is exact, so 255, 255, 254 is an ordinary patch.
int32_t VxChartPatchKind(QsaRGB c) {
  if (c.red == 255 && c.green == 255 && c.blue == 255) return kVxWhitePatch;
  if (c.red == 0 && c.green == 0 && c.blue == 0) return kVxBlackPatch;
  return kVxOtherPatch;
}

bool VxMeasuresCalibrationPatches(const TVxMonitorWizardData& data) {
  return data.canSetVideoLut && !data.useNativeGamma;
}

// Precalibration goes before the rest; without it the linear table is loaded only when calibration
// patches are measured.
int32_t VxFirstMeasuringState(const TVxMonitorWizardData& data) {
  if (data.UsesPrecalibration()) return kVxMeasureStartPrecalibration;
  return VxMeasuresCalibrationPatches(data) ? kVxMeasureLoadLinearLut : kVxMeasureShowChartPatch;
}

int32_t VxStateAfterPrecalibration(const TVxMonitorWizardData& data) {
  return data.canSetVideoLut ? kVxMeasureLoadLinearLut : kVxMeasureShowChartPatch;
}

// The old chart is freed first, so after a failed load referenceData is null and
// VxLoadMonitorMeasurementFile refuses to run.
QsaStatus VxLoadMonitorTestChart(TVxMonitorWizardData* data, const std::string& programFolder) {
  QsaMeasDataFree(data->referenceData);
  data->referenceData = nullptr;
  QsaMeasData* chart = nullptr;
  const QsaStatus status =
      QsaMeasDataLoad(VxProgramFile(programFolder, kVxMonitorTestChart).c_str(), kQsaSigRGB, false, false, &chart);
  if (status != kQsaOk) {
    QsaMeasDataFree(chart);
    return status;
  }
  data->referenceData = chart;
  return kQsaOk;
}

QsaStatus VxPrepareMonitorSamples(TVxMonitorWizardData* data, const char* instrument, int16_t* count) {
  // The copy is finished before the old samples are freed, so a failure leaves them in place.
  QsaMeasData* samples = QsaMeasDataDuplicate(data->referenceData);
  if (!samples || QsaMeasDataSetColorSpace(samples, kQsaSigLab) != kQsaOk) {
    QsaMeasDataFree(samples);
    return kQsaOutOfMemory;
  }
  if (instrument) QsaMeasDataSetKeyword(samples, "INSTRUMENTATION", instrument);
  QsaMeasDataFree(data->sampleData);
  data->sampleData = samples;
  *count = QsaMeasDataGetCount(samples);
  return kQsaOk;
}

QsaRGB VxChartPatchColour(const QsaMeasData* chart, int32_t index) {
  const int32_t last = QsaMeasDataGetCount(chart) - 1;
  double values[10] = {};
  // The index is clamped to the chart: -1 gives the first patch, one past the end the last.
  QsaMeasDataGetPatch(chart, index < 0 ? 0 : index > last ? last : index, values);
  uint16_t words[3] = {};
  QsaColorToWords(kQsaSigRGB, values, words);
  return QsaRGB{uint8_t(words[0] >> 8), uint8_t(words[1] >> 8), uint8_t(words[2] >> 8)};
}

namespace {

// The file's colours as 'Lab ': read so, else from its spectra.
QsaStatus LoadAsLab(const char* path, QsaMeasData** lab) {
  const QsaStatus status = QsaMeasDataLoad(path, kQsaSigLab, false, false, lab);
  if (status == kQsaOk) return status;
  QsaMeasData* spectra = nullptr;
  // When the spectra cannot be read either, the caller gets the status of the first attempt.
  if (QsaMeasDataLoad(path, kQsaSigSpectrum, false, false, &spectra) != kQsaOk) return status;
  *lab = QsaMeasDataFromSpectra(spectra, nullptr, nullptr, kQsaSigLab);
  QsaMeasDataFree(spectra);
  return *lab ? QsaStatus(kQsaOk) : status;
}

}  // namespace

QsaStatus VxLoadMonitorMeasurementFile(TVxMonitorWizardData* data, const char* path) {
  if (!data || !path || !data->referenceData || !data->sampleData) return kQsaBadArgument;
  QsaMeasData* lab = nullptr;
  QsaStatus status = LoadAsLab(path, &lab);
  if (status != kQsaOk) return status;
  const int32_t count = QsaMeasDataGetCount(data->referenceData);
  // All three sets have to be equally long, as one index addresses the same patch in each.
  if (QsaMeasDataGetCount(lab) != count || QsaMeasDataGetCount(data->sampleData) != count) status = kQsaBadSize;
  // The first failure ends the loop, and readings stored before it stay.
  for (int32_t i = 0; status == kQsaOk && i < count; ++i) {
    double values[10] = {};
    QsaMeasDataGetPatch(lab, i, values);
    status = VxStoreChartReading(data, i, values, VxChartPatchKind(VxChartPatchColour(data->referenceData, i)));
  }
  QsaMeasDataFree(lab);
  return status;
}

namespace {

// The mean XYZ of the chart's white readings up to the index: the chart is
// read in order, and it repeats its white so that one reading's scatter
// does not become the display's white.
void MeanWhiteReading(const TVxMonitorWizardData& data, int32_t index, double xyz[3]) {
  int whites = 0;
  double sum[3] = {};
  for (int32_t i = 0; i <= index; ++i) {
    // The reading at the index counts whatever the chart says of it, so whites is at least 1 for
    // an index from 0 up and the division below does not meet 0.
    if (VxChartPatchKind(VxChartPatchColour(data.referenceData, i)) != kVxWhitePatch && i != index) continue;
    double values[10] = {};
    QsaMeasDataGetPatch(data.sampleData, i, values);
    QsaColorRec reading{};
    // Averaged as XYZ, because Lab is not linear in light.
    QsaColorConvert(kQsaSigLab, values, kQsaSigXYZ, &reading);
    for (int c = 0; c < 3; ++c) sum[c] += reading.value[c];
    ++whites;
  }
  for (int c = 0; c < 3; ++c) xyz[c] = sum[c] / whites;
}

}  // namespace

QsaStatus VxStoreChartReading(TVxMonitorWizardData* data, int32_t index, const double lab[3], int32_t kind) {
  double values[10] = {lab[0], lab[1], lab[2]};
  // Stored first, since MeanWhiteReading reads the new value back from sampleData.
  const QsaStatus status = QsaMeasDataSetPatch(data->sampleData, index, values);
  if (status != kQsaOk || kind == kVxOtherPatch) return status;
  if (kind == kVxWhitePatch) {
    data->whiteMeasured = 1;
    MeanWhiteReading(*data, index, data->measuredWhiteXYZ);
  } else {
    QsaColorRec xyz{};
    QsaColorConvert(kQsaSigLab, values, kQsaSigXYZ, &xyz);
    data->minLuminanceMeasured = 1;
    // Luminance is Y, the second XYZ value; a later black reading replaces it instead of being
    // averaged.
    data->minLuminance = xyz.value[1];
  }
  return kQsaOk;
}
