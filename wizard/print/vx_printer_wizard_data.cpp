/*
 * Holds the printer wizard's choices and the rules drawn from them. Preferences fill the choices,
 * a printer type selects a row of the technology table, and mode and chart number together
 * identify the measured chart. Free functions work on the same data: they lay out chart parts,
 * name measurements, decide whether readings still fit the chart, and take over a loaded
 * measurement.
 */
#include "wizard/print/vx_printer_wizard_data.h"

#include <algorithm>

#include "colorlib/measure/meas_data.h"
#include "framework/core/property_tree.h"
#include "framework/core/string_tables.h"
#include "wizard/print/vx_printer_charts.h"

namespace {

constexpr const char* kPrinterPrefs = "PrinterWizardPrefs";
constexpr int32_t kPartStrips = 17;
constexpr int32_t kMaxParts = 4;

// The row is the printer type, while the number inside is the separation, which differs: type 4
// has separation 0, and types 1 and 2 share 4. The RGB row has no button, and its -1 means no
// separation.
const VxPrinterTechnology kTechnologies[] = {
    {"SepLiquidInkJetButton", 3, "LiquidInk260"}, {"SepLiquidInkJetButton", 4, "LiquidInk400"},
    {"SepSolidInkJetButton", 4, "SolidInk"},      {"SeparationThermoButton", 5, "Thermo"},
    {"SeparationOffsetButton", 0, "Offset"},      {"SeparationGravureButton", 1, "Gravure"},
    {"SeparationNewspButton", 2, "Newspaper"},    {"SeparationLaserButton", 6, "Laser"},
    {nullptr, -1, "RGB"},
};

}  // namespace

TVxPrinterWizardData::TVxPrinterWizardData(TVxHandleCloser closer) : TVxDeviceData(closer) {
  deviceKind = kVxDevicePrinter;
  perceptualMode = 1;
  deviceClass = 0x70727472;  // 'prtr'
  profileSize = 2;
  predefinedSeparation = 3;
}

// Without the subtree the constructor's values stay; if single entries are missing, the defaults
// given here apply.
void TVxPrinterWizardData::LoadPreferences(const QsaPropertyTree* preferences) {
  const QsaPropertyTree* tree = preferences ? QsaGetSubTree(preferences, kPrinterPrefs) : nullptr;
  if (!tree) return;
  doMeasureChart = QsaGetBoolProperty(tree, "PrinterDoMeasureChart", 1);
  predefinedSeparation = QsaGetIntegerProperty(tree, "PrinterSeparationType", 3);
  printerType = QsaGetIntegerProperty(tree, "PrinterPrinterType", 3);
  isCmyk = QsaGetIntegerProperty(tree, "PrinterDeviceType", 1) == 1;
  chartSelection = QsaGetIntegerProperty(tree, "PrinterChartSelection", 1);
  printerName = QsaGetStringProperty(tree, "PrinterName", "");
  // Derived from the chart number and not saved, so it has to be set again after loading.
  smallChartChosen = chartSelection == 3;
}

void TVxPrinterWizardData::SavePreferences(QsaPropertyTree* preferences) const {
  QsaPropertyTree* tree = preferences ? QsaGetOrAddSubTree(preferences, kPrinterPrefs) : nullptr;
  if (!tree) return;
  QsaSetBoolProperty(tree, "PrinterDoMeasureChart", doMeasureChart != 0);
  QsaSetIntegerProperty(tree, "PrinterSeparationType", predefinedSeparation);
  QsaSetIntegerProperty(tree, "PrinterDeviceType", isCmyk ? 1 : 0);
  QsaSetIntegerProperty(tree, "PrinterPrinterType", printerType);
  QsaSetIntegerProperty(tree, "PrinterChartSelection", chartSelection);
  QsaSetStringProperty(tree, "PrinterName", printerName.c_str());
}

void TVxPrinterWizardData::ApplyPrinterType() {
  const VxPrinterTechnology* technology = VxPrinterTechnologyOf(printerType);
  if (!technology) return;
  // A negative separation leaves the earlier choice in place, though the description is still
  // replaced.
  if (technology->separation >= 0) predefinedSeparation = technology->separation;
  chartName = technology->description;
}

std::string TVxPrinterWizardData::MeasuredChart() const {
  return VxPrinterChartOf(isCmyk != 0, chartSelection).reference;
}

// Call this only after the file is written: it records the present state of the readings as the
// saved one.
void TVxPrinterWizardData::NoteMeasurementSaved() {
  measurementSaved = 1;
  savedReadings_ = ReadingsChanges();
}

bool TVxPrinterWizardData::HasRealPrinter() const {
  return !printerName.empty() && printerName != VxGenericPrinterName();
}

const char* VxGenericPrinterName() {
  const char* text = QsaGetString(kVxGenericPrinterString);
  return text ? text : "";
}

const VxPrinterTechnology* VxPrinterTechnologyOf(int32_t printerType) {
  if (printerType < 0 || printerType > kVxNoPrinterType) return nullptr;
  return &kTechnologies[printerType];
}

// Parts are 17 strips wide, at most four of them, and rows are rounded up. 918 patches at 51 per
// row give 3 parts of 306 patches, so (306 + 16) / 17 = 18 rows.
VxChartParts VxChartPartsOf(int32_t patchCount, int32_t patchesPerRow) {
  VxChartParts p;
  p.parts = std::clamp(patchesPerRow / kPartStrips, 1, kMaxParts);
  p.stripsPerPart = patchesPerRow <= 16 ? std::max(patchesPerRow, 1) : kPartStrips;
  const int32_t perPart = patchCount / p.parts;
  p.rows = (perPart + p.stripsPerPart - 1) / p.stripsPerPart;
  return p;
}

// Gives up to three corner patches as row and strip, so the caller's array needs room for three.
// With 18 rows and 17 strips they are (0,0), (0,16) and (17,16); a single row or strip drops the
// corner that would repeat.
int32_t VxTableReferencePatches(int32_t rows, int32_t partStrips, int16_t (*patches)[2]) {
  const int16_t lastRow = static_cast<int16_t>(std::max(rows - 1, 0));
  const int16_t lastStrip = static_cast<int16_t>(std::max(partStrips - 1, 0));
  int32_t n = 0;
  const auto add = [&](int16_t row, int16_t strip) { patches[n][0] = row, patches[n][1] = strip, ++n; };
  add(0, 0);
  if (partStrips > 1) add(0, lastStrip);
  if (rows > 1) add(lastRow, lastStrip);
  return n;
}

std::string VxMeasurementBaseName(const TVxPrinterWizardData& data) {
  if (!data.HasRealPrinter()) {
    const char* generic = QsaGetString(data.isCmyk ? 90562 : 90563);
    return generic ? generic : "";
  }
  std::string name = data.printerName;
  // Separators and colons would be read as part of a path. The name "\\server\laser" becomes
  // "server laser" once the leading spaces are cut.
  std::replace_if(name.begin(), name.end(), [](char c) { return c == '\\' || c == '/' || c == ':'; }, ' ');
  // A name of nothing but spaces gives npos, which min limits to the size, so substr returns an
  // empty text instead of throwing.
  return name.substr(std::min(name.find_first_not_of(' '), name.size()));
}

// Readings are kept only while the chart is to be measured and is the same one they were taken
// from.
bool VxKeepsReadings(const TVxPrinterWizardData& data) {
  return data.MeasuresChart() && !data.readings.chart.empty() && data.readings.chart == data.MeasuredChart();
}

bool VxLeavesReadings(const TVxPrinterWizardData& data) { return data.HoldsReadings() && !VxKeepsReadings(data); }

// Takes ownership of the loaded data and frees it on refusal. The old samples are dropped first,
// so they are gone even when the new file does not fit.
QsaStatus VxAcceptMeasurementFile(TVxPrinterWizardData* data, QsaMeasData* loaded) {
  data->DropSamples();
  if (!loaded || !data->referenceData || loaded->count != data->referenceData->count) {
    QsaMeasDataFree(loaded);
    return kQsaPatchCountsDiffer;
  }
  data->sampleData = loaded;
  data->patchCount = loaded->count;
  data->patchesPerRow = loaded->rowLength;
  // Rounds up for a partly filled last row: 100 patches at 17 per row give 116 / 17 = 6. A row
  // length of 0 gives 0 rows and avoids the division.
  data->rowCount = loaded->rowLength ? (loaded->count + loaded->rowLength - 1) / loaded->rowLength : 0;
  QsaStatus status = data->ResetPatchFlags();
  // A file counts as a complete measurement, so each patch is marked as measured, provided the
  // flags could be reset.
  for (int32_t i = 0; status == kQsaOk && i < loaded->count; ++i) data->SetPatchMeasured(i);
  return status;
}
