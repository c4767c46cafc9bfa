/*
 * Fills the named-value store with the editor's defaults, frees what the store merely points at,
 * tells whether adjustments would be lost, and carries path and direction to and from the
 * preferences. A save takes a copy of the adjustments, and later questions about unsaved work
 * compare against that copy. The typed accessors dereference what the store returns, so a name
 * must be registered here, under the same type, before it is used.
 */
#include "wizard/print/vx_editor_wizard_data.h"

#include <algorithm>
#include <cstdio>

#include "colorlib/icc/profile.h"
#include "colorlib/spaces/color_space_codes.h"
#include "framework/core/property_tree.h"

const char* const kVxVariationNames[kVxVariationCount] = {"Lightness",    "Contrast",         "SaturationX",
                                                          "GrayBalanceX", "GrayBalanceY",     "ColorCorrectionX",
                                                          "ColorCorrectionY"};

namespace {
constexpr const char* kEditorPrefs = "EditorWizardPrefs";
}  // namespace

TVxEditorWizardData::TVxEditorWizardData(TVxHandleCloser closer) : TVxProfilingData(closer) {
  Add<int32_t>("RecalculateProfile", 1);
  Add<QsaPixmap*>("TestImage", nullptr);
  Add<QsaPixmap*>("TestImageForZooming", nullptr);
  Add<int32_t>("EditedProfileLoaded", 0);
  Add<QsaProfileLocation>("EditedProfilePath", QsaProfileLocation{});
  Add<int32_t>("ShowOptionPages", 1);
  Add<int32_t>("EditedProfileDeviceType", kVxEditedPrinter);
  Add<int32_t>("EditedProfileMultiColor", 0);
  Add<int32_t>("EditedProfileIsOutputProfile", 0);
  Add<std::string>("EditedProfileInternalName", std::string());
  Add<std::string>("EditDirection", std::string());
  Add<icColorSpaceSignature>("ProfileColorSpace", kQsaSigRGB);
  // The store holds just the pointer. The trailing parentheses zero the seven values, and the
  // destructor frees the array.
  Add<int16_t*>("Variations", new int16_t[kVxVariationCount]());
  Add<QsaProfileRec*>("EditedProfileRef", nullptr);
  Add<int32_t>("EditedLastScope", 0);
}

TVxEditorWizardData::~TVxEditorWizardData() {
  QsaDisposePixmap(Pixmap("TestImage"));
  QsaDisposePixmap(Pixmap("TestImageForZooming"));
  delete[] Variations();
  ReplaceEditedProfile(nullptr);
}

void TVxEditorWizardData::ReplaceEditedProfile(QsaProfileRec* profile) {
  // A reference into the store, so the assignment below changes the registered pointer itself. The
  // new profile must not be the one held, since that is freed first.
  QsaProfileRec*& held = EditedProfile();
  if (held) QsaICCFreeProfile(held);
  held = profile;
}

// With a lightness of 10 saved, 10 is not unsaved but 12 is. Going back to all zeros is not
// unsaved either, whatever was saved before.
bool TVxEditorWizardData::HoldsUnsavedEdits(const int16_t* variations) const {
  const int16_t* end = variations + kVxVariationCount;
  const bool edited = std::any_of(variations, end, [](int16_t v) { return v != 0; });
  return edited && !(isSaved && std::equal(variations, end, savedVariations_));
}

void TVxEditorWizardData::NoteEditsSaved() {
  isSaved = 1;
  std::copy(Variations(), Variations() + kVxVariationCount, savedVariations_);
}

int32_t TVxEditorWizardData::UnsavedWork() const { return HoldsUnsavedEdits(Variations()) ? kVxUnsavedEdits : 0; }

void VxReadEditorPreferences(const QsaPropertyTree* preferences, TVxEditorWizardData* data) {
  const QsaPropertyTree* tree = preferences ? QsaGetSubTree(preferences, kEditorPrefs) : nullptr;
  if (!tree) return;
  const char* path = QsaGetStringProperty(tree, "EditedProfilePath", nullptr);
  // Cut to the size of the path buffer and always terminated; without a stored path the current
  // one stays.
  if (path) std::snprintf(data->EditedPath().path, sizeof data->EditedPath().path, "%s", path);
  data->Text("EditDirection") = QsaGetStringProperty(tree, "EditDirection", "");
}

void VxWriteEditorPreferences(QsaPropertyTree* preferences, const TVxEditorWizardData& data) {
  QsaPropertyTree* tree = preferences ? QsaGetOrAddSubTree(preferences, kEditorPrefs) : nullptr;
  if (!tree) return;
  if (data.Int("EditedProfileLoaded"))
    QsaSetStringProperty(tree, "EditedProfilePath", data.EditedPath().path);
  else
    QsaRemoveProperty(tree, "EditedProfilePath");
  QsaSetStringProperty(tree, "EditDirection", data.Text("EditDirection").c_str());
}

std::string VxNormalisedDirection(const std::string& direction) {
  return direction == "Printer" ? direction : "Proof";
}
