// The final page with a profile computed from the virtual monitor under
// Wine: saving installs it for the screen with the screen's ramp and the
// display stamp, tells Vxtune about the monitor's saved state first, and
// an installation that fails leaves a file save as the way out.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "colorlib/icc/profile.h"
#include "colorlib/icc/profile_file.h"
#include "framework/core/main_object.h"
#include "framework/core/string_tables.h"
#include "framework/platform/color_folder.h"
#include "framework/platform/file_system.h"
#include "framework/platform/paths.h"
#include "framework/platform/video_lut.h"
#include "wizard/core/tests/file_dialog_answerer.h"
#include "wizard/core/tests/message_box_answerer.h"
#include "wizard/core/tests/profile_files_support.h"
#include "wizard/core/tests/screen_picture.h"
#include "wizard/core/tests/wizard_window_support.h"
#include "wizard/core/vx_profile_stamp.h"
#include "wizard/core/vx_profiling_done_page_win32.h"
#include "wizard/core/vx_system_profiles.h"
#include "wizard/monitor/tests/fake_vxtune.h"
#include "wizard/monitor/tests/monitor_page_support.h"
#include "wizard/monitor/tests/virtual_monitor_chart.h"
#include "wizard/monitor/vx_monitor_profile.h"

namespace {

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::string Installed(const char* name) {
  char folder[kQsaPathSize] = {};
  QsaGetColorDirectory(folder, true);
  return std::string(folder) + "\\" + name;
}

// The installed profile's stamp kind (0 without) and whether its 'vcgt'
// is the ramp.
struct InstalledFacts {
  int32_t stamp = 0;
  bool rampAsVcgt = false;
};

InstalledFacts Read(const std::string& path, const uint16_t ramp[3][256]) {
  InstalledFacts facts;
  QsaProfileLocation location{};
  std::snprintf(location.path, sizeof location.path, "%s", path.c_str());
  QsaProfileRec* profile = nullptr;
  if (QsaICCOpenProfile(&profile, &location) != kQsaOk) return facts;
  QsaICCLoadAllTags(profile);
  if (QsaCheckProfileStamp(profile, &facts.stamp) != kQsaOk) facts.stamp = 0;
  QsaICCFreeProfile(profile);
  QsaVideoLut* table = QsaNewVideoLut();
  if (wizard_test::ReadVcgt(path, table)) {
    facts.rampAsVcgt = true;
    for (int i = 0; i < 256; ++i)
      facts.rampAsVcgt &= table->red[i] == ramp[0][i] && table->green[i] == ramp[1][i] && table->blue[i] == ramp[2][i];
  }
  QsaDisposeMemory(table);
  return facts;
}

class MonitorDonePage : public ::testing::Test {
 protected:
  void SetUp() override {
    wizard_test::SetUpPicturesAndStyles();
    QsaLoadStrings("English");
    main_.LoadPreferences();
    ASSERT_EQ(host_.Create(kQsaDialogHidden, nullptr, 0, 0), kQsaOk);
    vxtune_ = &InstallFakeVxtune();
  }
  // The profiles installed here leave the system's list again, so that the
  // screen's profile is the other tests' once more.
  void TearDown() override {
    host_.Close();
    VxBindVxtune(nullptr);
    const auto names = {"Mon48 Virtual.txt.ICC", "Mon48 Virtual.icm", "Mon48 Projector.icm", "Mon48 Held.icm"};
    wizard_test::DisassociateFromScreen(names);
    for (const char* name : names)
      if (QsaFileExists(Installed(name).c_str())) QsaUninstallSystemProfile(Installed(name).c_str());
  }
  // A profile of the kind computed from the chart, and the final page over it.
  TVxProfilingDonePage* Compute(int32_t kind) {
    data_.kind = kind;
    data_.kindName = kind == kVxProjectorKind ? "Projector" : "Monitor";
    data_.canSetVideoLut = 1;
    data_.advancedMode = 1;
    data_.usePrecalibration = 1;
    data_.vxtuneMonitorId = 2;
    chart_.Measure(&data_);
    TVxMonitorProfileHooks hooks;
    hooks.optionsPath = "Z:\\nonexistent\\ProfilingOptions.txt";
    {
      wizard_test::BoxAnswerer answerer;
      EXPECT_EQ(VxComputeMonitorProfile(&data_, hooks), kQsaOk);
    }
    auto* page = new TVxProfilingDonePage(&host_, &data_);
    EXPECT_EQ(page->Create(kQsaDialogChild, host_.GetHWND(), wizard_test::kPageArea, 0), kQsaOk);
    return page;
  }
  // The page shown on top, as the user sees it.
  void ShowOnTop(TVxProfilingDonePage* page) {
    SetWindowPos(host_.GetHWND(), HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    page->TDialog::Show();
    wizard_test::Pump();
  }
  // A picture of the page as drawn now, NAME in the test's folder.
  void Picture(const char* name) {
    RedrawWindow(host_.GetHWND(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    wizard_test::Pump();
    wizard_test::SaveScreenPicture(host_.GetHWND(), std::string(TEST_OUTPUT_DIR) + "/" + name);
  }
  // Saves under the typed name, answering every question with Yes.
  QsaStatus Save(TVxProfilingDonePage* page, const char* typed, std::vector<std::string>* boxes) {
    page->SetItemText(kVxProfileNameItem, typed, 0);
    wizard_test::BoxAnswerer answerer(IDYES);
    const QsaStatus status = page->SaveAndInstallProfile(0);
    *boxes = answerer.Texts();
    return status;
  }
  static std::string Name(TVxProfilingDonePage* page) {
    char name[kQsaPathSize] = {};
    page->GetItemText(kVxProfileNameItem, name, sizeof name);
    return name;
  }

  TMainObj main_;
  wizard_test::PagesHost host_;
  monitor_test::VirtualMonitorChart chart_;
  TVxMonitorWizardData data_;
  FakeVxtune* vxtune_ = nullptr;
};

// A monitor's profile is installed under the typed name (".ICC" added
// after any other extension), holds the screen's ramp and the stamp of
// kind 2; the pre-calibration's saved state was updated first.
TEST_F(MonitorDonePage, MonitorProfileInstalledWithRampAndStamp) {
  TVxProfilingDonePage* page = Compute(kVxMonitorKind);
  EXPECT_EQ(Name(page).rfind("Monitor_", 0), 0u) << Name(page);
  struct Case {
    const char *typed, *file;
  };
  for (const Case& c : {Case{"Mon48 Virtual.txt", "Mon48 Virtual.txt.ICC"}, Case{"Mon48 Virtual.icm", "Mon48 Virtual.icm"}}) {
    SCOPED_TRACE(c.typed);
    QsaDeleteFile(Installed(c.file).c_str());
    std::vector<std::string> boxes;
    ASSERT_EQ(Save(page, c.typed, &boxes), kQsaOk);
    ASSERT_TRUE(QsaFileExists(Installed(c.file).c_str()));
    const InstalledFacts facts = Read(Installed(c.file), chart_.ramp);
    EXPECT_EQ(facts.stamp, kQsaStampAllTags);
    EXPECT_TRUE(facts.rampAsVcgt);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(c.file), std::string::npos) << boxes[0];
    EXPECT_EQ(page->StatusText().GetText(), boxes[0]) << "the page no longer asks to save";
  }
  EXPECT_EQ(data_.profileSaved, 1);
  EXPECT_EQ(data_.isSaved, 1);
  EXPECT_EQ(vxtune_->Count("updateDSDB 2"), 2u);
  EXPECT_EQ(vxtune_->Count("deleteDSDB"), 0u);
  page->Close();
}

// A projector's profile is proposed as "Projector_...", carries the
// display stamp and is confirmed with 90303; without pre-calibration the
// digitally controlled monitor's saved state is deleted.
TEST_F(MonitorDonePage, ProjectorProfileNamedStampedAndConfirmed) {
  TVxProfilingDonePage* page = Compute(kVxProjectorKind);
  EXPECT_EQ(Name(page).rfind("Projector_", 0), 0u) << Name(page);
  QsaDeleteFile(Installed("Mon48 Projector.icm").c_str());
  std::vector<std::string> boxes;
  ASSERT_EQ(Save(page, "Mon48 Projector.icm", &boxes), kQsaOk);
  EXPECT_EQ(Read(Installed("Mon48 Projector.icm"), chart_.ramp).stamp, kQsaStampDisplay);
  ASSERT_EQ(boxes.size(), 1u);
  const std::string confirmation = QsaGetString(90303);
  EXPECT_EQ(boxes[0].substr(0, confirmation.find('"')), confirmation.substr(0, confirmation.find('"')));
  EXPECT_EQ(vxtune_->Count("updateDSDB"), 0u);
  EXPECT_EQ(vxtune_->Count("deleteDSDB 2"), 1u);
  page->Close();
}

// A monitor whose installation fails (here: the installed profile of the
// name is held open by another program) says so with the file, its folder,
// the cause and what to do, and gives 20001; the install choice is cleared
// so that Save as is left, and the installed file keeps its bytes.
TEST_F(MonitorDonePage, FailedMonitorInstallationSaysWhy) {
  TVxProfilingDonePage* page = Compute(kVxMonitorKind);
  const std::string held = Installed("Mon48 Held.icm");
  std::vector<std::string> boxes;
  ASSERT_EQ(Save(page, "Mon48 Held.icm", &boxes), kQsaOk);
  data_.isSaved = data_.profileSaved = 0;
  const std::string before = ReadBytes(held);
  HANDLE file = CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(Save(page, "Mon48 Held.icm", &boxes), kQsaAnsweredNo);
  CloseHandle(file);
  ASSERT_FALSE(boxes.empty());
  char folder[kQsaPathSize] = {};
  QsaGetColorDirectory(folder, true);
  EXPECT_EQ(boxes.back(), "The profile \"Mon48 Held.icm\" could not be installed for the display in " +
                              std::string(folder) +
                              ": another program is using the file. Close the file in that program, or choose "
                              "another name, then try again. You can also save it to a file with Save as... instead.");
  EXPECT_EQ(ReadBytes(held), before);
  EXPECT_EQ(data_.installAsSystemProfile, 0);
  EXPECT_EQ(data_.profileSaved, 0);
  EXPECT_EQ(data_.isSaved, 0);
  page->Close();
}

// While the monitor holds a pre-calibration's settings, what leaving does
// beyond dropping the unsaved profile is told (the main window's question
// leads with it) and nothing gives the monitor back; once the profile is
// installed nothing is at stake, nothing is told and the run is kept.
TEST_F(MonitorDonePage, LeavingTellsTheMonitorGoesBackUntilTheProfileIsInstalled) {
  TVxProfilingDonePage* page = Compute(kVxMonitorKind);
  data_.HoldPrecalibration();
  const std::string givenBack = QsaGetString(90074);
  EXPECT_EQ(data_.LeavingNote(), givenBack);
  EXPECT_EQ(data_.UnsavedWork(), kVxUnsavedProfile);
  EXPECT_EQ(data_.precalibrationHeld, 1);
  QsaDeleteFile(Installed("Mon48 Virtual.icm").c_str());
  std::vector<std::string> boxes;
  ASSERT_EQ(Save(page, "Mon48 Virtual.icm", &boxes), kQsaOk);
  EXPECT_EQ(data_.precalibrationHeld, 0);
  EXPECT_EQ(vxtune_->Count("updateDSDB 2"), 1u);
  EXPECT_EQ(data_.LeavingNote(), "");
  EXPECT_EQ(data_.UnsavedWork(), 0);
  EXPECT_EQ(vxtune_->Count("cancel"), 0u);
  page->Close();
}

// A monitor measured by the display colorimeter gets the summary; the
// reminder offers its interval by weeks; the comparison puts the start
// ramp and the new one into the video card in turn.
// McCamy's approximation of the correlated colour temperature, good to a
// few kelvin between 4000 and 8000 K.
double McCamyKelvin(const double xyz[3]) {
  const double sum = xyz[0] + xyz[1] + xyz[2], x = xyz[0] / sum, y = xyz[1] / sum;
  const double n = (x - 0.3320) / (0.1858 - y);
  return 449 * n * n * n + 3525 * n * n + 6823.3 * n + 5520.33;
}

double Number(const std::string& text) { return std::atof(text.c_str()); }

// The compare toggle shows its tick (its pressed pictures) and its text
// while the comparison is on, neither while it is off.
void ExpectCompareToggleShows(TVxProfilingDonePage* page, bool on) {
  const TVxToggleButton& toggle = page->CompareToggle();
  EXPECT_EQ(toggle.IsChecked(), on ? 1 : 0);
  EXPECT_EQ(toggle.ShownSet(), on ? 1 : 0) << "the tick drawn";
  EXPECT_EQ(toggle.GetLabel().GetText(), QsaGetString(on ? 90926 : 90927));
}

// The summary's gamut item is square and shows the chromaticity diagram
// (its light fill inside the spectral locus) under the black triangle of
// the profile's primaries.
void ExpectGamutDiagramShown(TVxProfilingDonePage* page) {
  ASSERT_NE(page->Gamut().GetBitmap(), nullptr) << "the diagram's picture";
  QsaRect item{};
  page->GetItemRect(11, &item);
  EXPECT_EQ(item.right - item.left, item.bottom - item.top) << "a square item";
  RedrawWindow(page->GetHWND(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  wizard_test::Pump();
  const std::vector<COLORREF> pixels =
      monitor_test::DrawnPixels(page->GetHWND(), RECT{item.left, item.top, item.right, item.bottom});
  size_t fill = 0, black = 0;
  for (COLORREF c : pixels) {
    fill += std::abs(GetRValue(c) - 226) < 12 && std::abs(GetGValue(c) - 236) < 12 && std::abs(GetBValue(c) - 250) < 8;
    black += GetRValue(c) < 40 && GetGValue(c) < 40 && GetBValue(c) < 40;
  }
  EXPECT_GT(fill, pixels.size() / 10) << "the diagram's area of visible colours";
  EXPECT_GT(black, size_t(item.right - item.left)) << "the triangle's lines";
}

// The ramp's curves on framed graph paper (grid lines in the diagram's
// grey), square above the diagram, as wide as it and clear of the page's
// right edge.
void ExpectCurveGraphFramed(TVxProfilingDonePage* page) {
  QsaRect curves{}, gamut{};
  page->GetItemRect(10, &curves);
  page->GetItemRect(11, &gamut);
  EXPECT_EQ(curves.right - curves.left, curves.bottom - curves.top) << "a square item";
  EXPECT_EQ(curves.left, gamut.left);
  EXPECT_EQ(curves.right, gamut.right);
  EXPECT_LE(curves.bottom, gamut.top);
  RECT client{};
  GetClientRect(page->GetHWND(), &client);
  EXPECT_LE(curves.right + 8, client.right) << "clear of the page's right edge";
  RedrawWindow(page->GetHWND(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  wizard_test::Pump();
  const auto grid = [](COLORREF c) {
    return std::abs(GetRValue(c) - 200) < 12 && std::abs(GetGValue(c) - 200) < 12 && std::abs(GetBValue(c) - 200) < 12;
  };
  const RECT edges[] = {{curves.left, curves.top, curves.right - 1, curves.top + 1},
                        {curves.left, curves.top, curves.left + 1, curves.bottom - 1},
                        {curves.right - 1, curves.top, curves.right, curves.bottom - 1}};
  for (const RECT& edge : edges) {
    const std::vector<COLORREF> pixels = monitor_test::DrawnPixels(page->GetHWND(), edge);
    const auto framed = std::count_if(pixels.begin(), pixels.end(), grid);
    EXPECT_GT(framed, long(pixels.size() * 8 / 10)) << "the frame at " << edge.left << "," << edge.top;
  }
}

TEST_F(MonitorDonePage, SummaryReminderAndComparison) {
  data_.startVideoLut = QsaNewVideoLut();  // the identity ramp, kept at the start
  data_.maxDaysCalibrationReminder = 3;
  // The chart's white and black as the measuring page keeps them.
  const double whiteRgb[3] = {255, 255, 255}, blackRgb[3] = {0, 0, 0};
  double black[3] = {};
  chart_.ui.Measure(whiteRgb, data_.measuredWhiteXYZ);
  chart_.ui.Measure(blackRgb, black);
  data_.whiteMeasured = data_.minLuminanceMeasured = 1;
  data_.minLuminance = black[1];
  TVxProfilingDonePage* page = Compute(kVxMonitorKind);
  EXPECT_EQ(page->InSummaryMode(), 1);
  // Each target beside what was reached, under the column headings.
  const auto text = [page](size_t row, int column) { return page->SummaryText(row, column).GetText(); };
  EXPECT_EQ(text(0, 1), "Target");
  EXPECT_EQ(text(0, 2), "Reached");
  EXPECT_EQ(text(1, 0), "White point");
  EXPECT_EQ(text(1, 1), "6500 K");
  EXPECT_NEAR(Number(text(1, 2)), McCamyKelvin(data_.measuredWhiteXYZ), 100) << text(1, 2);
  EXPECT_EQ(text(1, 2).substr(text(1, 2).size() - 2), " K");
  EXPECT_EQ(text(2, 1), "Not set");  // no target luminance chosen
  EXPECT_NEAR(Number(text(2, 2)), data_.measuredWhiteXYZ[1], 0.05) << text(2, 2);
  EXPECT_EQ(text(3, 1), "---");
  EXPECT_NEAR(Number(text(3, 2)), black[1], 0.005) << text(3, 2);
  EXPECT_EQ(text(4, 1), "2.2");
  ASSERT_EQ(data_.profileGammaValid, 1);
  EXPECT_NEAR(Number(text(4, 2)), data_.profileGamma, 0.005) << text(4, 2);
  EXPECT_EQ(text(5, 0), "Contrast");
  EXPECT_NEAR(Number(text(5, 2)), data_.measuredWhiteXYZ[1] / black[1], 1) << text(5, 2);
  EXPECT_EQ(page->ReminderToggle().IsChecked(), 1);
  EXPECT_EQ(page->ReminderChooser().GetSelection(), 1);
  ShowOnTop(page);
  Picture("monitor_profile_summary.jpg");
  ExpectGamutDiagramShown(page);
  ExpectCurveGraphFramed(page);
  ASSERT_EQ(page->ReminderChooser().GetCount(), 4);
  page->ReminderChooser().Select(2);
  EXPECT_EQ(page->ReminderChooser().GetSelection(), 2);
  page->OnItemClicked(7);
  EXPECT_EQ(data_.maxDaysCalibrationReminder, 14);
  page->OnItemClicked(6);
  EXPECT_EQ(data_.useCalibrationReminder, 0);
  EXPECT_FALSE(page->ReminderChooser().IsEnabled());

  uint16_t card[3][256];
  const auto cardIsNew = [&] {
    chart_.monitor.CardRamp(card[0], card[1], card[2]);
    return card[2][128] == chart_.ramp[2][128] && card[0][200] == chart_.ramp[0][200];
  };
  EXPECT_EQ(page->BeforeAfterButton().IsEnabled(), 0);
  ExpectCompareToggleShows(page, false);
  wizard_test::Click(*page, wizard_test::CentreOf(*page, 8));  // compare
  EXPECT_EQ(page->IsComparing(), 1);
  ExpectCompareToggleShows(page, true);
  Picture("monitor_profile_comparing.jpg");
  EXPECT_EQ(page->BeforeAfterButton().IsEnabled(), 1);
  page->OnItemClicked(9);  // before
  EXPECT_EQ(page->IsShowingStartRamp(), 1);
  EXPECT_FALSE(cardIsNew());
  EXPECT_EQ(card[1][128], 128 * 256);
  page->OnItemClicked(9);  // after
  EXPECT_TRUE(cardIsNew());
  page->OnItemClicked(9);
  wizard_test::Click(*page, wizard_test::CentreOf(*page, 8));  // leaving the comparison shows the new calibration again
  EXPECT_EQ(page->IsComparing(), 0);
  ExpectCompareToggleShows(page, false);
  EXPECT_TRUE(cardIsNew());
  page->Close();
}

// A display whose calibration greys show it clipping its lightest levels
// (the office panel with its contrast at the top, driving it 1.5 times)
// gets the summary's status saying so and what to do; at its own contrast
// it does not.
TEST_F(MonitorDonePage, TheSummarySaysWhenTheDisplayClipsItsLightestGreys) {
  const std::string clips = QsaGetString(90555);
  for (const int contrast : {50, 100}) {
    ManualClock clock;
    VirtualPanel panel;
    ASSERT_TRUE(VirtualPanelOfKind("office", &panel));
    VirtualMonitor monitor(&clock, panel);
    monitor.SetVcp(0x10, 40);  // readings inside the colorimeter's range
    monitor.SetVcp(0x12, contrast);
    clock.Advance(3600000);
    VirtualColorimeterUI ui(&monitor);
    MeasureCalibrationColors(ui, data_.calibrationXYZ);
    data_.calibrationValid = 1;
    TVxProfilingDonePage* page = Compute(kVxMonitorKind);
    const std::string status = page->StatusText().GetText();
    EXPECT_EQ(status.find(clips) != std::string::npos, contrast == 100) << contrast << ": " << status;
    if (contrast == 100) {
      EXPECT_EQ(status.find(QsaGetString(90554)), 0u) << status;  // after the profile's own status
      ShowOnTop(page);
      Picture("monitor_summary_clipping.jpg");
    }
    page->Close();
  }
}

// A projector's final page shows the summary as a monitor's does (its
// targets beside what was reached, the ramp's curves and the gamut) and
// offers no reminder.
TEST_F(MonitorDonePage, ProjectorSummaryWithoutReminder) {
  const double whiteRgb[3] = {255, 255, 255};
  chart_.ui.Measure(whiteRgb, data_.measuredWhiteXYZ);
  data_.whiteMeasured = 1;
  TVxProfilingDonePage* page = Compute(kVxProjectorKind);
  EXPECT_EQ(page->InSummaryMode(), 1);
  const auto text = [page](size_t row, int column) { return page->SummaryText(row, column).GetText(); };
  EXPECT_EQ(text(0, 1), "Target");
  EXPECT_EQ(text(1, 0), "White point");
  EXPECT_NEAR(Number(text(1, 2)), McCamyKelvin(data_.measuredWhiteXYZ), 100) << text(1, 2);
  EXPECT_NEAR(Number(text(2, 2)), data_.measuredWhiteXYZ[1], 0.05) << text(2, 2);
  EXPECT_EQ(text(4, 0), "Gamma");
  ASSERT_EQ(data_.profileGammaValid, 1);
  EXPECT_NEAR(Number(text(4, 2)), data_.profileGamma, 0.005) << text(4, 2);
  EXPECT_EQ(page->StatusText().GetText(), QsaGetString(90559));
  EXPECT_FALSE(page->ReminderToggle().IsAttached());
  ShowOnTop(page);
  Picture("projector_profile_summary.jpg");
  ExpectGamutDiagramShown(page);
  ExpectCurveGraphFramed(page);
  page->Close();
}

// Save as is offered for displays too: a click saves the profile where the
// file dialog says, and the page says where it went.
TEST_F(MonitorDonePage, SaveAsSavesADisplayProfileWhereTheUserChooses) {
  const std::string folder = std::string(TEST_OUTPUT_DIR) + "\\display_profiles";
  CreateDirectoryA(folder.c_str(), nullptr);
  for (int32_t kind : {kVxMonitorKind, kVxProjectorKind}) {
    SCOPED_TRACE(kind);
    const std::string name = kind == kVxProjectorKind ? "beamer.icc" : "desk.icc", path = folder + "\\" + name;
    QsaDeleteFile(path.c_str());
    data_.isSaved = data_.profileSaved = 0;
    TVxProfilingDonePage* page = Compute(kind);
    ShowOnTop(page);
    {
      wizard_test::FileDialogAnswerer answerer({path});
      wizard_test::Click(*page, wizard_test::CentreOf(*page, kVxProfileSaveAsItem));
      EXPECT_EQ(answerer.Dialogs().size(), 1u);
    }
    ASSERT_TRUE(QsaFileExists(path.c_str()));
    EXPECT_EQ(Read(path, chart_.ramp).stamp, kind == kVxProjectorKind ? kQsaStampDisplay : kQsaStampAllTags);
    EXPECT_EQ(data_.isSaved, 1);
    EXPECT_EQ(data_.profileSaved, 1);
    EXPECT_NE(page->StatusText().GetText().find(name), std::string::npos) << page->StatusText().GetText();
    EXPECT_NE(page->StatusText().GetText().find("display_profiles"), std::string::npos) << page->StatusText().GetText();
    if (kind == kVxMonitorKind) {
      Picture("monitor_profile_saved_as.jpg");
    }
    page->Close();
  }
}

}  // namespace
