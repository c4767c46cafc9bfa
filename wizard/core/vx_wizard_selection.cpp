/*
 * Keeps the start page's choice between runs by copying it to and from the preference tree, and
 * turns a wizard kind into its help folder name. Load leaves instrumentPicks as it was.
 */
#include "wizard/core/vx_wizard_selection.h"

#include "framework/core/property_tree.h"

void TVxWizardSelection::Load(const QsaPropertyTree* preferences) {
  wizardType = QsaGetIntegerProperty(preferences, "WizardType", kVxMonitorWizard);
  // The stored flag has the opposite sense: 0 means advanced, so a stored 2 loads as easy mode and
  // Save writes it back as 1.
  advancedMode = QsaGetIntegerProperty(preferences, "WizardEasyMode", 1) == 0;
  scannerReflection = QsaGetBoolProperty(preferences, "ScannerModeReflection", 1) != 0;
  displayOnlyLight = 0;
}

void TVxWizardSelection::Save(QsaPropertyTree* preferences) const {
  if (!preferences) return;
  // Without a choice the kind stored earlier stays, so the next Load brings it back.
  if (wizardType != kVxNoWizard) QsaSetIntegerProperty(preferences, "WizardType", wizardType);
  QsaSetIntegerProperty(preferences, "WizardEasyMode", advancedMode ? 0 : 1);
  QsaSetBoolProperty(preferences, "ScannerModeReflection", scannerReflection);
}

const char* VxWizardKindName(int32_t wizardType) {
  static const char* const kNames[] = {"Printer", "Scanner", "Monitor", "Projector", "DC", "Editor"};
  return wizardType >= 1 && wizardType <= 6 ? kNames[wizardType - 1] : "Unknown";
}
