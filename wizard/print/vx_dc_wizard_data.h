#pragma once
// The data of the digital camera wizard: the scanner's data (the chart
// photograph in place of the scan) with engine device type 4 and profile
// size 3, and every value its pages
// share, kept by name in the named-value store.  Also the check of the
// camera chart's reference file that the start page loads.
#include <cstdint>

#include "framework/core/status.h"
#include "wizard/core/vx_profiler_handler.h"
#include "wizard/print/vx_advanced_wizard_data.h"
#include "wizard/print/vx_chart_checks.h"
#include "wizard/print/vx_dc_options.h"
#include "wizard/print/vx_scanner_wizard_data.h"

struct QsaPixmap;
struct QsaPropertyTree;

constexpr int16_t kVxCameraProfileSize = 3;

class TVxDCWizardData : public TVxScannerWizardData, public TVxAdvancedWizardData, public TVxCameraFacts {
 public:
  // advancedMode: 1 advanced, 0 easy; ambientLight: the measuring device
  // measures ambient light ("DeviceSupportsAmbientLight").
  TVxDCWizardData(int32_t advancedMode, int32_t ambientLight, TVxHandleCloser closer = nullptr);
  // Disposes the test image; the store then ends the entries it owns.
  ~TVxDCWizardData() override;

  // The chart checks on the reference and sample sets; the result goes to
  // "CheckErrorLevel" and "CheckErrorsExist".
  QsaStatus RunChartChecks(QsaPropertyTree* preferences);
  // The camera options to the engine handle (their status is not looked at).
  void ApplyCameraOptions(TsmHandle* handle) const override;

  // The final page's facts: "AdvancedMode"; the rows of the "Adj..."
  // values; for the picture pages once more the current profile saved in
  // the first picture page's slot (what that slot held before let go) and
  // "ShowOptionPages" off until the test image page is shown again.
  TVxCameraFacts* CameraFacts() override { return this; }
  bool InAdvancedMode() const override { return Int("AdvancedMode") == 1; }
  std::vector<std::pair<std::string, std::string>> Adjustments() const override;
  void OfferPicturePagesAgain() override;

  // Typed access to the registered values.
  int32_t& Int(const char* name) const { return *Get<int32_t>(name); }
  int16_t& Short(const char* name) const { return *Get<int16_t>(name); }
  DCOptions& Options() const { return *Get<DCOptions>("DCOptions"); }
  DCCheckReport& Report() const { return *Get<DCCheckReport>("CheckReport"); }
  TVxWizardDataProfilerHandler& ProfilerHandler() const { return *Get<TVxWizardDataProfilerHandler>("ProfilerHandler"); }
  QsaPixmap*& TestImage() const { return *Get<QsaPixmap*>("TestImage"); }
};

// The camera wizard's data behind a wizard's data; null for another wizard's.
inline TVxDCWizardData* VxCameraData(TVxProfilingData* data) { return dynamic_cast<TVxDCWizardData*>(data); }

// Whether the current measuring device (made when there is none) measures
// single ambient light: 1 or 0.
int32_t VxDeviceSupportsAmbientLight();

// The camera chart's reference file below the program folder.
inline constexpr char kVxCameraReferenceFile[] = "Reference Files\\Camera\\SwatchgridSG.txt";

// Loads the camera chart's spectral reference into the data's reference set
// and makes sure it is that chart: 140 patches whose patches 0-9 and
// 130-139 are the border's neutral patches (white, black and grey in their
// fixed order, |a*| and |b*| below 3 under D50).  0, or the string to show
// ("%1" the file's name): 91023 the file cannot be read (missing, cut off
// or damaged), 91024 it holds no spectral values (20704), 91025 it is
// another chart.  On failure the reference set is null.
int32_t VxLoadCameraReference(TVxDCWizardData* data, const char* path);
