/*
 * Maps a colour mode and a chart number to fixed files below the program folder, loads their
 * values into the wizard's data, cuts a chart into its measuring parts and builds the printer
 * list. The reference is loaded before stored readings are judged, since those stay only while
 * they fit the new reference. A measurement file is tried as spectra and then as Lab, and the
 * fault kept from those attempts becomes the refusal text. Printer entries carry the colour mode
 * as a suffix, which the reverse function strips again, so both must agree on its form.
 */
#include "wizard/print/vx_printer_charts.h"

#include <algorithm>

#include "colorlib/measure/meas_data.h"
#include "colorlib/measure/meas_loaders.h"
#include "framework/core/string_tables.h"
#include "framework/core/system_services.h"
#include "wizard/core/vx_file_messages.h"
#include "wizard/print/vx_measuring_walk.h"

namespace {

// Chart n stands at index n - 1, because VxPrinterChartOf picks by position and not by the number
// field. The paths keep their backslashes here and get forward slashes in VxProgramFile.
const VxPrinterChart kRgbCharts[] = {
    {1, "Reference Files\\Printer\\Vx RGB 1.5.txt", {"Testcharts\\Printer\\Vx RGB 1.5.tif", nullptr}, nullptr},
    {2,
     "Reference Files\\Printer\\Lattice RGB Vx Ref.txt",
     {"Testcharts\\Printer\\Lattice RGB Vx 1_2.tif", "Testcharts\\Printer\\Lattice RGB Vx 2_2.tif"},
     nullptr},
    {3, "Reference Files\\Printer\\Vx Easy RGB 1.2.txt", {"Testcharts\\Printer\\Vx Easy RGB 1.2.tif", nullptr},
     nullptr},
};
// The first chart's image also serves the other two on a printer without PostScript, so it must
// not become null. Charts 2 and 3 have no image of their own.
const VxPrinterChart kCmykCharts[] = {
    {1, "Reference Files\\Printer\\Vx CMYK 1.1.txt", {"Testcharts\\Printer\\Vx CMYK 1.1.tif", nullptr},
     "Testcharts\\Printer\\Vx CMYK 1.1.ps"},
    {2, "Reference Files\\Printer\\ECI2002 CMYK Vx Ref.txt", {nullptr, nullptr},
     "Testcharts\\Printer\\ECI2002 CMYK.ps"},
    {3, "Reference Files\\Printer\\Vx Easy CMYK 1.2.txt", {nullptr, nullptr},
     "Testcharts\\Printer\\Vx Easy CMYK 1.2.ps"},
};

// Two blanks lead the suffix, as in the RGB one. VxPrinterOfEntry cuts at the last blank and drops
// the character before it, so a blank inside the suffix, or only one in front, would spoil the
// name it returns.
constexpr const char* kCmykSuffix = "  (CMYK)";
constexpr const char* kRgbSuffix = "  (RGB)";
constexpr size_t kEntryCharacters = 99;  // the entry is read into 100 bytes

std::string Entry(const std::string& name, bool cmyk) { return name + (cmyk ? kCmykSuffix : kRgbSuffix); }

// False when either set is missing, so VxLoadChartReference treats absent samples like samples of
// another layout.
bool SameLayout(const QsaMeasData* a, const QsaMeasData* b) {
  return a && b && a->count == b->count && a->rowLength == b->rowLength;
}

}  // namespace

// A number outside 1 to 3 falls to index 0, so callers need no null check.
const VxPrinterChart& VxPrinterChartOf(bool cmyk, int32_t number) {
  const VxPrinterChart* charts = cmyk ? kCmykCharts : kRgbCharts;
  return charts[number >= 1 && number <= 3 ? number - 1 : 0];
}

std::string VxProgramFolder() {
  // Zero-filled, so the result is an empty string if the call writes nothing.
  char folder[1024] = {};
  QsaGetProgramFolder(folder);
  return folder;
}

std::string VxProgramFile(const std::string& programFolder, const char* relative) {
  std::string path = programFolder + "/" + relative;
  // Works on the whole path, the folder included: "C:\App" with "Testcharts\Printer\a.tif" becomes
  // "C:/App/Testcharts/Printer/a.tif", which the Windows file functions accept as well.
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::vector<const char*> VxChartFilesToPrint(bool cmyk, int32_t number, bool postScriptPrinter) {
  const VxPrinterChart& chart = VxPrinterChartOf(cmyk, number);
  // Without PostScript the number no longer counts: CMYK chart 3 then goes out as the image of
  // chart 1.
  if (cmyk) return {postScriptPrinter ? chart.postScript : kCmykCharts[0].images[0]};
  std::vector<const char*> files{chart.images[0]};
  // RGB chart 2 has a second sheet; it follows the first, so the list holds one or two files.
  if (chart.images[1]) files.push_back(chart.images[1]);
  return files;
}

QsaStatus VxLoadChartReference(TVxPrinterWizardData* data, const std::string& programFolder) {
  const VxPrinterChart& chart = VxPrinterChartOf(data->isCmyk != 0, data->chartSelection);
  data->smallChartChosen = chart.number == 3;
  // The pointer is cleared right after the free, so a failed load below leaves null and not a
  // freed set.
  QsaMeasDataFree(data->referenceData);
  data->referenceData = nullptr;
  const icColorSpaceSignature space = data->isCmyk ? QsaFourCC("CMYK") : QsaFourCC("RGB ");
  const std::string path = VxProgramFile(programFolder, chart.reference);
  QsaMeasData* reference = nullptr;
  const QsaStatus status = QsaMeasDataLoad(path.c_str(), space, false, false, &reference);
  if (status != kQsaOk) {
    // Frees whatever the loader left behind. The samples go too, as there is no reference left to
    // judge them by.
    QsaMeasDataFree(reference);
    data->DropSamples();
    return status;
  }
  // Stored before the check below, because VxKeepsReadings is given the data with its new
  // reference in place.
  data->referenceData = reference;
  // Readings of a file that changed since are no readings of its chart.
  if (!VxKeepsReadings(*data) || !SameLayout(data->sampleData, reference)) data->DropSamples();
  return kQsaOk;
}

QsaStatus VxLoadSpectralElseLab(const char* path, QsaMeasData** out, QsaMeasTextFault* fault) {
  // Also the mark that no attempt has given a better reason yet. Example: spectra of other bands
  // give kQsaNoConversion with a fault. If the Lab attempt gives kQsaNoConversion too, the
  // spectral fault stays; if it finds cut off Lab values, that status and fault replace it. A
  // spectral attempt that failed with another status is kept unless Lab loads.
  QsaStatus telling = kQsaNoConversion;
  QsaMeasTextFault told;
  for (icColorSpaceSignature space : {kQsaSigSpectrum, kQsaSigLab}) {
    *out = nullptr;
    const QsaStatus status = QsaMeasDataLoad(path, space, true, false, out);
    if (status == kQsaOk) return kQsaOk;
    // *out is set to null at the top of the next pass or after the loop, so the freed set does not
    // reach the caller.
    QsaMeasDataFree(*out);
    // The first attempt that found values of its space tells why; spectra
    // of other bands are told unless the Lab values found say more.
    if (telling != kQsaNoConversion || (status == kQsaNoConversion && told.kind != QsaMeasTextFaultKind::kNone))
      continue;
    telling = status;
    // Copied at once, since the next load can replace the reader's last fault.
    told = QsaMeasLastTextFault();
  }
  *out = nullptr;
  if (fault) *fault = told;
  return telling;
}

namespace {

// The bands of a file's spectra (a kSpectralRange fault) as a message
// names them: "400 to 700 nm in 10 nm steps (31 values)".
constexpr int32_t kTextEvenBands = 93802;    // "%1" to "%2" nm, "%3" nm apart, "%4" bands
constexpr int32_t kTextUnevenBands = 93803;  // "%1" to "%2" nm, "%3" bands
std::string BandsText(const QsaMeasTextFault& fault) {
  // Without a positive step the bands are not evenly spaced, and the other text leaves the step
  // out.
  if (fault.stepNm > 0)
    return QsaFillInString(QsaGetString(kTextEvenBands), {std::to_string(fault.firstNm), std::to_string(fault.lastNm),
                                                           std::to_string(fault.stepNm), std::to_string(fault.bands)});
  return QsaFillInString(QsaGetString(kTextUnevenBands),
                         {std::to_string(fault.firstNm), std::to_string(fault.lastNm), std::to_string(fault.bands)});
}

// What the reader found wrong, by the file's name, patch and field; empty
// when it named nothing.
std::string FaultMessage(const char* path, const VxDataFileTexts& texts, const QsaMeasTextFault& fault) {
  using Kind = QsaMeasTextFaultKind;
  switch (fault.kind) {
    case Kind::kEmpty: return VxFileMessage(texts.empty, path);
    case Kind::kZeroByte: return VxFileMessage(texts.zeroByte, path);
    case Kind::kNotANumber: return VxFileMessage(texts.notANumber, path, {fault.patch, fault.field, fault.word});
    case Kind::kImpossibleValue: return VxFileMessage(texts.impossible, path, {fault.patch, fault.field, fault.word});
    case Kind::kSetCount:
      return VxFileMessage(texts.setCount, path, {std::to_string(fault.declared), std::to_string(fault.rows)});
    case Kind::kSpectralRange: return VxFileMessage(texts.spectralRange, path, {BandsText(fault)});
    case Kind::kTooManyPatches: return VxFileMessage(texts.tooManyPatches, path, {std::to_string(fault.rows)});
    case Kind::kNone: break;
  }
  // The empty text sends VxDataFileRefusal on to its more general refusals.
  return "";
}

}  // namespace

std::string VxDataFileRefusal(QsaStatus status, const char* path, const VxDataFileTexts& texts,
                              const QsaMeasTextFault& fault) {
  // Cut off files and lack of memory are answered first, as neither needs the fault. The texts
  // after them go from the most exact to the most general.
  if (status == kQsaTextCutOff) return VxFileMessage(texts.cutOff, path);
  if (status == kQsaOutOfMemory) return QsaGetString(status);
  // The fault counts only together with a status it explains; with another status it is left aside
  // and a profile's fault or the general text speaks.
  const bool faultTold = status == kQsaUnreadableText ||
                         (status == kQsaNoConversion && fault.kind == QsaMeasTextFaultKind::kSpectralRange);
  const std::string named = faultTold ? FaultMessage(path, texts, fault) : "";
  if (!named.empty()) return named + " " + QsaGetString(texts.then);
  // A measurement file may be a profile that carries its chart's values.
  if (status != kQsaUnreadableText && VxProfileFaultText(status)) return VxProfileRefusal(status, path, texts.then);
  return VxFileMessage(texts.noValues, path);
}

QsaStatus VxLoadMeasurementFile(TVxPrinterWizardData* data, const char* path, std::string* message) {
  QsaMeasData* samples = nullptr;
  QsaMeasTextFault fault;
  QsaStatus status = VxLoadSpectralElseLab(path, &samples, &fault);
  if (status != kQsaOk) {
    // After an unreadable file the data holds no samples at all, neither the earlier ones nor new
    // ones.
    QsaMeasDataFree(data->sampleData);
    data->sampleData = nullptr;
    if (message)
      *message = VxDataFileRefusal(status, path,
                                   {kVxTextMeasurementCutOff, kVxTextMeasurementNoValues, kVxTextChooseMeasurement,
                                    kVxTextMeasurementEmpty, kVxTextMeasurementZeroByte,
                                    kVxTextMeasurementNotANumber, kVxTextMeasurementImpossible,
                                    kVxTextMeasurementSetCount, kVxTextMeasurementBands,
                                    kVxTextMeasurementTooManyPatches},
                                   fault);
    return status;
  }
  // Both counts are read before samples is handed on, because the message needs them afterwards
  // and samples is not touched here again.
  const int32_t held = samples->count, chart = data->referenceData ? data->referenceData->count : 0;
  status = VxAcceptMeasurementFile(data, samples);
  if (status == kQsaPatchCountsDiffer && message)
    *message = VxFileMessage(kVxTextMeasurementPatches, path, {std::to_string(held), std::to_string(chart)});
  else if (status != kQsaOk && message)
    *message = QsaGetString(status);
  return status;
}

int32_t VxChartPartCount(const QsaMeasData* chart) {
  return chart ? VxChartWalk(chart->count, chart->rowLength).Parts().parts : 1;
}

QsaMeasData* VxChartPartData(const QsaMeasData* chart, int32_t part) {
  if (!chart || chart->rowLength <= 0) return nullptr;
  const VxChartWalk walk(chart->count, chart->rowLength);
  if (part < 0 || part >= walk.Parts().parts) return nullptr;
  // For a part that starts at strip 17 with 3 strips, in rows of 20, row 1 gives patches 37, 38
  // and 39. PatchExists ends a last row that is not full.
  const int32_t perRow = chart->rowLength, first = walk.FirstStrip(part), columns = walk.StripsIn(part);
  std::vector<int32_t> taken;
  for (int32_t row = 0; row < walk.Rows(); ++row)
    for (int32_t column = first; column < first + columns && walk.PatchExists(column, row); ++column)
      taken.push_back(row * perRow + column);
  // The part's column count becomes the row length of the new set. The copying relies on equal
  // colour spaces having equally many channels.
  QsaMeasData* set = QsaMeasDataNew(chart->colorSpace, int(taken.size()), columns);
  for (size_t i = 0; set && i < taken.size(); ++i)
    std::copy_n(chart->values + taken[i] * chart->channels, chart->channels, set->values + i * chart->channels);
  return set;
}

VxPrinterEntries VxMakePrinterEntries(TVxPrinterWizardData* data, const std::vector<VxInstalledPrinter>& printers,
                                      const std::string& defaultPrinter) {
  const std::string generic = VxGenericPrinterName();
  // Selected stays -1 until an entry matches; each branch below replaces it before returning.
  VxPrinterEntries entries{{}, -1};
  for (const VxInstalledPrinter& printer : printers) {
    if (printer.name == data->printerName) entries.selected = int32_t(entries.texts.size());
    entries.texts.push_back(Entry(printer.name, printer.cmyk));
  }
  // With two installed printers the generic entries stand at 2 (CMYK) and 3 (RGB).
  const int32_t genericCmyk = int32_t(entries.texts.size());
  entries.texts.push_back(Entry(generic, true));
  entries.texts.push_back(Entry(generic, false));
  if (entries.selected >= 0) return entries;
  if (data->printerName == generic) {
    entries.selected = data->isCmyk ? genericCmyk : genericCmyk + 1;
    return entries;
  }
  if (printers.empty()) {  // the generic entry shown is the CMYK one, so the mode follows it
    entries.selected = genericCmyk;
    data->printerName = generic;
    data->isCmyk = 1;
    return entries;
  }
  // An index into printers is also one into texts, as each printer added one text in the same
  // order. Name and mode are then written back, so the data agrees with the entry shown.
  entries.selected = 0;  // the first printer when the default one is not listed
  for (size_t i = 0; i < printers.size(); ++i)
    if (printers[i].name == defaultPrinter) entries.selected = int32_t(i);
  data->printerName = printers[entries.selected].name;
  data->isCmyk = printers[entries.selected].cmyk;
  return entries;
}

std::string VxPrinterOfEntry(const std::string& entry, bool* cmykSuffix) {
  // "Office  (RGB)" has its last blank at 7; the text before position 6 is "Office", without
  // either blank. The name itself may hold blanks, since the search runs from the end. A text
  // without a blank is returned whole, and one whose only blank comes first gives an empty name.
  const std::string text = entry.substr(0, kEntryCharacters);
  const size_t blank = text.rfind(' ');
  if (cmykSuffix) *cmykSuffix = blank != std::string::npos && text.compare(blank + 1, std::string::npos, "(CMYK)") == 0;
  if (blank == std::string::npos) return text;
  return text.substr(0, blank == 0 ? 0 : blank - 1);
}
