// Saves of the print wizards that fail, as a user meets them under Wine:
// the file chosen is held open by another program that lets no one else
// write it.  Every save says so in an error box that names the file, its
// folder, the cause and what to do; the held file keeps its bytes; and the
// page no longer says where an earlier save went.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include "colorlib/icc/profile_file.h"
#include "colorlib/measure/meas_loaders.h"
#include "framework/core/main_object.h"
#include "framework/platform/tests/temp_names.h"
#include "wizard/core/tests/file_dialog_answerer.h"
#include "wizard/core/tests/held_file.h"
#include "wizard/core/tests/message_box_answerer.h"
#include "wizard/print/tests/editor_test_profiles.h"
#include "wizard/print/tests/print_page_fixture.h"
#include "wizard/print/vx_editor_done_page_win32.h"
#include "wizard/print/vx_editor_wizard_data.h"
#include "wizard/print/vx_printer_save_page_win32.h"
#include "wizard/print/vx_printer_wizard_data.h"

namespace fs = std::filesystem;

namespace {

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// What a failed save left: the boxes it showed, in order, and the page's
// line of where the file went.
struct Outcome {
  std::vector<std::string> boxes;
  std::string savedLine;
};

class FailedSaves : public wizard_test::PrintPageTest {
 protected:
  void SetUp() override {
    PrintPageTest::SetUp();
    folder_ = temp_names::UniqueTempPath("failed_saves");
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    fs::remove_all(folder_);
    PrintPageTest::TearDown();
  }

  // The editor's last page on a CMYK printer profile, saved once to a
  // file beside the target so that the page says where it went.
  TVxEditorProfilingDonePage* ShowEditedAndSaved(TVxEditorWizardData* data, const fs::path& edited) {
    std::snprintf(data->EditedPath().path, 1024, "%s", edited.string().c_str());
    data->Int("EditedProfileIsOutputProfile") = 1;
    data->Text("EditedProfileInternalName") = "Glossy paper";
    QsaProfileRec* profile = nullptr;
    const QsaProfileLocation location = editor_test::Location(edited.string());
    EXPECT_EQ(QsaICCOpenProfile(&profile, &location), kQsaOk);
    data->ReplaceEditedProfile(profile);
    auto* page = Show(new TVxEditorProfilingDonePage(&host_, data));
    const std::string first = (folder_ / "first save.icc").string();
    EXPECT_EQ(page->SaveTo(first.c_str(), page->NameText()), kQsaOk);
    EXPECT_NE(page->SavedPlaceText(), "");
    return page;
  }

  // Save as or the set of adjustments onto the held file, through the
  // file dialog: the replace question answered Yes.
  Outcome EditorThroughDialog(const fs::path& target, int16_t button) {
    TVxEditorWizardData data;
    auto* page = ShowEditedAndSaved(&data, editor_test::WriteProfile("failed_editor.icc", "prtr", "CMYK"));
    Outcome outcome;
    {
      wizard_test::HeldFile held(target.string());
      EXPECT_TRUE(held.IsHeld());
      // The last box pictured is the error box.
      wizard_test::FileDialogAnswerer answerer({target.string()}, {IDYES, IDOK}, BoxPicture("failed_save_box.jpg"));
      ClickItem(page, button);
      outcome.boxes = answerer.BoxTexts();
    }
    outcome.savedLine = page->SavedPlaceText();
    Picture("failed_save_editor_done_page.jpg");
    Drop(page);
    return outcome;
  }

  // Save over the edited file, which another program opened after the page
  // showed: the question answered Yes.
  Outcome EditorSaveOver(const fs::path& target) {
    TVxEditorWizardData data;
    auto* page = ShowEditedAndSaved(&data, target);
    Outcome outcome;
    {
      wizard_test::HeldFile held(target.string());
      EXPECT_TRUE(held.IsHeld());
      wizard_test::BoxAnswerer answerer({IDYES, IDOK});
      ClickItem(page, TVxEditorProfilingDonePage::kSaveOverItem);
      wizard_test::PumpUntil([&] { return answerer.Texts().size() == 2; });
      outcome.boxes = answerer.Texts();
    }
    outcome.savedLine = page->SavedPlaceText();
    Drop(page);
    return outcome;
  }

  // The printer's measurements, saved once and then onto the held file;
  // the wizard keeps the file that was saved.
  Outcome PrinterMeasurements(const fs::path& target) {
    TMainObj main;  // the day's name counter lives in its preferences
    main.LoadPreferences();
    TVxPrinterWizardData data;
    data.printerName = "Office printer";
    EXPECT_EQ(QsaMeasDataLoad(FOGRA_CHART, QsaFourCC("CMYK"), false, false, &data.referenceData), kQsaOk);
    EXPECT_EQ(QsaMeasDataLoad(FOGRA_CHART, kQsaSigLab, false, false, &data.sampleData), kQsaOk);
    auto* page = Show(new TVxPrinterMeasuringSavePage(&host_, &data));
    const std::string first = (folder_ / "first measurements.txt").string();
    Outcome outcome;
    {
      wizard_test::FileDialogAnswerer answerer({first});
      ClickItem(page, TVxPrinterMeasuringSavePage::kSaveButton);
    }
    EXPECT_NE(page->StatusText(), "");
    {
      wizard_test::HeldFile held(target.string());
      EXPECT_TRUE(held.IsHeld());
      wizard_test::FileDialogAnswerer answerer({target.string()}, {IDYES, IDOK});
      ClickItem(page, TVxPrinterMeasuringSavePage::kSaveButton);
      outcome.boxes = answerer.BoxTexts();
    }
    Picture("failed_measurement_save_page.jpg");
    outcome.savedLine = page->StatusText();
    EXPECT_EQ(fs::path(data.dataFilePath), fs::path(first));
    EXPECT_EQ(data.measurementSaved, 1);
    Drop(page);
    return outcome;
  }

  fs::path folder_;
};

TEST_F(FailedSaves, EachSaveOntoAHeldFileSaysWhyAndKeepsTheFile) {
  const struct {
    const char* what;
    const char* file;
    bool profile;      // the target is the profile the editor opened
    bool linesTarget;  // the page's line tells where files of this kind went
    std::function<Outcome(const fs::path&)> save;
  } saves[] = {
      {"the editor's Save as", "held profile.icc", false, true,
       [this](const fs::path& target) { return EditorThroughDialog(target, TVxEditorProfilingDonePage::kSaveAsItem); }},
      {"the editor's save over the edited file", "edited profile.icc", true, true,
       [this](const fs::path& target) { return EditorSaveOver(target); }},
      {"the editor's set of adjustments", "held adjustments.txt", false, false,
       [this](const fs::path& target) {
         return EditorThroughDialog(target, TVxEditorProfilingDonePage::kSaveAdjustmentsItem);
       }},
      {"the printer's measurements", "held measurements.txt", false, true,
       [this](const fs::path& target) { return PrinterMeasurements(target); }},
  };
  for (const auto& save : saves) {
    SCOPED_TRACE(save.what);
    const fs::path target = folder_ / save.file;
    const std::string before = save.profile ? Bytes(editor_test::WriteProfile("edited.icc", "prtr", "CMYK"))
                                            : std::string("what another program keeps\r\n");
    std::ofstream(target, std::ios::binary) << before;
    const Outcome outcome = save.save(target);
    ASSERT_FALSE(outcome.boxes.empty());
    EXPECT_EQ(outcome.boxes.back(), wizard_test::HeldFileSaveFailure(save.file, folder_.string()));
    EXPECT_EQ(Bytes(target), before);
    // The line of the earlier save goes; the set of adjustments is no
    // profile, so the line of where the profile went stays.
    EXPECT_EQ(outcome.savedLine.empty(), save.linesTarget) << outcome.savedLine;
  }
}

}  // namespace
