// The camera, scanner and editor wizards in the main wizard window under
// Wine, as a user meets them: Next and Back pressed with the mouse, pages'
// buttons clicked, files chosen through the file dialogs and the boxes
// answered.  The camera's advanced mode goes on without a display profile
// once the user agrees; coming back to the chart photograph's page shows
// the photograph chosen before; a photograph cut off and reference files
// that do not fit (patches that do not fill its rows, cut off, no chart
// values) are refused by their names; the
// editor on its second use lists every step of the profile it loads again
// and marks the step shown.  Pictures of the pages are saved beside the
// tests.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/core/property_tree.h"
#include "framework/core/string_tables.h"
#include "framework/platform/tests/temp_names.h"
#include "wizard/core/tests/file_dialog_answerer.h"
#include "wizard/core/tests/main_wizard_run.h"
#include "wizard/core/tests/message_box_answerer.h"
#include "wizard/core/vx_monitor_profile_status.h"
#include "wizard/core/vx_multi_screen_handler.h"
#include "wizard/print/tests/editor_test_profiles.h"
#include "wizard/print/vx_camera_start_page_win32.h"
#include "wizard/print/vx_dc_wizard.h"
#include "wizard/print/vx_dc_wizard_data.h"
#include "wizard/print/vx_dc_wizard_win32.h"
#include "wizard/print/vx_editor_wizard.h"
#include "wizard/print/vx_editor_wizard_win32.h"
#include "wizard/print/vx_scanner_pages_win32.h"
#include "wizard/print/vx_scanner_wizard.h"
#include "wizard/print/vx_scanner_wizard_win32.h"
#include "wizard/print/vx_test_image_page_win32.h"

namespace {

using wizard_test::PumpUntil;
using wizard_test::Quoted;

const std::string kPhotograph = std::string(TEST_PICTURES) + "/landscape.jpg";

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
// The path with Windows' separators, as the file dialog gives it.
std::string WindowsPath(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

class WizardWindowRuns : public wizard_test::MainWizardRun {
 protected:
  void SetUp() override {
    MainWizardRun::SetUp();
    OpenWizard([] {
      VxRegisterCameraWizard();
      VxRegisterScannerWizard();
      VxRegisterEditorWizard();
    });
  }
  void TearDown() override { CloseWizard(); }
  // The wizard chosen on the start page, then Next to its first step.
  int32_t Start(int32_t type, bool advanced) {
    wizard_.Selection().wizardType = type;
    wizard_.Selection().advancedMode = advanced;
    return Next();
  }
  // A click on an item of the page shown, and its messages handled.
  void ClickOnPage(int16_t item) {
    TVxWizardPage* page = wizard_.GetCurrentPage();
    ASSERT_NE(page, nullptr);
    wizard_test::Click(*page, wizard_test::CentreOf(*page, item));
    wizard_test::Pump();
  }
  // The chart photograph's page: Load clicked and the file dialog answered
  // with the path; the boxes shown meanwhile answered with OK (and
  // pictured, when a picture is named).
  std::vector<std::string> LoadChart(const std::string& path, int32_t leadsTo, const char* boxPicture = nullptr) {
    auto* page = Current<TVxDCLoadTestImagePage>();
    EXPECT_NE(page, nullptr);
    if (!page) return {};
    wizard_test::FileDialogAnswerer answerer({path}, {IDOK}, boxPicture ? BoxPicture(boxPicture) : nullptr);
    wizard_test::Click(*page, wizard_test::CentreOf(*page, page->LoadItem()));
    PumpUntil(wizard_.GetHWND(), [&] {
      return wizard_.GetStepNumber() == leadsTo && (leadsTo != kVxDCLoadChartStep || !answerer.BoxTexts().empty());
    });
    return answerer.BoxTexts();
  }
  TVxDCWizardData* CameraData() { return dynamic_cast<TVxDCWizardData*>(wizard_.GetWizard()->GetWizardData()); }
};

// The fresh prefix has no display profile: the warning says so, Next asks
// the editor's question, No stays and Yes goes on to the chart photograph.
TEST_F(WizardWindowRuns, CameraAdvancedModeGoesOnWithoutADisplayProfileOnceAsked) {
  TVxMonitorProfileStatus screen(0);
  ASSERT_EQ(screen.readable, 0) << "the screen has a profile: " << screen.path;
  ASSERT_EQ(Start(kVxCameraWizardType, true), kVxDCStartStep);
  auto* start = Current<TVxDCStartPage>();
  ASSERT_NE(start, nullptr);
  ASSERT_EQ(start->IsReferenceLoaded(), 1);
  EXPECT_TRUE(start->Warning().IsVisible());
  EXPECT_EQ(start->Warning().GetText(), "Monitor " + std::to_string(TVxMultiScreenHandler().GetCurrentScreen() + 1) +
                                            ":\n" + QsaGetString(91026));
  ASSERT_EQ(start->CanGoNext(), 1) << "Next is open";
  Picture("run_camera_start_no_display_profile.jpg");
  {
    wizard_test::BoxAnswerer no({IDNO}, 1, BoxPicture("run_camera_start_question.jpg"));
    wizard_test::Click(wizard_, kNextButton);
    ASSERT_TRUE(PumpUntil(wizard_.GetHWND(), [&] { return !no.Texts().empty(); }));
    wizard_test::Pump();
    EXPECT_EQ(no.Texts(), std::vector<std::string>{QsaGetString(91021)});
  }
  EXPECT_EQ(wizard_.GetStepNumber(), kVxDCStartStep) << "No stays on the page";
  wizard_test::BoxAnswerer yes(IDYES);
  EXPECT_EQ(Next(), kVxDCLoadChartStep);
  EXPECT_EQ(yes.Texts(), std::vector<std::string>{QsaGetString(91021)});
}

// Back from the cropping page: the chart photograph's page shows the
// photograph chosen before, and Next goes on with it.
TEST_F(WizardWindowRuns, BackToTheChartPhotographShowsItAgain) {
  ASSERT_EQ(Start(kVxCameraWizardType, false), kVxDCStartStep);
  ASSERT_EQ(Next(), kVxDCLoadChartStep);
  ASSERT_TRUE(LoadChart(kPhotograph, kVxDCCroppingStep).empty());
  ASSERT_EQ(Back(), kVxDCLoadChartStep);
  auto* chart = Current<TVxDCLoadTestImagePage>();
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->CanGoNext(), 1);
  // 1600 x 1200 read at 800 x 600, fitted into the 403 x 284 box.
  EXPECT_EQ(chart->Shown().width, 378);
  EXPECT_EQ(chart->Shown().height, 284);
  Picture("run_camera_chart_page_again.jpg");
  EXPECT_EQ(Next(), kVxDCCroppingStep);
  EXPECT_EQ(CameraData()->scannedImagePath, WindowsPath(kPhotograph));
}

// A JPEG cut off half way: its lower part would be the codec's grey, which
// the chart checks would blame on the lighting.  It is refused by its name
// and the page stays without a photograph.
TEST_F(WizardWindowRuns, ACutOffChartPhotographIsRefusedByItsName) {
  std::ifstream in(kPhotograph, std::ios::binary);
  const std::vector<char> whole((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GT(whole.size(), 1000u);
  const std::string cut = temp_names::UniqueTempPath("cut_chart.jpg");
  std::ofstream(cut, std::ios::binary).write(whole.data(), std::streamsize(whole.size() * 55 / 100));
  ASSERT_EQ(Start(kVxCameraWizardType, false), kVxDCStartStep);
  ASSERT_EQ(Next(), kVxDCLoadChartStep);
  const std::string before = CameraData()->scannedImagePath;
  const std::vector<std::string> boxes = LoadChart(cut, kVxDCLoadChartStep, "run_camera_chart_cut_off.jpg");
  ASSERT_EQ(boxes.size(), 1u);
  for (const std::string& told : std::vector<std::string>{Quoted(cut), "ends early", "cut off", "Copy the picture again"})
    EXPECT_TRUE(Holds(boxes[0], told)) << told << " in: " << boxes[0];
  EXPECT_EQ(wizard_.GetStepNumber(), kVxDCLoadChartStep);
  EXPECT_EQ(CameraData()->scannedImagePath, before);
  EXPECT_EQ(Current<TVxDCLoadTestImagePage>()->CanGoNext(), 0);
  DeleteFileA(cut.c_str());
}

// The scanner's own reference file: 100 patches for rows of 12 would lay a
// grid of 9 columns over the scan.  It is refused by its name, with what is
// wrong, and no reference is kept; so are a file of no chart values, one
// cut off inside a row, a profile cut off or whole given as the reference,
// values no colour can have (named by patch and channel), a count that
// differs from the rows and an empty file.
TEST_F(WizardWindowRuns, ReferenceFilesThatDoNotFitAreRefusedByTheirNames) {
  const std::string rows = temp_names::UniqueTempPath("reference_rows12.txt");
  std::string text = "CGATS.17\nQSAROWLENGTH 12\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A LAB_B\n"
                     "END_DATA_FORMAT\nNUMBER_OF_SETS 100\nBEGIN_DATA\n";
  for (int i = 0; i < 100; ++i) text += std::to_string(i + 1) + " " + std::to_string(5 + 0.9 * i) + " 1.5 -2.5\n";
  std::ofstream(rows, std::ios::binary) << text << "END_DATA\n";
  const std::string none = temp_names::UniqueTempPath("reference_none.txt");
  std::ofstream(none, std::ios::binary) << "no chart here\n";
  const std::string cut = temp_names::UniqueTempPath("reference_cut.txt");
  std::ofstream(cut, std::ios::binary) << text.substr(0, text.rfind("\n99 ") + 6);  // inside row 99
  const std::string profile = editor_test::WriteCutProfile("reference_cut.icc");
  const std::string printer = editor_test::WriteProfile("reference_printer.icc", "prtr", "CMYK");
  const auto written = [](const char* name, const std::string& content) {
    const std::string path = temp_names::UniqueTempPath(name);
    std::ofstream(path, std::ios::binary) << content;
    return path;
  };
  const std::string whole = text + "END_DATA\n";
  const size_t seventh = whole.find("\n7 ") + 1;  // the row of patch 7 as L* 250, a* -400, b* 399
  const std::string impossible = written(
      "reference_lab.txt", std::string(whole).replace(seventh, whole.find('\n', seventh) - seventh, "7 250 -400 399"));
  const std::string counted = written("reference_50.txt", std::string(whole).replace(whole.find("SETS 100"), 8, "SETS 50"));
  const std::string empty = written("reference_empty.txt", "");
  ASSERT_EQ(Start(kVxScannerWizardType, false), kVxScannerReferenceStep);
  ClickOnPage(TVxGetScannerReferenceDataPage::kLoadItem);
  const struct {
    std::string path;
    std::vector<std::string> told;
    const char* picture;
  } cases[] = {{rows, {Quoted(rows), "100 patches", "rows of 12", "Choose the reference file"}, "run_scanner_reference_rows.jpg"},
               {none, {Quoted(none), "Lab or spectral values", "Choose the reference file"}, "run_scanner_reference_none.jpg"},
               {cut, {Quoted(cut), "ends early", "cut off", "the reference file that came with"}, "run_scanner_reference_cut.jpg"},
               {profile, {Quoted(profile), "ends early", "Choose the reference file"}, "run_scanner_reference_profile_cut.jpg"},
               {printer, {Quoted(printer), "is a colour profile", "printer profile", "not a reference file", "Choose the reference file"},
                "run_scanner_reference_profile.jpg"},
               {impossible, {Quoted(impossible), "no colour can have", "patch 7 has 250 as its L* value", "Choose the reference file"},
                "run_scanner_reference_impossible.jpg"},
               {counted, {Quoted(counted), "holds 50 patches", "100 rows", "Choose the reference file"},
                "run_scanner_reference_count.jpg"},
               {empty, {Quoted(empty), "reference file", "is empty", "Choose the reference file"}, "run_scanner_reference_empty.jpg"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    wizard_test::FileDialogAnswerer answerer({c.path}, {IDOK}, BoxPicture(c.picture));
    wizard_test::Click(wizard_, kNextButton);
    ASSERT_TRUE(PumpUntil(wizard_.GetHWND(), [&] { return !answerer.BoxTexts().empty(); }));
    wizard_test::Pump();
    const std::vector<std::string> boxes = answerer.BoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    for (const std::string& told : c.told) EXPECT_TRUE(Holds(boxes[0], told)) << told << " in: " << boxes[0];
    EXPECT_EQ(wizard_.GetStepNumber(), kVxScannerReferenceStep);
    auto* data = dynamic_cast<TVxScannerWizardData*>(wizard_.GetWizard()->GetWizardData());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->referenceData, nullptr);
  }
  for (const std::string& path : {rows, none, cut, profile, printer, impossible, counted, empty}) DeleteFileA(path.c_str());
}

// The editor chosen again with the profile of its last use: every step is
// listed from the start, and each page marks its own row.
TEST_F(WizardWindowRuns, TheEditorChosenAgainListsEveryStepAndMarksTheOneShown) {
  const std::string profile = editor_test::WriteProfile("run_again.icc", "prtr", "RGB ");
  QsaPropertyTree* prefs = QsaGetOrAddSubTree(VxGetPreferences(), "EditorWizardPrefs");
  ASSERT_NE(prefs, nullptr);
  ASSERT_EQ(QsaSetStringProperty(prefs, "EditedProfilePath", profile.c_str()), kQsaOk);
  const std::vector<std::string> titles{QsaGetString(92010), QsaGetString(92011), QsaGetString(92012),
                                        QsaGetString(92013), QsaGetString(92014)};
  const TVxStepList& rows = wizard_.GetStepList();
  auto listed = [&] {
    std::vector<std::string> shown;
    for (int32_t row = 0; row < kVxStepRows && !rows.GetTitle(row).GetText().empty(); ++row)
      shown.push_back(rows.GetTitle(row).GetText());
    return shown;
  };
  auto marked = [&] {
    std::vector<int32_t> current;
    for (int32_t row = 0; row < kVxStepRows; ++row)
      if (rows.GetState(row) == TVxStepList::kCurrent) current.push_back(row);
    return current;
  };
  ASSERT_EQ(Start(kVxEditorWizardType, false), kVxEditorLoadStep);
  EXPECT_EQ(listed(), titles);
  EXPECT_EQ(marked(), std::vector<int32_t>{0});
  Picture("run_editor_again_load_page.jpg");
  wizard_test::BoxAnswerer yes(IDYES);  // going on without a display profile
  ASSERT_EQ(Next(), kVxEditorDirectionStep);
  EXPECT_EQ(listed(), titles);
  EXPECT_EQ(marked(), std::vector<int32_t>{1});
  EXPECT_EQ(rows.GetState(0), TVxStepList::kDone);
  Picture("run_editor_again_direction_page.jpg");
  ASSERT_EQ(Next(), kVxEditorTestImageStep);
  EXPECT_EQ(marked(), std::vector<int32_t>{2});
  QsaRemoveProperty(VxGetPreferences(), "EditorWizardPrefs");
}

}  // namespace
