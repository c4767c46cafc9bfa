/*
 * Extends the scanner wizard's data with the camera wizard's named values and the work done on
 * them. The constructor registers the values, among them the flags that TVxDCWizard ties its steps
 * to. The reference chart is loaded and recognised first, RunChartChecks then compares it with the
 * sample and records the outcome in flags, and the options are finally passed to the engine.
 */
#include "wizard/print/vx_dc_wizard_data.h"

#include <cmath>
#include <string>

#include "colorlib/measure/meas_data.h"
#include "colorlib/measure/meas_loaders.h"
#include "colorlib/measure/meas_settings.h"
#include "colorlib/spaces/spectral_tables.h"
#include "framework/core/string_tables.h"
#include "imaging/formats/pixmap.h"
#include "wizard/core/vx_current_device.h"
#include "wizard/core/vx_tarvik_device.h"

namespace {

// The options the wizard starts from: the defaults with every adjustment
// taken from a record of no adjustments and chromatic adaptation on.
DCOptions StartOptions() {
  // Both records begin with the defaults, contrast 50 and push 30 among them, so the second has to
  // be zeroed explicitly. CopyFrom then carries over the adjustments but not the name, which stays
  // "Init".
  DCOptions options, none;
  none.SetContrast(0, 0);
  none.SetEnhanceDark(0, 0, 0);
  none.SetPush(0);
  none.DCChromaAdaptation = 1;
  options.CopyFrom(&none);
  return options;
}

}  // namespace

TVxDCWizardData::TVxDCWizardData(int32_t advancedMode, int32_t ambientLight, TVxHandleCloser closer)
    : TVxScannerWizardData(closer) {
  deviceKind = kVxDeviceCamera;
  profileSize = kVxCameraProfileSize;
  // Names are the link to the rest of the wizard: the step table looks the flags up by these exact
  // strings.
  Add<int32_t>("AdvancedMode", advancedMode);
  Add<int32_t>("MeasureIllumination", 0);
  Add<int32_t>("RecalculateProfile", 1);
  Add<int32_t>("CheckErrorsExist", 0);
  Add<int32_t>("CheckEquipment", 0);
  Add<QsaPixmap*>("TestImage", nullptr);
  // The handler gets the address of the inherited engineHandle and the same closer as the base
  // class.
  Add<TVxWizardDataProfilerHandler>("ProfilerHandler", TVxWizardDataProfilerHandler(&engineHandle, closer));
  Add<int16_t>("CheckErrorLevel", 0);
  Add<DCCheckReport>("CheckReport", DCCheckReport{});
  Add<DCOptions>("DCOptions", StartOptions());
  Add<int32_t>("ShowOptionPages", 1);
  for (const char* name : {"AdjExposure", "AdjContrast", "AdjSaturationSaturated", "AdjSaturationPastel", "AdjShadows"})
    Add<int16_t>(name, 0);
  Add<int32_t>("AdjHighlights", 0);
  Add<int32_t>("DeviceSupportsAmbientLight", ambientLight ? 1 : 0);
}

TVxDCWizardData::~TVxDCWizardData() {
  // The test image belongs to this data. Clearing the pointer keeps a freed image from being seen
  // during the rest of the destruction.
  QsaDisposePixmap(TestImage());
  TestImage() = nullptr;
}

QsaStatus TVxDCWizardData::RunChartChecks(QsaPropertyTree* preferences) {
  const QsaStatus status = CheckChartData(referenceData, sampleData, &Report(), &Options(), preferences);
  // The status is narrowed to 16 bits, which holds codes up to 32767; 20704, for example, fits.
  Short("CheckErrorLevel") = int16_t(status);
  // Anything but kQsaOk sets the flag, and in advanced mode that makes the comparison step
  // available.
  Int("CheckErrorsExist") = status != kQsaOk;
  return status;
}

// SetEngineOptions wants the address of a handle, so that of the parameter is passed; a null
// handle is turned away there.
void TVxDCWizardData::ApplyCameraOptions(TsmHandle* handle) const { Options().SetEngineOptions(&handle); }

namespace {

std::string Caption(int32_t text) { return QsaGetString(text); }
std::string Value(int value, const char* unit) { return std::to_string(value) + unit; }

}  // namespace

// Caption and value pairs in display order. A contrast of 25 reads "25 %", exposure and shadows
// have no unit, and the highlights show one of two texts because they are just a switch.
std::vector<std::pair<std::string, std::string>> TVxDCWizardData::Adjustments() const {
  return {{Caption(49203), Value(Short("AdjExposure"), "")},
          {Caption(49249), Value(Short("AdjContrast"), " %")},
          {Caption(49254), Value(Short("AdjSaturationSaturated"), " %")},
          {Caption(49255), Value(Short("AdjSaturationPastel"), " %")},
          {Caption(91127), Value(Short("AdjShadows"), "")},
          {Caption(49253), Caption(Int("AdjHighlights") ? 91125 : 91126)}};
}

void TVxDCWizardData::OfferPicturePagesAgain() {
  ProfilerHandler().Release(0);
  ProfilerHandler().Swap(0);
  Int("ShowOptionPages") = 0;
}

// No device and any answer other than kQsaOk both give 0.
int32_t VxDeviceSupportsAmbientLight() {
  TTarvikDevice* device = VxGetCurrentDevice(true);
  return device && device->IsMeasurementModeSupported(kModeSingleAmbientLight) == kQsaOk ? 1 : 0;
}

namespace {

constexpr int kCameraChartPatches = 140;
// Group 0 is patches 0 to 9 and group 1 is 130 to 139, the first and last ten of 140.
constexpr int kSecondGroup = 130;

// Patch p (0..9) of group g (0 first, 1 last) of the border: white, black
// or grey by its place, each neutral by the magnitudes of a* and b*.
bool BorderPatchFits(const double* lab, int g, int p) {
  if (std::fabs(lab[1]) >= 3 || std::fabs(lab[2]) >= 3) return false;
  // Places 0, 3, 6 and 9 are white in both groups; black and grey swap between them. Place 4 has
  // remainder 1, so it must have L* below 15 in the first group but between 40 and 60 in the last.
  const int r = p % 3;
  if (r == 0) return lab[0] > 90;
  if ((g == 0 && r == 1) || (g == 1 && r == 2)) return lab[0] < 15;
  return lab[0] > 40 && lab[0] < 60;
}

bool IsCameraChart(const QsaMeasData* spectral) {
  QsaMeasDataPtr lab(QsaMeasDataFromSpectra(spectral, QsaIlluminantD50Spectrum, nullptr, kQsaSigLab));
  // The count is tested before any patch is read, since the loop goes up to index 139. The smart
  // pointer frees the converted set on each return.
  if (!lab || QsaMeasDataGetCount(lab.get()) != kCameraChartPatches) return false;
  for (int g = 0; g < 2; ++g) {
    for (int p = 0; p < 10; ++p) {
      double values[10] = {};
      QsaMeasDataGetPatch(lab.get(), kSecondGroup * g + p, values);
      if (!BorderPatchFits(values, g, p)) return false;
    }
  }
  return true;
}

}  // namespace

// Returns 0 on success, otherwise a message number: 91024 when the file cannot be converted to
// spectra, 91023 for other load failures, 91025 when it is not the camera chart.
int32_t VxLoadCameraReference(TVxDCWizardData* data, const char* path) {
  QsaMeasDataFree(data->referenceData);
  // The old reference is gone even if loading fails, so a failure leaves no reference and no
  // dangling pointer.
  data->referenceData = nullptr;
  QsaMeasData* loaded = nullptr;
  const QsaStatus status = QsaMeasDataLoad(path, kQsaSigSpectrum, true, false, &loaded);
  if (status != kQsaOk || !loaded) {
    QsaMeasDataFree(loaded);
    return status == kQsaNoConversion ? 91024 : 91023;
  }
  if (!IsCameraChart(loaded)) {
    QsaMeasDataFree(loaded);
    return 91025;
  }
  // Ownership passes to the data here; the earlier exits free the loaded set themselves.
  data->referenceData = loaded;
  return 0;
}
