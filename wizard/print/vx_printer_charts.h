#pragma once
// The printer test charts, three per colour mode: their reference files,
// the files printed for them, loading the chosen chart's reference values
// and loading a measurement file of a chart measured earlier.
#include <cstdint>
#include <string>
#include <vector>

#include "colorlib/measure/meas_text_reader.h"
#include "framework/core/status.h"
#include "wizard/print/vx_printer_wizard_data.h"

struct VxPrinterChart {
  int16_t number;          // 1, 2 or 3 (the small chart)
  const char* reference;   // below the program folder
  const char* images[2];   // the chart printed as images (second: null or the chart's second sheet)
  const char* postScript;  // the chart as PostScript; null when it has none
};

// The chart of the mode; an unknown number gives chart 1.
const VxPrinterChart& VxPrinterChartOf(bool cmyk, int32_t number);
// The folder of the running program.
std::string VxProgramFolder();
// The program folder's file at a relative path written with "\".
std::string VxProgramFile(const std::string& programFolder, const char* relative);
// The files printing the chart sends, below the program folder: CMYK charts
// go to a PostScript printer as they are, to any other printer as the
// image of chart 1; RGB charts as their images.
std::vector<const char*> VxChartFilesToPrint(bool cmyk, int32_t number, bool postScriptPrinter);

// The parts a chart is measured and shown in, as the measuring walk cuts
// its rows (1 without a chart).
int32_t VxChartPartCount(const QsaMeasData* chart);
// Part `part` (from 0) of a chart, the columns the measuring walk gives it:
// a new set of the patches of those columns, row by row, in the chart's
// colour space; null outside the chart's parts or without memory.
QsaMeasData* VxChartPartData(const QsaMeasData* chart, int32_t part);

// The printer chooser: the installed printers, each with the suffix of the
// colour mode its driver declares, then the generic entry once for each
// mode.  The entry shown at the start follows the data's printer name; a
// name that is neither installed nor the generic one makes the default
// printer the data's printer (its mode the data's mode), or the generic
// CMYK entry when no printer is installed.
struct VxPrinterEntries {
  std::vector<std::string> texts;
  int32_t selected;  // index into texts
};
struct VxInstalledPrinter {
  std::string name;
  bool cmyk;  // its driver declares a CMYK colour space
};
VxPrinterEntries VxMakePrinterEntries(TVxPrinterWizardData* data, const std::vector<VxInstalledPrinter>& printers,
                                      const std::string& defaultPrinter);
// The printer name of an entry: the text before the mode suffix, of at
// most 99 characters; whether the suffix is that of CMYK.
std::string VxPrinterOfEntry(const std::string& entry, bool* cmykSuffix);

// Loads the reference file of the chosen chart in the mode's device space
// in place of the data's reference set; sets smallChartChosen.  The sample
// set stays only while it holds the readings of that chart, which is still
// measured (VxKeepsReadings); else it is freed.  The loader's status on
// failure (the reference and sample sets then stay null).
QsaStatus VxLoadChartReference(TVxPrinterWizardData* data, const std::string& programFolder);
// The file as spectral measurements, else as Lab; *out stays null on
// failure, with the status of the attempt that found values of its space
// (a spectral file cut off says so, not that it holds no Lab values) and,
// when given, what that attempt found wrong.
QsaStatus VxLoadSpectralElseLab(const char* path, QsaMeasData** out, QsaMeasTextFault* fault = nullptr);

// The texts a measurement or reference file is refused with ("%1" its name).
struct VxDataFileTexts {
  int32_t cutOff;    // it stops inside its data
  int32_t noValues;  // it holds no spectral or Lab values
  int32_t then;      // what to do, after a fault below, a profile's fault or a file not opened
  // The faults a reader names (QsaMeasTextFault), each followed by then:
  int32_t empty;       // it holds nothing
  int32_t zeroByte;    // a zero byte inside its data
  int32_t notANumber;  // "%2" the patch, "%3" the field, "%4" the word
  int32_t impossible;  // "%2" the patch, "%3" the channel, "%4" the value
  int32_t setCount;    // "%2" the NUMBER_OF_SETS value, "%3" the rows found
  int32_t spectralRange;  // "%2" the bands of its spectra (strings 93802, 93803), not those read
  int32_t tooManyPatches;  // "%2" the most patches a file may hold
};
// The refusal of a file that VxLoadSpectralElseLab could not read, by its
// name and its fault.
std::string VxDataFileRefusal(QsaStatus status, const char* path, const VxDataFileTexts& texts,
                              const QsaMeasTextFault& fault);

// The texts a printer measurement file is refused with.
enum : int32_t {
  kVxTextMeasurementCutOff = 95229,
  kVxTextMeasurementNoValues = 95230,
  kVxTextMeasurementPatches = 95231,  // "%2" patches against the chart's "%3"
  kVxTextChooseMeasurement = 95232,
  kVxTextMeasurementEmpty = 95270,
  kVxTextMeasurementZeroByte = 95271,
  kVxTextMeasurementNotANumber = 95272,
  kVxTextMeasurementImpossible = 95273,
  kVxTextMeasurementSetCount = 95274,
  kVxTextMeasurementBands = 93800,  // "%2" the bands of its spectra
  kVxTextMeasurementTooManyPatches = 93804,  // "%2" the most patches a file may hold
};
// The file as spectral measurements, else as Lab; then as
// VxAcceptMeasurementFile (20719 when it does not fit the chart).  On
// failure the message (when given) names the file and says what is wrong.
QsaStatus VxLoadMeasurementFile(TVxPrinterWizardData* data, const char* path, std::string* message = nullptr);
