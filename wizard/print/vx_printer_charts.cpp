#include "wizard/print/vx_printer_charts.h"

#include <algorithm>

#include "colorlib/measure/meas_data.h"
#include "colorlib/measure/meas_loaders.h"

namespace {

const VxPrinterChart kRgbCharts[] = {
    {1, "Reference Files\\Printer\\Vx RGB 1.5.txt", {"Testcharts\\Printer\\Vx RGB 1.5.tif", nullptr}, nullptr},
    {2,
     "Reference Files\\Printer\\Lattice RGB Vx Ref.txt",
     {"Testcharts\\Printer\\Lattice RGB Vx 1_2.tif", "Testcharts\\Printer\\Lattice RGB Vx 2_2.tif"},
     nullptr},
    {3, "Reference Files\\Printer\\Vx Easy RGB 1.2.txt", {"Testcharts\\Printer\\Vx Easy RGB 1.2.tif", nullptr},
     nullptr},
};
const VxPrinterChart kCmykCharts[] = {
    {1, "Reference Files\\Printer\\Vx CMYK 1.1.txt", {"Testcharts\\Printer\\Vx CMYK 1.1.tif", nullptr},
     "Testcharts\\Printer\\Vx CMYK 1.1.ps"},
    {2, "Reference Files\\Printer\\ECI2002 CMYK Vx Ref.txt", {nullptr, nullptr},
     "Testcharts\\Printer\\ECI2002 CMYK.ps"},
    {3, "Reference Files\\Printer\\Vx Easy CMYK 1.2.txt", {nullptr, nullptr},
     "Testcharts\\Printer\\Vx Easy CMYK 1.2.ps"},
};

}  // namespace

const VxPrinterChart& VxPrinterChartOf(bool cmyk, int32_t number) {
  const VxPrinterChart* charts = cmyk ? kCmykCharts : kRgbCharts;
  return charts[number >= 1 && number <= 3 ? number - 1 : 0];
}

std::string VxProgramFile(const std::string& programFolder, const char* relative) {
  std::string path = programFolder + "/" + relative;
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::vector<const char*> VxChartFilesToPrint(bool cmyk, int32_t number, bool postScriptPrinter) {
  const VxPrinterChart& chart = VxPrinterChartOf(cmyk, number);
  if (cmyk) return {postScriptPrinter ? chart.postScript : kCmykCharts[0].images[0]};
  std::vector<const char*> files{chart.images[0]};
  if (chart.images[1]) files.push_back(chart.images[1]);
  return files;
}

QsaStatus VxLoadChartReference(TVxPrinterWizardData* data, const std::string& programFolder) {
  const VxPrinterChart& chart = VxPrinterChartOf(data->isCmyk != 0, data->chartSelection);
  data->smallChartChosen = chart.number == 3;
  QsaMeasDataFree(data->referenceData);
  QsaMeasDataFree(data->sampleData);
  data->referenceData = data->sampleData = nullptr;
  const icColorSpaceSignature space = data->isCmyk ? QsaFourCC("CMYK") : QsaFourCC("RGB ");
  const std::string path = VxProgramFile(programFolder, chart.reference);
  QsaMeasData* reference = nullptr;
  const QsaStatus status = QsaMeasDataLoad(path.c_str(), space, false, false, &reference);
  if (status != kQsaOk) {
    QsaMeasDataFree(reference);
    return status;
  }
  data->referenceData = reference;
  return kQsaOk;
}

QsaStatus VxLoadSpectralElseLab(const char* path, QsaMeasData** out) {
  QsaStatus status = kQsaOk;
  for (icColorSpaceSignature space : {kQsaSigSpectrum, kQsaSigLab}) {
    *out = nullptr;
    status = QsaMeasDataLoad(path, space, true, false, out);
    if (status == kQsaOk) return kQsaOk;
    QsaMeasDataFree(*out);
  }
  *out = nullptr;
  return status;
}

QsaStatus VxLoadMeasurementFile(TVxPrinterWizardData* data, const char* path) {
  QsaMeasData* samples = nullptr;
  const QsaStatus status = VxLoadSpectralElseLab(path, &samples);
  if (status != kQsaOk) {
    QsaMeasDataFree(data->sampleData);
    data->sampleData = nullptr;
    return status;
  }
  return VxAcceptMeasurementFile(data, samples);
}
