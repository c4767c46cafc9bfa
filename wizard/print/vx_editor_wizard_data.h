#pragma once
// The data of the profile editor wizard: the profiling-data base keeps its
// defaults, every editor value lives in the named-value store.  Also the
// editor's preferences, kept from one use of the wizard to the next.
#include <cstdint>
#include <string>

#include "colorlib/icc/profile.h"
#include "imaging/formats/pixmap.h"
#include "wizard/core/vx_profiling_data.h"
#include "wizard/print/vx_advanced_wizard_data.h"

struct QsaPropertyTree;

// The seven adjustments in percent, in the order of "Variations".
enum VxEditorVariation : int {
  kVxLightness,
  kVxContrast,
  kVxSaturationX,
  kVxGrayBalanceX,
  kVxGrayBalanceY,
  kVxColorCorrectionX,
  kVxColorCorrectionY,
  kVxVariationCount
};
extern const char* const kVxVariationNames[kVxVariationCount];

// Kinds of an edited profile ("EditedProfileDeviceType").
enum : int32_t {
  kVxEditedUnknown = 0,
  kVxEditedPrinter = 1,
  kVxEditedScanner = 2,
  kVxEditedMonitor = 3,
  kVxEditedOtherProfiler = 4,
};

class TVxEditorWizardData : public TVxProfilingData, public TVxAdvancedWizardData {
 public:
  explicit TVxEditorWizardData(TVxHandleCloser closer = nullptr);
  ~TVxEditorWizardData() override;

  // Typed access to the registered values.
  int32_t& Int(const char* name) const { return *Get<int32_t>(name); }
  std::string& Text(const char* name) const { return *Get<std::string>(name); }
  QsaProfileLocation& EditedPath() const { return *Get<QsaProfileLocation>("EditedProfilePath"); }
  icColorSpaceSignature& ProfileSpace() const { return *Get<icColorSpaceSignature>("ProfileColorSpace"); }
  int16_t* Variations() const { return *Get<int16_t*>("Variations"); }
  QsaPixmap*& Pixmap(const char* name) const { return *Get<QsaPixmap*>(name); }
  QsaProfileRec*& EditedProfile() const { return *Get<QsaProfileRec*>("EditedProfileRef"); }
  // Disposes the held profile (if any) and holds the given one.
  void ReplaceEditedProfile(QsaProfileRec* profile);

  // Adjustments (in the order of "Variations") other than none that no
  // profile saved by this run holds.
  bool HoldsUnsavedEdits(const int16_t* variations) const;
  // The edited profile of the adjustments as they are now was saved.
  void NoteEditsSaved();
  // Those of "Variations" (kVxUnsavedEdits).
  int32_t UnsavedWork() const override;

 private:
  int16_t savedVariations_[kVxVariationCount] = {};
};

// Reads "EditorWizardPrefs" of the user preferences (nothing when missing).
void VxReadEditorPreferences(const QsaPropertyTree* preferences, TVxEditorWizardData* data);
// Writes "EditorWizardPrefs": the path only while a profile is loaded (the
// key is removed otherwise), the direction always.
void VxWriteEditorPreferences(QsaPropertyTree* preferences, const TVxEditorWizardData& data);

// The direction the direction page keeps: "Printer" stays, anything else
// (empty, "Both") becomes "Proof".
std::string VxNormalisedDirection(const std::string& direction);
