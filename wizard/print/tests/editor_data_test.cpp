// The editor wizard's data, its preferences and its step sequence.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <tuple>

#include "framework/core/monitor_record.h"
#include "framework/core/property_tree.h"
#include "wizard/print/tests/editor_test_profiles.h"
#include "wizard/print/tests/wizard_steps.h"
#include "wizard/print/vx_editor_profile_facts.h"
#include "wizard/print/vx_editor_wizard.h"

namespace {

using wizard_steps::MakePage;
// One stub makes the page of all five steps: the tests look at step numbers, names and data, not
// at what a page shows.
const TVxEditorPageFactories kEditorPages{MakePage, MakePage, MakePage, MakePage, MakePage};

using Tree = VxPropertyTreePtr;

// The preference tree is new and holds nothing, so whatever the data hands out here is the value
// it was registered with.
TEST(EditorWizardData, FirstRunStartsEmptyWithEveryValueRegistered) {
  Tree preferences(QsaNewPropertyTree());
  TVxEditorWizard wizard(nullptr, kEditorPages, preferences.get());
  TVxEditorWizardData& data = *wizard.EditorData();
  EXPECT_EQ(data.EditedPath().path[0], '\0');
  EXPECT_EQ(data.Text("EditDirection"), "");
  for (int i = 0; i < kVxVariationCount; ++i) EXPECT_EQ(data.Variations()[i], 0);
  const std::pair<const char*, int32_t> ints[] = {
      {"RecalculateProfile", 1},      {"EditedProfileLoaded", 0},          {"ShowOptionPages", 1},
      {"EditedProfileDeviceType", 1}, {"EditedProfileMultiColor", 0},      {"EditedProfileIsOutputProfile", 0},
      {"EditedLastScope", 0}};
  for (const auto& [name, value] : ints) EXPECT_EQ(data.Int(name), value) << name;
  EXPECT_EQ(data.ProfileSpace(), QsaFourCC("RGB "));
  EXPECT_EQ(data.Pixmap("TestImage"), nullptr);
  EXPECT_EQ(data.Pixmap("TestImageForZooming"), nullptr);
  EXPECT_EQ(data.EditedProfile(), nullptr);
  EXPECT_NE(data.GetValue("EditedProfileInternalName"), nullptr);
  // A value asked for as another type is not handed out.
  EXPECT_EQ(data.Get<int16_t>("EditedLastScope"), nullptr);
  EXPECT_EQ(data.GetValue("NoSuchValue"), nullptr);
  EXPECT_EQ(data.deviceClass, QsaFourCC("prtr"));
}

TEST(EditorWizardData, PreferencesKeepThePathOnlyWhileAProfileIsLoaded) {
  Tree preferences(QsaNewPropertyTree());
  QsaPropertyTree* prefs = QsaGetOrAddSubTree(preferences.get(), "EditorWizardPrefs");
  QsaSetStringProperty(prefs, "EditedProfilePath", "C:\\old.icc");
  QsaSetStringProperty(prefs, "EditDirection", "Printer");
  {
    // The wizard reads the preferences as it is made and has written them back by the end of its
    // scope, so the checks on prefs stand after the closing brace.
    TVxEditorWizard wizard(nullptr, kEditorPages, preferences.get());
    EXPECT_STREQ(wizard.EditorData()->EditedPath().path, "C:\\old.icc");
    EXPECT_EQ(wizard.EditorData()->Text("EditDirection"), "Printer");
  }
  // Left without loading: the path goes, the direction stays.
  EXPECT_FALSE(QsaHasProperty(prefs, "EditedProfilePath"));
  EXPECT_STREQ(QsaGetStringProperty(prefs, "EditDirection", ""), "Printer");
  {
    TVxEditorWizard wizard(nullptr, kEditorPages, preferences.get());
    std::snprintf(wizard.EditorData()->EditedPath().path, 1024, "%s", "C:\\new.icc");
    // No profile is loaded here: setting the flag through the reference is enough to have the path
    // kept when the wizard goes.
    wizard.EditorData()->Int("EditedProfileLoaded") = 1;
    wizard.EditorData()->Text("EditDirection") = "";
  }
  EXPECT_STREQ(QsaGetStringProperty(prefs, "EditedProfilePath", ""), "C:\\new.icc");
  // The default "x" tells a stored empty string from a missing property, which would come back as
  // "x".
  EXPECT_STREQ(QsaGetStringProperty(prefs, "EditDirection", "x"), "");
}

TEST(EditorWizardData, DirectionIsNormalisedToProofUnlessPrinter) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "Proof"}, {"Proof", "Proof"}, {"Printer", "Printer"}, {"Both", "Proof"}, {"printer", "Proof"}};
  for (const auto& [stored, shown] : cases) EXPECT_EQ(VxNormalisedDirection(stored), shown) << stored;
}

// Next from the load page for each kind of profile, and Back from the done page.
TEST(EditorWizard, OnlyEditablePrinterProfilesReachTheEditingSteps) {
  struct Case {
    const char* name;
    const char* deviceClass;
    const char* space;
    int32_t next;
  };
  // The device class alone does not decide: the six-colour profile is of class prtr too, yet goes
  // straight to the done step like the scanner's and the monitor's.
  const Case cases[] = {{"cmyk.icc", "prtr", "CMYK", kVxEditorDirectionStep},
                        {"rgb.icc", "prtr", "RGB ", kVxEditorDirectionStep},
                        {"six.icc", "prtr", "6CLR", kVxEditorDoneStep},
                        {"scanner.icc", "scnr", "RGB ", kVxEditorDoneStep},
                        {"monitor.icc", "mntr", "RGB ", kVxEditorDoneStep}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TVxEditorWizard wizard(nullptr, kEditorPages, nullptr);
    const QsaProfileLocation location =
        editor_test::Location(editor_test::WriteProfile(c.name, c.deviceClass, c.space));
    VxEditedProfileFacts facts;
    // NextPage is handed just the step, so its choice rests on what loading has put into the
    // wizard's data. After a failed load the checks below would mean nothing, hence the ASSERT.
    ASSERT_EQ(VxLoadEditedProfile(&location, wizard.EditorData(), &facts), kQsaOk);
    int32_t step = kVxEditorLoadStep;
    // step goes in as the current step and comes back as the one moved to; the page returned
    // belongs to the caller.
    std::unique_ptr<TVxPageStep> page(wizard.NextPage(&step));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(step, c.next);
    // Back is tried from the done step directly, without walking the steps between, so the answer
    // again has to come from the loaded data.
    step = kVxEditorDoneStep;
    page.reset(wizard.PreviousPage(&step));
    EXPECT_EQ(step, c.next == kVxEditorDoneStep ? kVxEditorLoadStep : kVxEditorAdjustStep);
  }
}

TEST(EditorWizard, StepsCarryTheirNamesAndTitles) {
  TVxEditorWizard wizard(nullptr, kEditorPages, nullptr);
  ASSERT_EQ(wizard.GetStepCount(), 5);
  // The step numbers have gaps, so a step's place in the list, which GetStep takes, is not its
  // number: place 4 holds step 10.
  const std::tuple<int32_t, int32_t, const char*> steps[] = {{2, 92010, "EditorLoadProfilePage"},
                                                             {4, 92011, "EditorChooseDirectionPage"},
                                                             {5, 92012, "EditorLoadTestImagePage"},
                                                             {6, 92013, "EditorAdjustSettingsPage"},
                                                             {10, 92014, "ProfilingDonePage"}};
  for (int i = 0; i < 5; ++i) {
    const auto& [number, title, name] = steps[i];
    EXPECT_EQ(wizard.GetStep(i).stepNumber, number);
    EXPECT_EQ(wizard.GetStep(i).titleStringId, title);
    EXPECT_STREQ(wizard.GetStep(i).name.CStr(), name);
  }
}

}  // namespace

// The adjustments are at stake once one of them is other than none, until
// a profile of them is saved (or their set, from which it is made again);
// changed after that, they are at stake again, and set back to none they
// are not.
TEST(EditorWizardData, AdjustmentsAreAtStakeUntilSavedAsTheyAre) {
  TVxEditorWizardData data;
  EXPECT_EQ(data.UnsavedWork(), 0);
  data.Variations()[kVxContrast] = 10;
  EXPECT_EQ(data.UnsavedWork(), kVxUnsavedEdits);
  // Saving records the variations as they stand. Contrast is still 10 afterwards, so the 0 that
  // follows comes from comparing with the saved set, not from the values being none.
  data.NoteEditsSaved();
  EXPECT_EQ(data.UnsavedWork(), 0);
  data.Variations()[kVxLightness] = -5;
  EXPECT_EQ(data.UnsavedWork(), kVxUnsavedEdits);
  // The question is put for a set passed in, not for the data's own, which still holds contrast 10
  // and lightness -5. Zeros differ from the saved set too, yet count as nothing to lose.
  int16_t none[kVxVariationCount] = {};
  EXPECT_FALSE(data.HoldsUnsavedEdits(none));
}
