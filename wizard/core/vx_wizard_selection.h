#pragma once
// The start page's choice of wizard, kept in the user preferences between
// runs: the kind, easy or advanced mode and the scanner's chart kind.
#include <cstdint>
#include <map>

struct QsaPropertyTree;

enum : int32_t {
  kVxNoWizard = 0,
  kVxPrinterWizard = 1,
  kVxScannerWizard = 2,
  kVxMonitorWizard = 3,
  kVxProjectorWizard = 4,
  kVxCameraWizard = 5,
  kVxEditorWizard = 6,
};

struct TVxWizardSelection {
  int32_t wizardType = kVxNoWizard;
  bool advancedMode = false;
  bool scannerReflection = true;
  // 1 when the only instrument is the light display colorimeter.
  int32_t displayOnlyLight = 0;
  // By wizard kind, the serial number of the instrument that the user
  // picked for it in the chooser or that it last started with; kept for
  // the program's run, not saved.
  std::map<int32_t, int32_t> instrumentPicks;

  // "WizardType" (default 3), advanced unless "WizardEasyMode" (default 1)
  // is non-zero, "ScannerModeReflection" (default true); displayOnlyLight 0.
  void Load(const QsaPropertyTree* preferences);
  // "WizardType" only for a chosen kind, "WizardEasyMode" 1 or 0,
  // "ScannerModeReflection".  Nothing without a tree.
  void Save(QsaPropertyTree* preferences) const;
};

// The name of a kind in the help folders ("Printer", ..., "DC", "Editor";
// "Unknown" for any other number).
const char* VxWizardKindName(int32_t wizardType);
