// The profiling page and the final page under Wine: the offset chart's
// profile computed by the profiling page, which then asks for the next
// page; the final page saves it over an installed profile of the same
// name, installs it with the system's colour management, where it is
// found by its name.  Both pages are saved as pictures of the screen.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <utility>
#include <vector>

#include "colorlib/measure/meas_data.h"
#include "colorlib/measure/meas_settings.h"
#include "colorlib/measure/meas_text_writer.h"
#include "engine/api/tsmcore.h"
#include "framework/core/main_object.h"
#include "framework/core/object_list.h"
#include "framework/core/property_tree.h"
#include "framework/core/string_tables.h"
#include "framework/core/window_services.h"
#include "framework/platform/color_folder.h"
#include "framework/platform/file_selection.h"
#include "framework/platform/file_system.h"
#include "framework/platform/paths.h"
#include "framework/platform/tests/small_disk_win32.h"
#include "framework/platform/tests/unchangeable_file.h"
#include "wizard/core/tests/file_dialog_answerer.h"
#include "wizard/core/tests/held_file.h"
#include "wizard/core/tests/loaded_main_object.h"
#include "wizard/core/tests/message_box_answerer.h"
#include "wizard/core/tests/profile_calculation_support.h"
#include "wizard/core/tests/profile_files_support.h"
#include "wizard/core/tests/text_contrast.h"
#include "wizard/core/tests/wizard_window_support.h"
#include "wizard/core/vx_profiling_done_page_win32.h"
#include "wizard/core/vx_profiling_page_win32.h"
#include "wizard/core/vx_main_wizard_win32.h"
#include "wizard/core/vx_monitor_profile_status.h"
#include "wizard/core/vx_profile_calculation.h"
#include "wizard/core/vx_profile_check.h"
#include "wizard/core/vx_wizard.h"

namespace {

using wizard_test::kPageArea;
using wizard_test::kWizardWindow;
constexpr char kProfileName[] = "WizardCorePrinter.icm";

// A printer run with a printer to install for.
class PrinterData : public TVxProfilingData {
 public:
  const char* PrinterName() const override { return "Wizard Test Printer"; }
};

// Printer data with a printer of the name.
class NamedPrinterData : public TVxProfilingData {
 public:
  explicit NamedPrinterData(const char* printer) : printer_(printer) {}
  const char* PrinterName() const override { return printer_; }

 private:
  const char* printer_;
};

// A camera run in advanced mode that left more adjustments than the final
// page has rows for.
class ManyAdjustmentsCamera : public TVxProfilingData, public TVxCameraFacts {
 public:
  TVxCameraFacts* CameraFacts() override { return this; }
  bool InAdvancedMode() const override { return true; }
  std::vector<std::pair<std::string, std::string>> Adjustments() const override {
    std::vector<std::pair<std::string, std::string>> rows;
    for (int row = 1; row <= 8; ++row) rows.emplace_back("Caption " + std::to_string(row), std::to_string(row));
    return rows;
  }
  void OfferPicturePagesAgain() override {}
};

// The main wizard window: notes the commands its pages send.
class Host : public TVxDialog {
 public:
  Host() : TVxDialog(kWizardWindow) {}
  QsaStatus HandleCommand(TQsaEvent* event, int32_t command) override {
    commands.emplace_back(command, event ? event->GetParam() : 0);
    return TVxDialog::HandleCommand(event, command);
  }
  bool Received(int32_t command) const {
    for (const auto& sent : commands)
      if (sent.first == command) return true;
    return false;
  }
  std::vector<std::pair<int32_t, uintptr_t>> commands;
};

std::string InstalledPath() {
  char folder[kQsaPathSize] = {};
  QsaGetColorDirectory(folder, true);
  return std::string(folder) + "\\" + kProfileName;
}

// The profiling page under watch, the positions its bar took and the
// colour its window showed at the start of the bar past a fifth.
TVxProfilingPage* g_watched = nullptr;
std::vector<uint32_t> g_positions;
COLORREF g_shownAtAFifth = CLR_INVALID;

void CALLBACK WatchProgress(HWND, UINT, UINT_PTR, DWORD) {
  if (!g_watched || !g_watched->GetHWND()) return;
  const uint32_t position = g_watched->GetProgressBar().GetPosition();
  if (g_positions.empty() || position != g_positions.back()) g_positions.push_back(position);
  if (g_shownAtAFifth != CLR_INVALID || position <= 65535 / 5) return;
  QsaRect bar{};
  g_watched->GetItemRect(g_watched->GetProgressBar().GetItemId(), &bar);
  HDC surface = GetDC(g_watched->GetHWND());
  g_shownAtAFifth = GetPixel(surface, bar.left + (bar.right - bar.left) / 10, (bar.top + bar.bottom) / 2);
  ReleaseDC(g_watched->GetHWND(), surface);
}

// The synthetic display's profile computed, without options of the user's.
void ComputeSyntheticDisplayProfile(TVxProfilingData* data) {
  wizard_test::LoadSyntheticDisplay(data);
  wizard_test::BoxAnswerer answerer;
  TVxCalculationHooks hooks;
  hooks.optionsPath = "Z:\\nonexistent\\ProfilingOptions.txt";
  ASSERT_EQ(VxCalculateProfile(data, hooks), kQsaOk);
}

// A folder as a dialog or the page shows it, for comparison: no separator
// at the end, in one case.
std::string Comparable(std::string folder) {
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  for (char& c : folder) c = char(std::tolower(static_cast<unsigned char>(c)));
  return folder;
}

// The user's temporary and data folders elsewhere for a while, set in
// UTF-16 as the system gives them to a user of another name.
class MovedUserFolders {
 public:
  MovedUserFolders(const std::wstring& temporary, const std::wstring& data) {
    for (const std::wstring& folder : {temporary, data}) CreateDirectoryW(folder.c_str(), nullptr);
    Move(L"TMP", temporary);
    Move(L"TEMP", temporary);
    Move(L"APPDATA", data);
  }
  ~MovedUserFolders() {
    for (const auto& [name, value] : kept_) SetEnvironmentVariableW(name.c_str(), value.c_str());
  }

 private:
  void Move(const wchar_t* name, const std::wstring& folder) {
    wchar_t value[MAX_PATH] = {};
    GetEnvironmentVariableW(name, value, MAX_PATH);
    kept_.emplace_back(name, value);
    SetEnvironmentVariableW(name, folder.c_str());
  }
  std::vector<std::pair<std::wstring, std::wstring>> kept_;
};

bool ExistsUnderName(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A new empty folder below the tests' output, as a Windows path.
std::string EmptyFolder(const char* name) {
  std::string folder = TEST_OUTPUT_DIR;
  std::replace(folder.begin(), folder.end(), '/', '\\');
  folder += std::string("\\") + name;
  std::filesystem::remove_all(folder);
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

// The names of the folder's files.
std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// A profile's file name that makes its path in the folder 259 characters
// long, the longest Windows takes.
std::string NameAtThePathLimit(const std::string& folder) {
  return std::string(259 - folder.size() - 1 - 4, 'n') + ".icc";
}

std::string NameField(TVxProfilingDonePage* page) {
  char name[kQsaPathSize] = {};
  page->GetItemText(kVxProfileNameItem, name, sizeof name);
  return name;
}

std::string SavedText(const std::string& name, const std::string& folder) {
  return "The profile \"" + name + "\" was saved in " + folder + ".";
}

// The page's item clicked with the mouse, as a user clicks it.
void ClickItem(TVxProfilingDonePage* page, int16_t item) {
  wizard_test::Click(*page, wizard_test::CentreOf(*page, item));
  wizard_test::Pump();
}

}  // namespace

TEST(ProfilingPages, OffsetChartProfileComputedSavedAndInstalled) {
  wizard_test::SetUpPicturesAndStyles();
  wizard_test::RegisterGamutMappings();
  Host host;
  ASSERT_EQ(host.Create(0, nullptr, 0, 0), kQsaOk);
  TMainObj main;
  main.LoadPreferences();
  SetWindowPos(host.GetHWND(), HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  QsaSetMainWindow(host.GetHWND());
  PrinterData data;
  wizard_test::LoadPrinterChart(&data);
  data.profileSize = 1;

  auto* profiling = new TVxProfilingPage(&host, &data);
  ASSERT_EQ(profiling->Create(kQsaDialogChild, host.GetHWND(), kPageArea, 0), kQsaOk);
  profiling->Show();
  EXPECT_TRUE(host.Received(kVxCmdSuspendPolling));
  EXPECT_TRUE(profiling->IsBusy());
  EXPECT_EQ(profiling->CanGoNext(), 0);
  RedrawWindow(host.GetHWND(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  wizard_test::SaveScreenPicture(host.GetHWND(), std::string(TEST_OUTPUT_DIR) + "/profiling_page.jpg");
  {
    // The bar as the calculation moves it, seen by a timer that the
    // engine's progress steps let through, and what the page shows of it.
    g_watched = profiling;
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, WatchProgress);
    wizard_test::BoxAnswerer answerer;
    for (int tick = 0; tick < 6000 && !host.Received(kVxCmdNext); ++tick) wizard_test::Pump();
    KillTimer(nullptr, timer);
    g_watched = nullptr;
  }
  EXPECT_GE(g_positions.size(), 5u) << "the calculation moves the progress bar";
  EXPECT_TRUE(std::is_sorted(g_positions.begin(), g_positions.end())) << ::testing::PrintToString(g_positions);
  EXPECT_EQ(g_shownAtAFifth, GetSysColor(COLOR_HIGHLIGHT)) << "the bar is seen on the page";
  ASSERT_TRUE(host.Received(kVxCmdNext));
  EXPECT_FALSE(profiling->IsBusy());
  EXPECT_EQ(data.checkFailed, 0);
  ASSERT_NE(data.engineHandle, nullptr);
  profiling->Close();
  profiling->Release();

  // An installed profile of the same name is replaced (the question is
  // answered Yes); the printer install toggle is on.
  const std::string installed = InstalledPath();
  QsaDeleteFile(installed.c_str());
  ASSERT_EQ(TSMExportProfile(data.engineHandle, installed.c_str()), kQsaOk);
  data.installAsSystemProfile = 1;
  auto* done = new TVxProfilingDonePage(&host, &data);
  ASSERT_EQ(done->Create(kQsaDialogChild, host.GetHWND(), kPageArea, 0), kQsaOk);
  done->Show();
  char proposed[kQsaPathSize] = {};
  done->GetItemText(kVxProfileNameItem, proposed, sizeof proposed);
  EXPECT_EQ(std::string(proposed).rfind("Wizard Test Printer_", 0), 0u) << proposed;
  EXPECT_TRUE(host.Received(kVxCmdResumePolling));
  // A name pasted with characters a file name cannot hold loses all of
  // them on its one change notice (the edit control's own message).
  for (const auto& [pasted, left] : {std::pair{"a/b:c", "abc"}, std::pair{"..\\..\\Evil.icm", "....Evil.icm"}}) {
    SendDlgItemMessageA(done->GetHWND(), kVxProfileNameItem, EM_SETSEL, 0, -1);
    SendDlgItemMessageA(done->GetHWND(), kVxProfileNameItem, EM_REPLACESEL, TRUE, LPARAM(pasted));
    char name[kQsaPathSize] = {};
    done->GetItemText(kVxProfileNameItem, name, sizeof name);
    EXPECT_STREQ(name, left) << pasted;
  }
  done->SetItemText(kVxProfileNameItem, kProfileName, 0);
  RedrawWindow(host.GetHWND(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  wizard_test::SaveScreenPicture(host.GetHWND(), std::string(TEST_OUTPUT_DIR) + "/profiling_done_page.jpg");
  std::vector<std::string> boxes;
  {
    wizard_test::BoxAnswerer answerer(IDYES);
    done->OnNext();
    wizard_test::PumpUntil([&] { return host.Received(kVxCmdNext) && answerer.Texts().size() >= 2; });
    boxes = answerer.Texts();
  }
  EXPECT_TRUE(host.Received(kVxCmdNext));
  EXPECT_EQ(data.isSaved, 1);
  EXPECT_GE(boxes.size(), 2u);  // replace the installed one? and the confirmation
  EXPECT_EQ(wizard_test::ProfileDescription(installed), "WizardCorePrinter");
  EXPECT_TRUE(wizard_test::ListedBySystem(kProfileName));
  // Nor the old one set aside, under its name with the last character replaced.
  EXPECT_FALSE(QsaFileExists((installed.substr(0, installed.size() - 1) + "~").c_str()));
  char temp[MAX_PATH + 1] = {};
  GetTempPathA(sizeof temp, temp);
  EXPECT_FALSE(QsaFileExists((std::string(temp) + kProfileName).c_str()));  // no export copy left
  EXPECT_STREQ(QsaGetStringProperty(main.GetPreferences(), done->GetNamer().preferenceKey, ""),
               done->GetNamer().preferenceValue);
  // lcms2 reads the installed profile afterwards (a test of its own).
  EXPECT_TRUE(CopyFileA(installed.c_str(), (std::string(TEST_OUTPUT_DIR) + "/wizard_installed_printer.icc").c_str(), FALSE));
  done->Close();
  done->Release();
  QsaSetMainWindow(nullptr);
  host.Close();
}

// The instrument going away cancels the calculation and keeps the page;
// a calculation that fails says so and goes back to the wizard's first
// step when the chart is not measured by the wizard.
TEST(ProfilingPages, CancelStaysAndFailureGoesBack) {
  wizard_test::SetUpPicturesAndStyles();
  wizard_test::RegisterGamutMappings();
  for (bool cancel : {true, false}) {
    SCOPED_TRACE(cancel);
    Host host;
    ASSERT_EQ(host.Create(kQsaDialogHidden, nullptr, 0, 0), kQsaOk);
    TVxProfilingData data;
    wizard_test::LoadPrinterChart(&data, 60);
    if (!cancel) QsaMeasDataSetCount(data.sampleData, 30);  // measurements that do not fit the chart
    auto* page = new TVxProfilingPage(&host, &data);
    ASSERT_EQ(page->Create(kQsaDialogChild, host.GetHWND(), kPageArea, 0), kQsaOk);
    if (cancel) QsaSendCommandTo(page, kVxCmdConnectionChanged, 0);
    std::vector<std::string> boxes;
    {
      wizard_test::BoxAnswerer answerer;
      for (int tick = 0; tick < 3000 && !host.Received(kVxCmdResumePolling); ++tick) wizard_test::Pump();
      boxes = answerer.Texts();
    }
    EXPECT_TRUE(host.Received(kVxCmdResumePolling));
    EXPECT_FALSE(page->IsBusy());
    EXPECT_FALSE(host.Received(kVxCmdNext));
    EXPECT_FALSE(host.Received(kVxCmdBack));
    EXPECT_EQ(host.Received(kVxCmdGoToStep), !cancel);
    if (!cancel) {
      EXPECT_EQ(host.commands.back().second, 0u);  // 5017 last, after 5014 with step 2
    }
    for (const auto& sent : host.commands) {
      if (sent.first == kVxCmdGoToStep) {
        EXPECT_EQ(sent.second, 2u);
      }
    }
    EXPECT_EQ(boxes.size(), cancel ? 0u : 1u);
    if (!cancel) EXPECT_EQ(boxes, std::vector<std::string>{QsaGetString(90855)});  // what to do with the file
    page->Close();
    page->Release();
    host.Close();
  }
}

// Measurements that cannot be written to the temporary folder: the box
// names the folder instead of blaming the loaded measurement file, and the
// wizard goes back one page, not to the file's step.
TEST(ProfilingPages, AnUnwritableTemporaryFolderIsNamedAndNoFileBlamed) {
  wizard_test::SetUpPicturesAndStyles();
  wizard_test::RegisterGamutMappings();
  const std::wstring missing = L"Z:\\nonexistent folder\\Temp\\";
  Host host;
  ASSERT_EQ(host.Create(kQsaDialogHidden, nullptr, 0, 0), kQsaOk);
  PrinterData data;
  wizard_test::LoadPrinterChart(&data, 60);
  std::vector<std::string> boxes;
  {
    MovedUserFolders folders(missing, L"Z:\\nonexistent folder\\AppData");
    auto* page = new TVxProfilingPage(&host, &data);
    ASSERT_EQ(page->Create(kQsaDialogChild, host.GetHWND(), kPageArea, 0), kQsaOk);
    wizard_test::BoxAnswerer answerer(
        {IDOK}, 0, wizard_test::PictureOfBox(std::string(TEST_OUTPUT_DIR) + "/unwritable_temporary_folder.jpg"));
    for (int tick = 0; tick < 3000 && !host.Received(kVxCmdResumePolling); ++tick) wizard_test::Pump();
    boxes = answerer.Texts();
    page->Close();
    page->Release();
  }
  char expected[1024];
  std::snprintf(expected, sizeof expected, QsaGetString(90857), "Z:\\nonexistent folder\\Temp\\");
  EXPECT_EQ(boxes, std::vector<std::string>{expected});
  EXPECT_TRUE(host.Received(kVxCmdBack));
  EXPECT_FALSE(host.Received(kVxCmdGoToStep));
  host.Close();
}

// A printer chart measured here whose profile the engine cannot compute
// (its measurements do not fit the chart: strip 8 holds strip 3's colours
// and the set lost its second half): the box names the strip furthest from
// the chart and says what to do, the strip is marked to be measured again,
// and the wizard goes back to the measuring page.
TEST(ProfilingPages, AFailedPrinterProfileSendsTheUserToTheStripToMeasureAgain) {
  wizard_test::SetUpPicturesAndStyles();
  wizard_test::RegisterGamutMappings();
  struct MeasuringPrinter : TVxProfilingData {
    int32_t MeasuresChart() const override { return 1; }
  } data;
  constexpr int32_t kPerRow = 10, kWrong = 7, kSwiped = 2;
  wizard_test::LoadPrinterChart(&data, 60);
  data.referenceData->rowLength = data.sampleData->rowLength = kPerRow;
  data.patchesPerRow = kPerRow;  // as the measuring page's sample set has them
  data.rowCount = 6;
  data.patchCount = 60;
  for (int32_t i = 0; i < 60; ++i) data.SetPatchMeasured(i);
  for (int32_t row = 0; row < 6; ++row) {
    double values[10] = {};
    QsaMeasDataGetPatch(data.sampleData, row * kPerRow + kSwiped, values);
    QsaMeasDataSetPatch(data.sampleData, row * kPerRow + kWrong, values);
  }
  QsaMeasDataSetCount(data.sampleData, 30);
  Host host;
  ASSERT_EQ(host.Create(kQsaDialogHidden, nullptr, 0, 0), kQsaOk);
  auto* page = new TVxProfilingPage(&host, &data);
  ASSERT_EQ(page->Create(kQsaDialogChild, host.GetHWND(), kPageArea, 0), kQsaOk);
  std::vector<std::string> boxes;
  {
    wizard_test::BoxAnswerer answerer;
    for (int tick = 0; tick < 3000 && !host.Received(kVxCmdResumePolling); ++tick) wizard_test::Pump();
    boxes = answerer.Texts();
  }
  char expected[512];
  std::snprintf(expected, sizeof expected, QsaGetString(90854), kWrong + 1);
  EXPECT_EQ(boxes, std::vector<std::string>{expected});
  EXPECT_FALSE(data.ColumnMeasured(kWrong));
  EXPECT_EQ(data.NextColumnToMeasure(), kWrong);
  EXPECT_EQ(data.CountPatchErrors(), 6);  // the strip's six patches
  EXPECT_TRUE(data.ColumnMeasured(kSwiped));
  bool toMeasuring = false;
  for (const auto& sent : host.commands) toMeasuring |= sent.first == kVxCmdGoToStep && sent.second == 8u;
  EXPECT_TRUE(toMeasuring) << "back to the printer wizard's measuring step";
  page->Close();
  page->Release();
  host.Close();
}

// A scanner whose measured reference holds a patch in error: the check's
// question answered No (measure the reference again) takes the wizard to
// the reference's measuring step, not back to the page before.
TEST(ProfilingPages, DeclinedScannerProfileGoesToTheReferencesMeasuring) {
  wizard_test::SetUpPicturesAndStyles();
  wizard_test::RegisterGamutMappings();
  struct MeasuredScannerData : TVxProfilingData {
    bool IsScannerWizardData() const override { return true; }
    int32_t MeasuresChart() const override { return 1; }
  } data;
  // The synthetic display's run as a scanner's: its RGB values the scan,
  // its measurements the reference, the first of which is far off.
  wizard_test::LoadSyntheticDisplay(&data);
  std::swap(data.referenceData, data.sampleData);
  data.deviceKind = kVxDeviceScanner;
  ASSERT_EQ(QsaMeasDataConvertWith(data.referenceData, kQsaSigLab, QsaConvertPatchCallback), kQsaOk);
  const double wrong[10] = {50, 80, 0};
  ASSERT_EQ(QsaMeasDataSetPatch(data.referenceData, 0, wrong), kQsaOk);
  ASSERT_EQ(data.ResetPatchFlags(), kQsaOk);
  Host host;
  ASSERT_EQ(host.Create(kQsaDialogHidden, nullptr, 0, 0), kQsaOk);
  auto* page = new TVxProfilingPage(&host, &data);
  ASSERT_EQ(page->Create(kQsaDialogChild, host.GetHWND(), kPageArea, 0), kQsaOk);
  std::vector<std::string> boxes;
  {
    wizard_test::BoxAnswerer answerer(IDNO);
    for (int tick = 0; tick < 6000 && !host.Received(kVxCmdResumePolling); ++tick) wizard_test::Pump();
    boxes = answerer.Texts();
  }
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], QsaGetString(kVxTextRemeasureReference));
  EXPECT_FALSE(host.Received(kVxCmdBack));
  EXPECT_FALSE(host.Received(kVxCmdNext));
  std::vector<uintptr_t> steps;
  for (const auto& sent : host.commands)
    if (sent.first == kVxCmdGoToStep) steps.push_back(sent.second);
  EXPECT_EQ(steps, std::vector<uintptr_t>{4});
  EXPECT_EQ(data.remeasureAllowance, 1);
  page->Close();
  page->Release();
  host.Close();
}

// A monitor profile saved by the final page is installed and associated
// with the screen's monitor; the screen's profile status then finds it,
// made by this suite and new.
TEST(ProfilingPages, MonitorProfileInstalledForTheScreen) {
  wizard_test::SetUpPicturesAndStyles();
  wizard_test::RegisterGamutMappings();
  Host host;
  ASSERT_EQ(host.Create(kQsaDialogHidden, nullptr, 0, 0), kQsaOk);
  TVxProfilingData data;
  ASSERT_NO_FATAL_FAILURE(ComputeSyntheticDisplayProfile(&data));
  data.installAsSystemProfile = 1;
  auto* done = new TVxProfilingDonePage(&host, &data);
  ASSERT_EQ(done->Create(kQsaDialogChild, host.GetHWND(), kPageArea, 0), kQsaOk);
  done->SetItemText(kVxProfileNameItem, "WizardCoreMonitor.icm", 0);
  // Saved twice: the second time replaces the profile installed the first.
  char folder[kQsaPathSize] = {};
  QsaGetColorDirectory(folder, true);
  QsaDeleteFile((std::string(folder) + "\\WizardCoreMonitor.icm").c_str());
  for (size_t asked : {1u, 2u}) {
    wizard_test::BoxAnswerer answerer(IDYES);
    EXPECT_EQ(done->SaveAndInstallProfile(0), kQsaOk);
    EXPECT_EQ(answerer.Texts().size(), asked);
  }
  EXPECT_EQ(data.isSaved, 1);
  // Other profiles may be associated with the screen as well and come
  // first: the status is checked on this one, which the screen has too.
  const std::vector<std::string> associated = wizard_test::ScreenProfiles();
  EXPECT_NE(std::find(associated.begin(), associated.end(), "WizardCoreMonitor.icm"), associated.end());
  TVxMonitorProfileStatus status(30);
  status.CheckFile((std::string(folder) + "\\WizardCoreMonitor.icm").c_str());
  EXPECT_EQ(status.readable, 1);
  EXPECT_EQ(status.madeByUs, 1);
  EXPECT_TRUE(status.IsUpToDate());
  EXPECT_STREQ(status.GetDescription(), "WizardCoreMonitor");
  wizard_test::DisassociateFromScreen({"WizardCoreMonitor.icm"});
  done->Close();
  done->Release();
  host.Close();
}

// A printer profile saved with Save as in a folder of long names without
// blanks: the page's status says where, every character of the path shown
// within the status item (broken inside the path, its backslashes kept).
// A name of 120 Cyrillic characters, and the name of a path of 259
// characters (the longest the system takes), are told whole too, within
// the status item (their folder may give way in its middle, "...").  A
// name of 125 Cyrillic characters (the longest the host's disk takes under
// Wine) gives way in its middle instead of the folder's start and last
// folder, so that the status still says where it went (it said "was saved
// in ....").
TEST(ProfilingPages, ALongSavedPathShowsWholeInTheStatus) {
  wizard_test::SetUpPicturesAndStyles();
  wizard_test::RegisterGamutMappings();
  Host host;
  ASSERT_EQ(host.Create(0, nullptr, 0, 0), kQsaOk);
  TVxProfilingData data;
  ASSERT_NO_FATAL_FAILURE(ComputeSyntheticDisplayProfile(&data));
  data.deviceKind = kVxDevicePrinter;  // a printer without a printer to install for: the status text shows
  std::string folder = TEST_OUTPUT_DIR;
  std::replace(folder.begin(), folder.end(), '/', '\\');
  for (const char* name : {"Profiles_of_the_office_printers_downstairs", "Kept_for_the_December_proofs"}) {
    folder += std::string("\\") + name;
    CreateDirectoryA(folder.c_str(), nullptr);
  }
  std::string cyrillic, longName;
  for (int i = 0; i < 120; ++i) cyrillic += "\xD0\x96";  // "Zhe"
  std::string wideCyrillic;  // 125 of the wide "Shcha": as many as the host's disk takes in a name under Wine
  for (int i = 0; i < 125; ++i) wideCyrillic += "\xD0\xA9";
  while (folder.size() + 1 + longName.size() < 259 - 4) longName += "Office_Proofer_Glossy_Paper_";
  longName = longName.substr(0, 259 - 4 - folder.size() - 1) + ".icc";
  const struct {
    std::string name;
    const char* picture;
    bool nameWhole;
  } saves[] = {
      {"Office_Proofer_Glossy_Paper.icc", "profiling_done_page_long_path.jpg", true},
      {cyrillic + ".icc", "profiling_done_page_cyrillic_name.jpg", true},
      {longName, "profiling_done_page_longest_path.jpg", true},
      {wideCyrillic + ".icc", "profiling_done_page_longest_cyrillic_name.jpg", false},
  };
  // The folder's start and its last folder, which every status shows.
  const std::string start = folder.substr(0, folder.find('\\', 1) + 1), last = folder.substr(folder.rfind('\\'));
  for (const auto& save : saves) {
    SCOPED_TRACE(save.name);
    const std::string path = folder + "\\" + save.name;
    QsaDeleteFile(path.c_str());
    auto* done = new TVxProfilingDonePage(&host, &data);
    ASSERT_EQ(done->Create(kQsaDialogChild, host.GetHWND(), kPageArea, 0), kQsaOk);
    done->Show();
    {
      wizard_test::FileDialogAnswerer answerer({path});
      ASSERT_EQ(done->OnItemClicked(kVxProfileSaveAsItem), kQsaOk);
    }
    ASSERT_TRUE(QsaFileExists(path.c_str()));
    RedrawWindow(host.GetHWND(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    wizard_test::Pump();
    wizard_test::SaveScreenPicture(host.GetHWND(), std::string(TEST_OUTPUT_DIR) + "/" + save.picture);
    const TVxStaticTextControl& status = done->StatusText();
    const std::string head = "The profile \"" + save.name + "\" was saved in ", text = status.GetText();
    EXPECT_EQ(text.substr(0, head.size()) == head, save.nameWhole) << text;
    EXPECT_NE(text.find("\" was saved in " + start), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - last.size() - 1), last + ".") << text;
    if (save.name == "Office_Proofer_Glossy_Paper.icc") {
      EXPECT_EQ(status.GetText(), head + folder + ".");
      std::string joined = status.GetWrappedText();
      joined.erase(std::remove(joined.begin(), joined.end(), '\n'), joined.end());
      EXPECT_NE(joined.find(folder), std::string::npos) << status.GetWrappedText();
    }
    QsaRect item{}, needed{};
    done->GetItemRect(3, &item);
    status.MeasureLines(status.GetWrappedText(), &needed);
    EXPECT_LE(needed.right, item.right - item.left) << status.GetWrappedText();
    EXPECT_LE(needed.bottom, item.bottom - item.top) << status.GetWrappedText();
    QsaDeleteFile(path.c_str());
    done->Close();
    done->Release();
  }
  host.Close();
}

// A scanner's final page says which patch the profile took as the chart's
// white: the paper white, not the light blue patch whose scan has the
// largest channel sum and is as light; without a scan it says nothing.
TEST(ProfilingPages, TheScannerPageNamesThePatchTakenAsWhite) {
  wizard_test::SetUpPicturesAndStyles();
  struct Patch {
    const char* name;
    double lab[3], rgb[3];
  };
  const Patch chart[] = {
      {"A12", {95.7, -2.1, -18.0}, {232, 246, 255}},  // light blue
      {"GS0", {96.5, -0.4, 1.2}, {243, 244, 241}},     // paper white
      {"GS12", {66.8, -0.7, -0.5}, {160, 161, 160}},
      {"GS23", {20.1, 0.3, -0.2}, {40, 40, 41}},
  };
  for (bool scanned : {true, false}) {
    SCOPED_TRACE(scanned ? "scanned" : "not scanned yet");
    Host host;
    ASSERT_EQ(host.Create(kQsaDialogHidden, nullptr, 0, 0), kQsaOk);
    TVxProfilingData data;
    data.deviceKind = kVxDeviceScanner;
    const int count = int(std::size(chart));
    data.referenceData = QsaMeasDataNew(kQsaSigLab, count, 0);
    if (scanned) data.sampleData = QsaMeasDataNew(kQsaSigRGB, count, 0);
    for (int i = 0; i < count; ++i) {
      const Patch& patch = chart[i];
      double lab[10] = {patch.lab[0], patch.lab[1], patch.lab[2]}, rgb[10] = {patch.rgb[0], patch.rgb[1], patch.rgb[2]};
      ASSERT_EQ(QsaMeasDataSetPatch(data.referenceData, i, lab), kQsaOk);
      ASSERT_EQ(QsaMeasDataSetPatchName(data.referenceData, i, patch.name), kQsaOk);
      if (scanned) ASSERT_EQ(QsaMeasDataSetPatch(data.sampleData, i, rgb), kQsaOk);
    }
    auto* done = new TVxProfilingDonePage(&host, &data);
    ASSERT_EQ(done->Create(kQsaDialogChild, host.GetHWND(), kPageArea, 0), kQsaOk);
    EXPECT_EQ(done->StatusText().GetText(),
              scanned ? "The profile takes patch GS0 (L* 96.5, a* -0.4, b* 1.2) as the white of the chart." : "");
    done->Close();
    done->Release();
    host.Close();
  }
}

// The proposed name by device kind and printer; Next goes on whether the
// profile was saved or not (the main window asks before the wizard ends
// with it unsaved).
TEST(ProfilingPages, ProposedNamesAndNextWithTheProfileUnsaved) {
  wizard_test::SetUpPicturesAndStyles();
  struct Case {
    int32_t kind;
    const char* printer;  // null: no printer wizard data
    const char* begins;
  };
  const Case cases[] = {
      {kVxDeviceScanner, nullptr, "Scanner_"},
      {kVxDeviceMonitor, nullptr, "Monitor_"},
      {kVxDeviceCamera, nullptr, "Camera_"},
      {kVxDevicePrinter, nullptr, "PrinterTC918_"},
      {kVxDevicePrinter, "  Office\\Laser:2/B", "Office Laser 2 B_"},
      {kVxDevicePrinter, "No printer", "CMYK printer_"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.begins);
    Host host;
    ASSERT_EQ(host.Create(kQsaDialogHidden, nullptr, 0, 0), kQsaOk);
    TVxProfilingData plain;
    NamedPrinterData printer(c.printer);
    TVxProfilingData& data = c.printer ? printer : plain;
    data.deviceKind = c.kind;
    data.chartName = "TC918";
    data.referenceData = QsaMeasDataNew(kQsaSigCMYK, 4, 0);
    auto* done = new TVxProfilingDonePage(&host, &data);
    ASSERT_EQ(done->Create(kQsaDialogChild, host.GetHWND(), kPageArea, 0), kQsaOk);
    char proposed[kQsaPathSize] = {};
    done->GetItemText(kVxProfileNameItem, proposed, sizeof proposed);
    EXPECT_EQ(std::string(proposed).rfind(c.begins, 0), 0u) << proposed;
    EXPECT_EQ(std::string(proposed).substr(std::strlen(proposed) - 4), ".icc");
    if (c.kind == kVxDeviceScanner) {
      wizard_test::BoxAnswerer answerer(IDNO);
      done->OnNext();
      EXPECT_EQ(answerer.Texts(), std::vector<std::string>{});
      EXPECT_TRUE(host.Received(kVxCmdNext));
    }
    done->Close();
    done->Release();
    host.Close();
  }
}

// The final page shows a camera's adjustments in the six rows it holds, in
// their order; those past them are left out.
TEST(ProfilingPages, CameraAdjustmentsPastTheRowsAreLeftOut) {
  wizard_test::SetUpPicturesAndStyles();
  Host host;
  ASSERT_EQ(host.Create(kQsaDialogHidden, nullptr, 0, 0), kQsaOk);
  ManyAdjustmentsCamera data;
  data.deviceKind = kVxDeviceCamera;
  data.referenceData = QsaMeasDataNew(kQsaSigLab, 4, 0);
  auto* done = new TVxProfilingDonePage(&host, &data);
  ASSERT_EQ(done->Create(kQsaDialogChild, host.GetHWND(), kPageArea, 0), kQsaOk);
  for (int row = 0; row < 6; ++row) {
    EXPECT_EQ(done->AdjustmentText(2 * row).GetText(), "Caption " + std::to_string(row + 1));
    EXPECT_EQ(done->AdjustmentText(2 * row + 1).GetText(), std::to_string(row + 1));
  }
  done->Close();
  done->Release();
  host.Close();
}

namespace {

// The final page's saving: the English texts, a wizard window, the main
// object's preferences and pages shown in the window.
class ProfileSaving : public testing::Test {
 protected:
  void SetUp() override {
    wizard_test::SetUpPicturesAndStyles();
    wizard_test::RegisterGamutMappings();
    QsaLoadStrings("English");
    main_ = std::make_unique<LoadedMainObject>();
    host_ = std::make_unique<Host>();
    ASSERT_EQ(host_->Create(0, nullptr, 0, 0), kQsaOk);
  }
  void TearDown() override { host_->Close(); }
  TVxProfilingDonePage* ShowPage(TVxProfilingData* data) {
    auto* done = new TVxProfilingDonePage(host_.get(), data);
    EXPECT_EQ(done->Create(kQsaDialogChild, host_->GetHWND(), kPageArea, 0), kQsaOk);
    done->Show();
    return done;
  }
  static void Drop(TVxProfilingDonePage* done) {
    done->Close();
    done->Release();
  }
  QsaPropertyTree* Preferences() const { return main_->Preferences(); }
  HWND Window() const { return host_->GetHWND(); }
  bool WentOn() const { return host_->Received(kVxCmdNext); }
  Host* TheHost() const { return host_.get(); }

 private:
  std::unique_ptr<LoadedMainObject> main_;
  std::unique_ptr<Host> host_;
};


// The questions whose Yes gives up the profile answered with Return, as a
// user who presses it at once: No, and the profile stays as it was.  The
// printer's install over a profile of the same name keeps the installed
// one; Back while the profile is computed lets the calculation go on.
// (Next and quitting with the profile unsaved: the ways-out table.)
TEST_F(ProfileSaving, QuestionsThatGiveUpTheProfileKeepItOnReturn) {
  const std::string installed = InstalledPath();
  const std::string replace = std::string("A profile named \"") + kProfileName + "\" is already installed. Replace it?";
  const struct {
    const char* what;
    int32_t kind;
    std::function<bool(TVxProfilingDonePage*)> ask;  // what was left there to keep
    std::string asked;
  } questions[] = {
      {"installing over a profile of the name", kVxDevicePrinter,
       [&](TVxProfilingDonePage* done) {
         std::ifstream in(installed, std::ios::binary);
         const std::string before((std::istreambuf_iterator<char>(in)), {});
         in.close();
         done->SetItemText(kVxProfileNameItem, kProfileName, 0);
         done->OnNext();
         std::ifstream after(installed, std::ios::binary);
         return !before.empty() && std::string((std::istreambuf_iterator<char>(after)), {}) == before;
       },
       replace},
  };
  for (const auto& q : questions) {
    SCOPED_TRACE(q.what);
    PrinterData data;
    ASSERT_NO_FATAL_FAILURE(ComputeSyntheticDisplayProfile(&data));
    data.deviceKind = q.kind;
    data.installAsSystemProfile = q.kind == kVxDevicePrinter;
    QsaDeleteFile(installed.c_str());
    ASSERT_EQ(TSMExportProfile(data.engineHandle, installed.c_str()), kQsaOk);  // installed before
    TVxProfilingDonePage* done = ShowPage(&data);
    bool kept = false;
    std::vector<std::string> asked;
    {
      wizard_test::BoxAnswerer answerer(wizard_test::kReturnKey);
      kept = q.ask(done);
      asked = answerer.Texts();
    }
    EXPECT_EQ(asked, std::vector<std::string>{q.asked});
    EXPECT_TRUE(kept);
    EXPECT_EQ(data.isSaved, 0);
    EXPECT_FALSE(WentOn());
    Drop(done);
  }
  QsaDeleteFile(installed.c_str());

  // Back pressed while the profile is computed: the calculation, asked at
  // its next progress step, goes on to its profile.
  class BackWhileComputing : public TVxProfilingPage {
   public:
    using TVxProfilingPage::TVxProfilingPage;
    QsaStatus CalculateProfile() override {
      OnBack();
      return ProfilingProgress(this, 0.5f) ? kQsaCancelled : kQsaOk;
    }
  };
  TVxProfilingData data;
  wizard_test::LoadPrinterChart(&data, 60);
  auto* page = new BackWhileComputing(TheHost(), &data);
  const auto& sent = TheHost()->commands;
  const size_t before = sent.size();
  {
    wizard_test::BoxAnswerer answerer(wizard_test::kReturnKey);
    ASSERT_EQ(page->Create(kQsaDialogChild, Window(), kPageArea, 0), kQsaOk);
    // The page's work ends with Next, or with the polling resumed.
    wizard_test::PumpUntil(
        [&] {
          return std::any_of(sent.begin() + before, sent.end(),
                             [](const auto& c) { return c.first == kVxCmdNext || c.first == kVxCmdResumePolling; });
        },
        60000);
    EXPECT_EQ(answerer.Texts(), std::vector<std::string>{QsaGetString(90723)});
  }
  EXPECT_TRUE(WentOn()) << "the calculation stopped";
  EXPECT_EQ(data.profileComputed, 1);
  page->Close();
  page->Release();
}

// Save as offers the name on the page, under a title, in the folder where
// this wizard's profiles went last (the colour folder at first): the
// scanner is not offered the printer's file or folder, nor the printer the
// scanner's.  After the save the page says where the profile went, and
// the folder holds the profile alone, also where its path is as long as
// the system takes.
TEST_F(ProfileSaving, SaveAsOffersThePagesNameInTheWizardsOwnFolder) {
  for (const char* wizard : {"Printer", "Scanner"})
    for (const char* part : {"File", "Folder"})
      QsaRemoveProperty(Preferences(), (std::string("TVxSaveProfileLocation_") + wizard + part).c_str());
  TVxProfilingData data;
  ASSERT_NO_FATAL_FAILURE(ComputeSyntheticDisplayProfile(&data));
  const std::string printers = EmptyFolder("printer_profiles"), scanners = EmptyFolder("scanner_profiles");
  const std::string colour = QsaGetColorFolderPath();
  const struct {
    int32_t kind;
    std::string folder, name, offeredFolder;
  } saves[] = {
      {kVxDevicePrinter, printers, "table.icc", colour},
      {kVxDeviceScanner, scanners, "flatbed.icc", colour},
      {kVxDeviceScanner, scanners, "flatbed_2.icc", scanners},
      {kVxDevicePrinter, printers, "table_2.icc", printers},
      {kVxDevicePrinter, printers, NameAtThePathLimit(printers), printers},
  };
  for (const auto& save : saves) {
    SCOPED_TRACE(save.name);
    data.deviceKind = save.kind;
    data.isSaved = 0;
    TVxProfilingDonePage* done = ShowPage(&data);
    const std::string proposed = NameField(done);
    std::vector<wizard_test::FileDialogAnswerer::Shown> dialogs;
    {
      wizard_test::FileDialogAnswerer answerer({save.folder + "\\" + save.name});
      ClickItem(done, kVxProfileSaveAsItem);
      dialogs = answerer.Dialogs();
    }
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, "Save the profile");
    EXPECT_EQ(dialogs[0].proposed, proposed);
    EXPECT_EQ(Comparable(dialogs[0].folder), Comparable(save.offeredFolder));
    EXPECT_TRUE(QsaFileExists((save.folder + "\\" + save.name).c_str()));
    EXPECT_EQ(data.isSaved, 1);
    EXPECT_EQ(done->StatusText().GetText(), SavedText(save.name, save.folder));
    Drop(done);
  }
  EXPECT_EQ(Names(printers), (std::set<std::string>{"table.icc", "table_2.icc", NameAtThePathLimit(printers)}));
  EXPECT_EQ(Names(scanners), (std::set<std::string>{"flatbed.icc", "flatbed_2.icc"}));
}

// Save as onto a file that is there asks first, in the program's words:
// No shows the dialog again, whose Cancel leaves the file as it was; Yes
// replaces it with the profile.
TEST_F(ProfileSaving, SaveAsOntoAnExistingFileAsksFirst) {
  TVxProfilingData data;
  ASSERT_NO_FATAL_FAILURE(ComputeSyntheticDisplayProfile(&data));
  data.deviceKind = kVxDeviceScanner;
  const std::string folder = EmptyFolder("replaced_profiles"), path = folder + "\\elsewhere.icc";
  const std::string question = "The folder " + folder + " already holds a file named \"elsewhere.icc\". Replace it?";
  const struct {
    std::vector<std::string> answers;
    int box;
    bool replaced;
  } cases[] = {{{path, ""}, IDNO, false}, {{path}, IDYES, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.replaced ? "Yes" : "No");
    FILE* kept = std::fopen(path.c_str(), "wb");
    ASSERT_NE(kept, nullptr);
    std::fputs("kept", kept);
    std::fclose(kept);
    data.isSaved = 0;
    TVxProfilingDonePage* done = ShowPage(&data);
    {
      wizard_test::FileDialogAnswerer answerer(c.answers, {c.box});
      ClickItem(done, kVxProfileSaveAsItem);
      EXPECT_EQ(answerer.BoxTexts(), std::vector<std::string>{question});
      EXPECT_EQ(answerer.Dialogs().size(), c.answers.size());
    }
    EXPECT_EQ(data.isSaved, c.replaced ? 1 : 0);
    WIN32_FILE_ATTRIBUTE_DATA file{};
    ASSERT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &file));
    EXPECT_EQ(file.nFileSizeLow > 128, c.replaced) << file.nFileSizeLow << " bytes";
    EXPECT_EQ(done->StatusText().GetText(), c.replaced ? SavedText("elsewhere.icc", folder) : "");
    Drop(done);
  }
}

// Save as onto a file another program holds open, for each wizard that
// saves its profile so, after an earlier save: an error box names the
// file, its folder, the cause and what to do; the file keeps its bytes and
// the page no longer says where the earlier save went.
TEST_F(ProfileSaving, SaveAsOntoAHeldFileSaysWhyAndKeepsTheFile) {
  TVxProfilingData data;
  ASSERT_NO_FATAL_FAILURE(ComputeSyntheticDisplayProfile(&data));
  const std::string folder = EmptyFolder("held_profiles"), path = folder + "\\held.icc";
  for (const int32_t kind : {kVxDevicePrinter, kVxDeviceScanner, kVxDeviceCamera}) {
    SCOPED_TRACE(kind);
    data.deviceKind = kind;
    TVxProfilingDonePage* done = ShowPage(&data);
    {
      wizard_test::FileDialogAnswerer answerer({folder + "\\earlier.icc"}, {IDYES});
      ClickItem(done, kVxProfileSaveAsItem);
    }
    ASSERT_EQ(done->StatusText().GetText(), SavedText("earlier.icc", folder));
    FILE* kept = std::fopen(path.c_str(), "wb");
    ASSERT_NE(kept, nullptr);
    std::fputs("kept", kept);
    std::fclose(kept);
    std::vector<std::string> boxes;
    {
      wizard_test::HeldFile held(path);
      ASSERT_TRUE(held.IsHeld());
      wizard_test::FileDialogAnswerer answerer({path}, {IDYES, IDOK});
      ClickItem(done, kVxProfileSaveAsItem);
      boxes = answerer.BoxTexts();
    }
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), wizard_test::HeldFileSaveFailure("held.icc", folder));
    WIN32_FILE_ATTRIBUTE_DATA file{};
    ASSERT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &file));
    EXPECT_EQ(file.nFileSizeLow, 4u) << "the held file was changed";
    EXPECT_EQ(done->StatusText().GetText(), "") << "the line of the earlier save stayed";
    Drop(done);
  }
}

// A printer's install that fails, onto an installed profile of the name
// that another program holds, into a colour folder that takes no new file,
// and into one on a full disk (a small disk mounted over the session's own
// colour folder): the box names the installed file, the colour folder, the
// cause the system gave or the folder shows and
// what to do, but never another folder (an install's is the system's), and
// that the profile installed before is unchanged only where there was one;
// that profile keeps its bytes, nothing new is left in the colour folder,
// and the wizard stays on the page.
TEST_F(ProfileSaving, APrintersFailedInstallSaysWhyAndKeepsWhatWasInstalled) {
  char folder[kQsaPathSize] = {};
  QsaGetColorDirectory(folder, true);
  const std::string installed = InstalledPath();
  const std::string failed =
      std::string("The profile \"") + kProfileName + "\" could not be installed in " + folder + ": ";
  enum class Fault { kHeld, kUnchangeableFolder, kFullDisk };
  const struct {
    const char* what;
    Fault fault;
    bool earlier;  // a profile of the name was installed before
    std::string box;
  } installs[] = {
      {"onto a held profile", Fault::kHeld, true,
       failed + "another program is using the file. Close the file in that program, or choose another name, then "
                "try again. The profile installed before under this name is unchanged."},
      {"into a colour folder that takes no new file", Fault::kUnchangeableFolder, false,
       failed + "the folder is read-only, or you may not write in it. Ask your administrator for the right to write "
                "there, then try again."},
      {"into a colour folder on a full disk", Fault::kFullDisk, false,
       failed + "the disk is full. Make room on it, then try again."},
  };
  for (const auto& install : installs) {
    SCOPED_TRACE(install.what);
    PrinterData data;
    ASSERT_NO_FATAL_FAILURE(ComputeSyntheticDisplayProfile(&data));
    data.deviceKind = kVxDevicePrinter;
    data.installAsSystemProfile = 1;
    QsaDeleteFile(installed.c_str());
    if (install.earlier) ASSERT_EQ(TSMExportProfile(data.engineHandle, installed.c_str()), kQsaOk);
    std::ifstream in(installed, std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(in)), {});
    in.close();
    const std::set<std::string> there = Names(folder);
    TVxProfilingDonePage* done = ShowPage(&data);
    done->SetItemText(kVxProfileNameItem, kProfileName, 0);
    std::vector<std::string> boxes;
    {
      std::unique_ptr<wizard_test::HeldFile> held;
      std::unique_ptr<UnchangeableFile> closed;
      std::unique_ptr<SmallDisk> full;
      if (install.fault == Fault::kHeld) {
        held = std::make_unique<wizard_test::HeldFile>(installed);
        ASSERT_TRUE(held->IsHeld());
      } else if (install.fault == Fault::kUnchangeableFolder) {
        closed = std::make_unique<UnchangeableFile>(folder);
        ASSERT_FALSE(QsaCanWriteFile((std::string(folder) + "\\new.icc").c_str())) << "marking needs root";
      } else {
        full = std::make_unique<SmallDisk>(64 * 1024, folder);
        ASSERT_TRUE(full->IsMounted()) << "mounting the small disk needs root";
        ASSERT_TRUE(full->FillUpTo(0));
      }
      // Replace the installed one: Yes; the last box pictured is the error box.
      const char* pictures[] = {"held", "folder", "full_disk"};
      const std::string picture =
          std::string(TEST_OUTPUT_DIR) + "/printer_install_failed_" + pictures[int(install.fault)] + "_box.jpg";
      wizard_test::BoxAnswerer answerer({install.earlier ? IDYES : IDOK}, 0, wizard_test::PictureOfBox(picture));
      done->OnNext();
      boxes = answerer.Texts();
    }
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), install.box);
    std::ifstream after(installed, std::ios::binary);
    EXPECT_TRUE(std::string((std::istreambuf_iterator<char>(after)), {}) == before) << "the installed profile changed";
    after.close();
    EXPECT_EQ(Names(folder), there);
    EXPECT_EQ(data.isSaved, 0);
    EXPECT_EQ(data.installAsSystemProfile, 0) << "Save as is left";
    Drop(done);
    QsaDeleteFile(installed.c_str());
  }
}

// A printer's install toggle is one row as high as its tick box: a click
// on the row ticks it, a click below does not.  Below the row the page
// says where Save as put the profile; the toggle's label stays.
TEST_F(ProfileSaving, ThePrintersInstallToggleIsOneRowAndTheSavedPlaceShowsBelow) {
  PrinterData data;
  ASSERT_NO_FATAL_FAILURE(ComputeSyntheticDisplayProfile(&data));
  data.deviceKind = kVxDevicePrinter;
  TVxProfilingDonePage* done = ShowPage(&data);
  QsaRect row{};
  done->GetItemRect(3, &row);
  EXPECT_EQ(row.bottom - row.top, 30);  // the test pictures' rows
  const int32_t before = data.installAsSystemProfile;
  wizard_test::Click(*done, POINT{(row.left + row.right) / 2, (row.top + row.bottom) / 2});
  EXPECT_EQ(data.installAsSystemProfile, !before) << "a click on the row";
  const int32_t below = row.top + 30 + 12;  // where the saved place shows
  wizard_test::Click(*done, POINT{(row.left + row.right) / 2, below});
  EXPECT_EQ(data.installAsSystemProfile, !before) << "a click below the row";

  const std::string folder = EmptyFolder("printer_profiles");
  {
    wizard_test::FileDialogAnswerer answerer({folder + "\\elsewhere.icc"});
    ClickItem(done, kVxProfileSaveAsItem);
  }
  EXPECT_EQ(done->StatusText().GetText(), SavedText("elsewhere.icc", folder));
  const QsaRect& status = done->StatusText().Rect();
  EXPECT_GE(status.top, row.bottom);
  EXPECT_TRUE(done->StatusText().IsVisible());
  // Save as repaints its button and the text below the toggle, which it
  // empties while its dialog is open: the toggle between them keeps its
  // label as the page repaints the two (no redraw forced from outside).
  QsaRect button{};
  done->GetItemRect(kVxProfileSaveAsItem, &button);
  for (const QsaRect& r : {button, status}) {
    const RECT changed{r.left, r.top, r.right, r.bottom};
    InvalidateRect(done->GetHWND(), &changed, FALSE);
  }
  UpdateWindow(done->GetHWND());
  wizard_test::SaveScreenPicture(Window(), std::string(TEST_OUTPUT_DIR) + "/profiling_done_page_printer_after_save_as.jpg");
  QsaRect label = done->InstallToggle().GetLabel().Rect();
  label.left = int16_t(label.left + done->InstallToggle().GetLabelShift());
  COLORREF behind = 0;
  EXPECT_GE(wizard_test::TextContrast(done->GetHWND(), label, &behind), 4.5) << "the install toggle's label";
  RedrawWindow(Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  wizard_test::Pump();
  wizard_test::SaveScreenPicture(Window(), std::string(TEST_OUTPUT_DIR) + "/profiling_done_page_printer_saved.jpg");
  Drop(done);
}

}  // namespace

// Names in any script: for a user whose temporary and data folders lie
// below a folder of such a name, a measurement file of such a name opens,
// its profile is calculated, saved with Save as under the name and
// installed under it; each file is found under its name in UTF-16.
TEST_F(ProfileSaving, NamesInAnyScriptOpenCalculateSaveAndInstall) {
  const struct {
    const char* name;
    const wchar_t* wide;
  } names[] = {
      {"José Müller", L"José Müller"},
      {"Юлия Смирнова", L"Юлия Смирнова"},
      {"王秀英 測定", L"王秀英 測定"},
  };
  char colour[kQsaPathSize] = {};
  QsaGetColorDirectory(colour, true);
  for (const auto& name : names) {
    SCOPED_TRACE(name.name);
    const std::string folder = EmptyFolder(name.name);
    const std::wstring wideFolder = std::wstring(folder.begin(), folder.end() - std::strlen(name.name)) + name.wide;
    ASSERT_TRUE(ExistsUnderName(wideFolder));
    MovedUserFolders user(wideFolder + L"\\Temp", wideFolder + L"\\AppData");

    // Open: the display's measurements in a file of the name.
    TVxProfilingData written;
    wizard_test::LoadSyntheticDisplay(&written);
    const std::string measurements = folder + "\\Messung " + name.name + ".txt";
    ASSERT_EQ(QsaMeasDataSaveFile(written.sampleData, nullptr, measurements.c_str()), kQsaOk);
    EXPECT_TRUE(ExistsUnderName(wideFolder + L"\\Messung " + name.wide + L".txt"));
    QsaMeasData* opened = nullptr;
    ASSERT_EQ(QsaMeasDataLoad(measurements.c_str(), kQsaSigXYZ, false, false, &opened), kQsaOk);
    EXPECT_EQ(QsaMeasDataGetCount(opened), QsaMeasDataGetCount(written.sampleData));
    QsaMeasDataFree(opened);

    // Calculate, its measurements in the user's temporary folder and its
    // options looked for in the user's data folder, which is made there.
    TVxProfilingData data;
    ASSERT_NO_FATAL_FAILURE(wizard_test::CalculateSyntheticDisplay(&data, nullptr));
    EXPECT_EQ(data.unwritableFolder, "");
    EXPECT_TRUE(ExistsUnderName(wideFolder + L"\\AppData\\Norvane"));

    // Save as, under the name.
    TVxProfilingDonePage* done = ShowPage(&data);
    const std::string saved = std::string(name.name) + ".icc";
    DeleteFileW((wideFolder + L"\\" + name.wide + L".icc").c_str());
    {
      wizard_test::FileDialogAnswerer answerer({folder + "\\" + saved});
      ClickItem(done, kVxProfileSaveAsItem);
      EXPECT_EQ(answerer.BoxTexts(), std::vector<std::string>{});
    }
    EXPECT_TRUE(ExistsUnderName(wideFolder + L"\\" + name.wide + L".icc"));
    EXPECT_EQ(done->StatusText().GetText(), SavedText(saved, folder));
    RedrawWindow(Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    wizard_test::SaveScreenPicture(Window(), std::string(TEST_OUTPUT_DIR) + "/saved_under_name_" +
                                                 std::to_string(&name - names) + ".jpg");

    // Install, under the name; the profile describes itself by it.
    const std::string installed = std::string(name.name) + ".icm";
    done->SetItemText(kVxProfileNameItem, installed.c_str(), 0);
    data.installAsSystemProfile = 1;
    {
      wizard_test::BoxAnswerer answerer(IDYES);
      EXPECT_EQ(done->SaveAndInstallProfile(0), kQsaOk);
    }
    const std::wstring wideColour(colour, colour + std::strlen(colour));
    EXPECT_TRUE(ExistsUnderName(wideColour + L"\\" + name.wide + L".icm"));
    TVxMonitorProfileStatus status(30);
    status.CheckFile((std::string(colour) + "\\" + installed).c_str());
    EXPECT_STREQ(status.GetDescription(), name.name);
    wizard_test::DisassociateFromScreen({installed.c_str()});
    QsaDeleteFile((std::string(colour) + "\\" + installed).c_str());
    Drop(done);
  }
}
