#pragma once
// The base record of every wizard's data: the reference and sample data
// sets of a profiling run, the per-patch measured and error flags, the
// chart layout, the engine handle and the settings the calculation and
// the final page read.  Patch i lies in row i / patchesPerRow and column
// i mod patchesPerRow.  The record owns both data sets, both flag arrays
// and the engine handle.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "colorlib/spaces/color_space_codes.h"
#include "framework/core/status.h"
#include "framework/platform/kesa_string.h"
#include "wizard/core/vx_display_summary.h"
#include "wizard/core/vx_profiler_handler.h"

struct QsaMeasData;

// What the final page shows and offers for a display profile; the display
// wizards' data implement it.
class TVxDisplayFacts {
 public:
  virtual ~TVxDisplayFacts() = default;
  // A monitor or projector measured with another instrument than the LT
  // display colorimeter: the final page shows the summary.
  virtual bool InSummaryMode() const = 0;
  virtual bool UsesLtColorimeter() const = 0;
  // The calibration reminder: on or off, and its interval in days.
  virtual int32_t& ReminderFlag() = 0;
  virtual int32_t& ReminderDays() = 0;
  // The screen's ramp from the start of the wizard: kept, and loaded again.
  virtual bool KeepsStartRamp() const = 0;
  virtual void RestoreStartRamp() = 0;
  virtual int32_t Screen() const = 0;
  // The targets and what the run reached, for the summary.
  virtual VxDisplaySummaryValues SummaryValues() const = 0;
};

// What the final page shows and offers for a camera profile made in
// advanced mode; the camera wizard's data implement it.
class TVxCameraFacts {
 public:
  virtual ~TVxCameraFacts() = default;
  virtual bool InAdvancedMode() const = 0;
  // The adjustments the picture pages left, in their order: caption and value.
  virtual std::vector<std::pair<std::string, std::string>> Adjustments() const = 0;
  // The picture pages once more: the current profile is where they start
  // from, and going back passes over them to the test image page.
  virtual void OfferPicturePagesAgain() = 0;
};

enum : int32_t { kVxDevicePrinter = 1, kVxDeviceScanner = 2, kVxDeviceMonitor = 3, kVxDeviceCamera = 4 };

// The work of a run that no file holds, which a way out of the wizard
// would drop: what the user is asked about first (bits).
enum : int32_t {
  kVxUnsavedReadings = 1,    // readings of a chart in no saved file and no saved profile
  kVxUnsavedProfile = 2,     // a profile computed and not saved
  kVxUnsavedEdits = 4,       // the editor's adjustments in no saved profile
  kVxMeasuringUnderWay = 8,  // a page's measuring that has begun and not ended
};

// The readings a measuring page took into the sample set: the chart they
// are of (its reference file), the serial number of the instrument that
// took them and the step of that page.  An empty chart: the sample set
// holds no readings (none taken, or its values were loaded from a file).
struct TVxReadings {
  std::string chart;
  int32_t instrument = 0;
  int32_t step = 0;
};

class TVxProfilingData {
 public:
  // The engine handle is closed through the closer (TSMExit by default).
  explicit TVxProfilingData(TVxHandleCloser closer = nullptr);
  virtual ~TVxProfilingData();
  TVxProfilingData(const TVxProfilingData&) = delete;
  TVxProfilingData& operator=(const TVxProfilingData&) = delete;

  // A new sample set in the space with the reference set's patch count and
  // row length; 21002 when it cannot be made.
  QsaStatus CreateSampleData(icColorSpaceSignature colorSpace);
  // One cleared measured and error flag per sample patch; 0 without samples.
  QsaStatus ResetPatchFlags();
  bool AllPatchesMeasured() const;
  bool NoPatchErrors() const;
  int32_t CountPatchErrors() const;
  void SetPatchError(int32_t index, int32_t value);  // outside the patches: ignored
  void SetPatchMeasured(int32_t index);              // also clears its error flag
  // The column (index mod patchesPerRow) in every row; the rows written.
  int32_t SetColumnError(int32_t index, int32_t value);
  void SetColumnMeasured(int32_t index, int32_t value);
  // The first column holding an unmeasured patch, else the first holding a
  // patch in error, else 0.
  int32_t NextColumnToMeasure() const;
  // Every patch of the column (index mod patchesPerRow) is measured.
  bool ColumnMeasured(int32_t index) const;
  // Patches of the sample set measured as readings of this run: they are
  // not dropped without the user's word.
  bool HoldsReadings() const;
  // The sample set freed, and its readings with it.
  void DropSamples();
  // Grows with every change of the readings: a patch or a strip taken,
  // the sample set made anew or freed.  A file written of the readings
  // holds them while the count is still the one it was written at.
  uint32_t ReadingsChanges() const { return readingsChanges_; }
  // A file the user saved holds the readings as they are (the base: none does).
  virtual bool ReadingsSaved() const { return false; }
  // A calculation made a profile of the readings as they are now: not saved yet.
  void NoteProfileComputed();
  // What leaving the wizard would drop (kVxUnsaved... bits): the readings
  // unless a saved file or a profile saved of them holds them, and the
  // computed profile unless it was saved.
  virtual int32_t UnsavedWork() const;

  // What the device wizards' own data adds; the base answers for none.
  // Scanner data: whether it is one, and its transparency (not reflection)
  // choice.  Printer and scanner data: the measure-the-chart choice.
  virtual bool IsScannerWizardData() const { return false; }
  virtual int32_t ScansTransparency() const { return 0; }
  virtual int32_t MeasuresChart() const { return 0; }
  // Printer data: the chart was measured and its measurements saved, to
  // dataFilePath, none taken since.
  virtual bool SavedItsMeasurements() const { return false; }
  // Camera data: its options applied to the engine handle.
  virtual void ApplyCameraOptions(TsmHandle* handle) const {}
  // Printer data: the printer's name; null for other data.
  virtual const char* PrinterName() const { return nullptr; }
  // Display data: a projector's (not a monitor's); what a display profile
  // needs just before it is saved (the base: nothing); the note that its
  // profile was saved; the final page's facts (the base: none).
  virtual bool IsProjectorData() const { return false; }
  virtual void PrepareDisplayProfileSave() {}
  virtual void NoteDisplayProfileSaved() {}
  virtual TVxDisplayFacts* DisplayFacts() { return nullptr; }
  // What leaving the wizard now does beyond dropping its work (a monitor
  // given back its settings), for the questions asked before it; empty
  // when nothing; the user's answer to the question that led with it.
  virtual std::string LeavingNote() const { return ""; }
  virtual void LeavingAnswered(bool) {}
  // Camera data: the final page's facts (the base: none).
  virtual TVxCameraFacts* CameraFacts() { return nullptr; }

  int32_t installAsSystemProfile = 0;
  int32_t isSaved = 0;  // the profile computed last was saved
  int32_t profileComputed = 0;  // the profiling page's last calculation succeeded
  int32_t deviceKind = kVxDevicePrinter;  // TSMInit's device type
  int32_t perceptualMode = 1;
  uint32_t deviceClass = 0x70727472;  // 'prtr'
  int16_t profileSize = 0;
  int32_t predefinedSeparation = 0;
  int32_t remeasureAllowance = 2;
  int32_t checkFailed = 0;
  // The temporary folder the last calculation could not write its
  // measurements to; empty when it could.
  std::string unwritableFolder;
  const char* chartName = "";
  TsmHandle* engineHandle = nullptr;
  std::vector<int32_t> measuredFlags;  // empty: no flags
  char dataFilePath[1024] = {};
  std::vector<int32_t> errorFlags;
  int32_t patchCount = 0;
  int32_t rowCount = 0;
  int32_t patchesPerRow = 0;
  int32_t remeasureRequested = 0;
  QsaMeasData* referenceData = nullptr;
  QsaMeasData* sampleData = nullptr;
  TVxReadings readings;
  KesaString::Utilities::String kindName;
  // The damaged display profile whose fault this run has told the user
  // (VxGoOnWithDisplayProfile, VxOpenDisplayProfileForPreviews): told once.
  std::string toldDamagedDisplayProfile;

 private:
  int32_t SamplePatches() const;
  bool ColumnHas(const std::vector<int32_t>& flags, int32_t column, bool set) const;

  TVxHandleCloser closer_;
  uint32_t readingsChanges_ = 0;
  uint32_t profiledReadings_ = 0;  // ReadingsChanges() when the profile was computed
};
