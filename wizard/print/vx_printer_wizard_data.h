#pragma once
// The data every page of the printer wizard shares: the printer, its colour
// mode, the chart and whether it is measured or loaded from a file, the
// printer technology; the preferences they are kept in from one use of the
// wizard to the next; and the rules the pages apply to them.
#include <cstdint>
#include <string>

#include "framework/core/status.h"
#include "wizard/monitor/vx_device_data.h"

struct QsaPropertyTree;

constexpr int32_t kVxGenericPrinterString = 90905;  // "no printer": the generic entry
constexpr int32_t kVxNoPrinterType = 8;             // no printer technology (scanner data)

// The text of the generic entry ("" without string tables).
const char* VxGenericPrinterName();

class TVxPrinterWizardData : public TVxDeviceData {
 public:
  explicit TVxPrinterWizardData(TVxHandleCloser closer = nullptr);

  // "PrinterWizardPrefs" of the preferences; nothing changes when missing.
  void LoadPreferences(const QsaPropertyTree* preferences);
  // Writes all six keys, creating the subtree when missing.
  void SavePreferences(QsaPropertyTree* preferences) const;
  // The separation and the description text of printerType.
  void ApplyPrinterType();
  // Whether the printer name is a real printer, not the generic entry.
  bool HasRealPrinter() const;

  int32_t MeasuresChart() const override { return doMeasureChart; }
  // The chart the measuring page measures: the reference file of the
  // chosen chart, below the program folder.
  virtual std::string MeasuredChart() const;
  bool SavedItsMeasurements() const override { return doMeasureChart && ReadingsSaved(); }
  const char* PrinterName() const override { return printerName.c_str(); }
  // The readings as they are now were written to dataFilePath.
  void NoteMeasurementSaved();
  // The file at dataFilePath holds the readings: they were saved, and none
  // was taken since.
  bool ReadingsSaved() const override { return measurementSaved && savedReadings_ == ReadingsChanges(); }

  int32_t printerType = 0;
  int32_t doMeasureChart = 1;
  int32_t measurementSaved = 0;  // readings of this run were written to dataFilePath
  int32_t isCmyk = 1;
  int32_t smallChartChosen = 0;
  int32_t chartSelection = 1;
  std::string printerName;

 private:
  uint32_t savedReadings_ = 0;  // ReadingsChanges() when they were saved
};

// What a printer technology sets: the engine's predefined separation and
// the description text.  Type 8 (no printer) keeps the separation.
struct VxPrinterTechnology {
  const char* buttonPicture;  // null: no button
  int32_t separation;         // -1: unchanged
  const char* description;
};
const VxPrinterTechnology* VxPrinterTechnologyOf(int32_t printerType);  // null outside 0..8

// The measured chart in parts of 17 strips (up to 4 parts; the measuring
// walk gives the last part the strips that remain); a strip is one position
// in every chart row.
struct VxChartParts {
  int32_t parts;
  int32_t stripsPerPart;
  int32_t rows;  // patches in one strip
};
VxChartParts VxChartPartsOf(int32_t patchCount, int32_t patchesPerRow);

// The patches the scanning table is shown first, each (row, strip within
// the part): the corners of the part of partStrips strips (the last part
// holds the strips that remain, up to 33): its first patch, then the first
// and the last patch of its last strip, so that the table places every
// strip between them; the count (1..3).
int32_t VxTableReferencePatches(int32_t rows, int32_t partStrips, int16_t (*patches)[2]);

// The base of the proposed measurement file name: the printer's name with
// "\", "/" and ":" made blanks and leading blanks removed, or the generic
// name of the mode when no real printer is chosen.
std::string VxMeasurementBaseName(const TVxPrinterWizardData& data);

// Whether the readings the data holds go on with its choices: the chart
// is still measured, and it is the chart they were taken of.
bool VxKeepsReadings(const TVxPrinterWizardData& data);
// Whether the data's choices leave readings it holds behind: the user is
// asked before they are dropped.
bool VxLeavesReadings(const TVxPrinterWizardData& data);

// Takes a loaded measurement file as the data's samples: 20719 (and the set
// freed) when its patch count differs from the chart's, else every patch
// is flagged measured.  The data owns the set in both cases; readings it
// held before are gone.
QsaStatus VxAcceptMeasurementFile(TVxPrinterWizardData* data, QsaMeasData* loaded);
