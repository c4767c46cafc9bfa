// Every page of every wizard, in each of its modes, as a user meets it in
// the main wizard window under Wine: the wizard and its mode are chosen
// on the start page with the mouse over the simulated instruments, then
// the window goes to each step the mode offers (a step that waits for a
// choice, such as the ambient light steps, is made available by setting
// its conditions for the visit; the advanced printer walk reaches its last
// page with a printer chosen, the editor's pages after it a printer profile
// and a test image loaded; the scanner's reference page is seen once more
// with a reference of the user's own).  On every page the help pane shows
// the step's title and help (never the missing-file text), its titles stand
// out from what lies behind them, every text fits its control (a drop-down
// list's entries in its list, dropped), no two controls overlap, every
// control lies inside the page, every picture the page names or its picture
// controls show is there, and after Tab and after the About box opened over
// it and closed the window shows all of what it draws.  A picture of each
// page is saved in "pages" beside this test's build.  The walk goes at each
// scale Windows offers for a screen (its pixels an inch), each in a run of
// this program of its own: a program takes the scale as it starts, with a
// printer of a long name as the default one.  Pictures of a walk at another
// scale than 96 pixels an inch go to "pages/<scale>dpi".
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "framework/core/object_list.h"
#include "framework/core/tests/dialog_watcher_win32.h"
#include "framework/core/tests/test_deadline.h"
#include "imaging/views/picture_controls_win32.h"
#include "imaging/views/window_bitmaps_win32.h"
#include "wizard/app/tests/page_layout_check.h"
#include "wizard/core/tests/main_wizard_run.h"
#include "wizard/core/tests/message_box_answerer.h"
#include "wizard/core/tests/screen_picture.h"
#include "wizard/core/tests/sdk_simulation.h"
#include "wizard/core/tests/text_contrast.h"
#include "wizard/core/vx_about_dialog_win32.h"
#include "wizard/core/vx_current_device.h"
#include "wizard/core/vx_device_instrument.h"
#include "wizard/core/vx_path.h"
#include "wizard/core/vx_start_page_win32.h"
#include "wizard/monitor/vx_monitor_wizard_data.h"
#include "wizard/monitor/vx_monitor_wizard_win32.h"
#include "wizard/print/tests/every_wizard.h"
#include "wizard/print/tests/scanner_test_folders.h"
#include "wizard/print/vx_dc_wizard_data.h"
#include "wizard/print/vx_dc_wizard_win32.h"
#include "wizard/print/vx_editor_load_page_win32.h"
#include "wizard/print/vx_editor_wizard_win32.h"
#include "wizard/print/vx_printer_wizard.h"
#include "wizard/print/vx_printer_wizard_data.h"
#include "wizard/print/vx_printer_wizard_win32.h"
#include "wizard/print/vx_scanner_wizard_data.h"
#include "wizard/print/vx_scanner_wizard_win32.h"
#include "wizard/print/vx_test_image_page_win32.h"

namespace fs = std::filesystem;

namespace {

using wizard_test::Click;
using wizard_test::ModeFlags;
using wizard_test::PumpUntil;
using wizard_test::RegisterEveryWizard;
using wizard_test::StepConditions;

constexpr const char* kMissingHelp = "Unknown Help File";
constexpr int16_t kHelpPreviousItem = 1036, kHelpNextItem = 1038;  // the help pane's page arrows
constexpr const char* kInstruments[] = {"VxUnknown", "VxPro", "VxDisplay", "VxDisplayLT"};

// A wizard and its mode as the start page offers them: the wizard button
// and the option (easy or advanced; for the scanner transparent or
// reflective charts), both start page items.
struct WizardMode {
  const char* name;
  int16_t button;
  int16_t option;
};
constexpr int16_t kEasy = 9, kAdvanced = 10;
constexpr WizardMode kWalks[] = {
    {"monitor_easy", 1, kEasy},       {"monitor_advanced", 1, kAdvanced},   {"projector_easy", 2, kEasy},
    {"projector_advanced", 2, kAdvanced}, {"scanner_transparent", 3, kEasy}, {"scanner_reflective", 3, kAdvanced},
    {"printer_easy", 4, kEasy},       {"printer_advanced", 4, kAdvanced},   {"camera_easy", 5, kEasy},
    {"camera_advanced", 5, kAdvanced}, {"editor", 6, 0},
};

// The scales Windows offers for a screen (100, 125, 150 and 200 %), in
// pixels an inch, and the variable that gives a run of the walk its scale.
constexpr int kScales[] = {96, 120, 144, 192};
constexpr const char* kScaleVariable = "VXPILOT_WALK_SCALE";

bool BoxShown() {
  HWND box = nullptr;
  EnumWindows(wizard_test::FindShownBox, LPARAM(&box));
  return box != nullptr;
}

int ScreenPixelsPerInch() {
  HDC screen = GetDC(nullptr);
  const int pixels = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return pixels;
}

std::string PicturesFolder() {
  const int scale = ScreenPixelsPerInch();
  return std::string(TEST_OUTPUT_DIR) + "/pages" + (scale == 96 ? "" : "/" + std::to_string(scale) + "dpi");
}

class PageWalk : public wizard_test::MainWizardRun {
 protected:
  void SetUp() override {
    if (const char* scale = std::getenv(kScaleVariable))
      ASSERT_EQ(ScreenPixelsPerInch(), std::atoi(scale)) << "the screen's scale, as the session's registry gives it";
    MainWizardRun::SetUp();
    QsaInstallPictureServices();  // as the program starts
    fs::create_directories(kPictures);
    wizard_test::ConfigureSimulation("devices = handheld, table, display");
    VxStartDeviceLayer();
    OpenWizard(RegisterEveryWizard);
    ASSERT_TRUE(PumpUntil(wizard_.GetHWND(), [&] { return wizard_.IsInstrumentConnected() != 0; }))
        << "the main window sees the instruments";
  }
  void TearDown() override {
    CloseWizard();
    VxStopDeviceLayer();
  }

  // The start page's item, clicked with the mouse.
  void ClickStartItem(int16_t item) {
    TVxWizardPage* page = wizard_.GetCurrentPage();
    ASSERT_NE(page, nullptr);
    Click(*page, wizard_test::CentreOf(*page, item));
    wizard_test::Pump();
  }
  void ReturnToStart() {
    QsaSendCommand(&wizard_, kVxCmdReturnToStart, 0);
    QsaSendCommand(&wizard_, kVxCmdGoToStep, kVxStartPageStep);
    ASSERT_TRUE(PumpUntil(wizard_.GetHWND(), [&] { return !wizard_.GetWizard(); })) << "the start page again";
  }
  // The step's page shown by the main window, as a page asks for a step.
  bool GoToStep(int32_t step) {
    QsaSendCommand(&wizard_, kVxCmdGoToStep, uintptr_t(step));
    return PumpUntil(wizard_.GetHWND(), [&] {
      TVxWizardPage* page = wizard_.GetCurrentPage();
      return page && page->GetHWND() && page->GetStepNumber() == step && wizard_.GetStepNumber() == step;
    });
  }

  // Everything a user sees of the page shown now; `where` names it.  A box
  // the page shows of its own accord lies over it until the test's
  // answerer has answered it: the page is looked at once none shows.
  void Look(const std::string& where) {
    ASSERT_TRUE(PumpUntil(wizard_.GetHWND(), [] { return !BoxShown(); })) << where << ": a box stays over the page";
    wizard_test::Pump();
    RedrawWindow(host_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    wizard_test::Pump();
    wizard_test::SaveScreenPicture(host_, kPictures + "/" + where + ".jpg");
    TVxWizardPage* page = wizard_.GetCurrentPage();
    for (const auto& faults : {HelpFaults(), page_check::PlacementFaults(*page), page_check::ReachFaults(*page),
                               page_check::TextFaults(*page), PictureFaults(*page), MainWindowTextFaults()})
      for (const std::string& fault : faults) ADD_FAILURE() << where << ": " << fault;
    PictureWideLists(*page, where);
    ReadHelpPages(where);
    LookAtEveryTick(*page, where);
    LookAfterFocusAndAbout(where);
    ++looked_;
  }

  // A picture of each drop-down list of the page that drops wider than its
  // box, dropped as the keyboard drops it: "<where>_list<item>.jpg".
  void PictureWideLists(const TVxWizardPage& page, const std::string& where) {
    for (const page_check::Placed& control : page_check::VisibleControls(page)) {
      COMBOBOXINFO parts{};
      parts.cbSize = sizeof parts;
      RECT box{};
      if (!control.window || !GetComboBoxInfo(control.window, &parts) || !GetWindowRect(control.window, &box) ||
          SendMessageA(control.window, CB_GETDROPPEDWIDTH, 0, 0) <= box.right - box.left)
        continue;
      SendMessageA(control.window, CB_SHOWDROPDOWN, TRUE, 0);
      UpdateWindow(parts.hwndList);
      const std::string name = where + "_list" + std::to_string(GetDlgCtrlID(control.window)) + ".jpg";
      wizard_test::SaveScreenPicture(parts.hwndList, kPictures + "/" + name);
      SendMessageA(control.window, CB_SHOWDROPDOWN, FALSE, 0);
    }
  }

  // The About box as it opens over the pages: its picture, text and button
  // whole and within it.
  static void LookAtAbout() {
    auto* about = new TVxAboutDialog;
    ASSERT_EQ(about->Create(0, nullptr, 0, 0), kQsaOk);
    wizard_test::Pump();
    for (const auto& faults : {page_check::PlacementFaults(*about), page_check::ReachFaults(*about),
                               page_check::TextFaults(*about)})
      for (const std::string& fault : faults) ADD_FAILURE() << "the About box: " << fault;
    about->Close();
    about->Release();
  }

  // The window as it shows itself after the focus went on (Tab, as the
  // dialog manager moves it) and after the About box was opened over the
  // page and closed (the frame hands the focus back to the control that
  // had it): as it draws itself whole, no part of it blank or left out.
  // The box is opened over every page in the walk at 96 pixels an inch
  // only: what a box closed over a page leaves it to repaint is the same
  // at every scale, and opening it costs a third of a walk.
  void LookAfterFocusAndAbout(const std::string& where) {
    const HWND tabbed = GetNextDlgTabItem(wizard_.GetHWND(), GetFocus(), FALSE);
    SetFocus(tabbed);
    ExpectDrawnWhole(where + " after Tab");
    if (ScreenPixelsPerInch() != 96) return;
    OpenAndCloseAbout();
    SetFocus(tabbed);
    ExpectDrawnWhole(where + " after the About box");
  }
  // The About box, as the Help menu opens it, closed with Return once shown.
  static void OpenAndCloseAbout() {
    const std::string text = QsaGetString(90004);
    const std::wstring title(text.begin(), text.end());
    std::atomic<bool> closed{false};
    test_boxes::DialogWatcher watcher(10, [&](const std::vector<HWND>& dialogs) {
      for (HWND about : dialogs) {
        wchar_t shown[128] = {};
        InternalGetWindowText(about, shown, 128);  // no message to the test's thread, which waits for this one
        if (title == shown && !closed.exchange(true)) PostMessageA(about, WM_KEYDOWN, VK_RETURN, 0);
      }
    });
    auto* about = new TVxAboutDialog;
    about->DoModal(0, nullptr);
    about->Release();
  }
  // What the window shows once its pending paints are done, against what
  // it shows drawn whole.
  void ExpectDrawnWhole(const std::string& what) {
    RedrawWindow(host_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    const std::vector<uint32_t> shown = wizard_test::DrawnPixels(host_);
    RedrawWindow(host_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const std::vector<uint32_t> whole = wizard_test::DrawnPixels(host_);
    size_t differ = 0;
    for (size_t i = 0; i < shown.size() && i < whole.size(); ++i) differ += shown[i] != whole[i];
    if (differ > 0) ADD_FAILURE() << what << ": " << differ << " pixels differ from the window drawn whole";
  }

  // The page's texts once each of its tick boxes is clicked the other way
  // (a text may change with it, as "Compare" becomes "Comparing"), then
  // the box clicked back.
  void LookAtEveryTick(TVxWizardPage& page, const std::string& where) {
    std::vector<std::pair<int16_t, const TVxToggleButton*>> toggles;
    for (const auto& [id, control] : page.GetControls()) {
      auto* toggle = dynamic_cast<const TVxToggleButton*>(control);
      if (toggle && !dynamic_cast<const TVxRadioButton3*>(control) && toggle->IsVisible() && toggle->IsEnabled())
        toggles.emplace_back(id, toggle);
    }
    for (const auto& [id, toggle] : toggles) {
      const int32_t ticked = toggle->IsChecked();
      Click(page, wizard_test::CentreOf(page, id));
      wizard_test::Pump();
      const std::string state = where + " with item " + std::to_string(id) + (ticked ? " unticked" : " ticked");
      if (wizard_.GetCurrentPage() != &page) {
        ADD_FAILURE() << state << ": the page was left";
        return;
      }
      for (const std::string& fault : page_check::TextFaults(page)) ADD_FAILURE() << state << ": " << fault;
      Click(page, wizard_test::CentreOf(page, id));
      wizard_test::Pump();
      EXPECT_EQ(toggle->IsChecked(), ticked) << state << ": clicked back";
    }
  }

  // Every page of the step's help, turned with the pane's arrow: shown
  // whole, without the scroll bar.
  void ReadHelpPages(const std::string& where) {
    const TVxHelpPane& help = wizard_.GetHelpPane();
    for (int32_t back = help.GetCurrentPage(); back > 0; --back) Click(wizard_, wizard_test::CentreOf(wizard_, kHelpPreviousItem));
    for (int32_t page = 0; page < help.GetPageCount(); ++page) {
      if (page > 0) {
        Click(wizard_, wizard_test::CentreOf(wizard_, kHelpNextItem));
        wizard_test::Pump();
      }
      ASSERT_EQ(help.GetCurrentPage(), page) << where << ": the help pane's next arrow";
      if (help.GetText().IsScrollBarShown())
        ADD_FAILURE() << where << ": help page " << page + 1 << " does not fit the pane: \"" << help.GetText().GetText()
                      << "\"";
      if (help.GetText().GetText().find(kMissingHelp) != std::string::npos)
        ADD_FAILURE() << where << ": help page " << page + 1 << " shows \"" << help.GetText().GetText() << "\"";
    }
  }
  // The help pane's title and text, and the step's folder for every instrument.
  std::vector<std::string> HelpFaults() {
    const TVxHelpPane& help = wizard_.GetHelpPane();
    std::vector<std::string> faults;
    for (const TVxStaticTextControl* text : {&help.GetStepTitle(), &help.GetText()})
      if (text->GetText().find(kMissingHelp) != std::string::npos || text->GetText().empty())
        faults.push_back("the help pane shows \"" + text->GetText() + "\"");
    if (help.GetPageCount() < 1) faults.push_back("no help pages in " + help.HelpFolder());
    const std::string step = help.GetSubFolder().substr(help.GetSubFolder().find('\\', 5) + 1);
    for (const char* instrument : kInstruments) {
      const fs::path folder = fs::path(TEST_SCREENS_ROOT) / "Screens" / "English" / "Help" / instrument / step;
      if (!fs::exists(folder / "StepTitle.txt") || !fs::exists(folder / "Step1.txt"))
        faults.push_back("no help for " + std::string(instrument) + " in " + folder.string());
    }
    return faults;
  }
  // The step rows, the wizard's name and the help pane's texts of the main window.
  std::vector<std::string> MainWindowTextFaults() {
    std::vector<std::string> faults;
    auto add = [&faults](std::vector<std::string> more) { faults.insert(faults.end(), more.begin(), more.end()); };
    for (int row = 0; row < kVxStepRows; ++row) {
      const TVxStaticTextControl& title = wizard_.GetStepList().GetTitle(row);
      add(page_check::TextControlFaults(title, "step row " + std::to_string(row) + " \"" + title.GetText() + "\""));
    }
    add(page_check::TextControlFaults(wizard_.GetWizardName(), "the wizard's name"));
    add(page_check::TextControlFaults(wizard_.GetHelpPane().GetStepTitle(), "the step's title"));
    add(page_check::TextControlFaults(wizard_.GetHelpPane().GetText(), "the help text"));
    add(ContrastFaults(wizard_.GetHelpPane().GetTitle(), "the help pane's title"));
    add(ContrastFaults(wizard_.GetHelpPane().GetStepTitle(), "the step's title"));
    return faults;
  }
  // The text as the window shows it stands out from what lies behind it by
  // the 4.5 : 1 that text must have to be read easily.
  std::vector<std::string> ContrastFaults(const TVxStaticTextControl& text, const std::string& what) {
    COLORREF background = 0;
    const double contrast = wizard_test::TextContrast(wizard_.GetHWND(), text.Rect(), &background);
    if (contrast >= 4.5) return {};
    char said[160];
    std::snprintf(said, sizeof said, " \"%s\" stands out by %.2f : 1 from #%02x%02x%02x, less than 4.5 : 1",
                  text.GetText().c_str(), contrast, GetRValue(background), GetGValue(background), GetBValue(background));
    return {what + said};
  }
  // The page's background and picture controls whose picture is missing.
  static std::vector<std::string> PictureFaults(const TVxDialog& page) {
    std::vector<std::string> faults;
    const TVxJpegImage& background = page.GetBackgroundImage();
    if (!background.GetName().empty() && !background.GetBitmap())
      faults.push_back("the background picture \"" + background.GetName() + "\" is missing");
    for (const auto& [id, control] : page.GetControls())
      if (auto* picture = dynamic_cast<const TVxJpegControl*>(control))
        if (control->IsVisible() && !picture->GetImage().GetName().empty() && !picture->GetImage().GetBitmap())
          faults.push_back("the picture \"" + picture->GetImage().GetName() + "\" of control " + std::to_string(id) +
                           " is missing");
    // The page's controls that show a picture of the program's own (such
    // as a display's gamut diagram) show it.
    for (TQsaObject* object = QsaGetFirstObject(); object; object = object->GetNext()) {
      auto* picture = dynamic_cast<const TResourceDataPictureCntrl*>(object);
      if (picture && picture->IsItem(page.GetHWND(), 0) && picture->IsVisible() && !picture->GetBitmap())
        faults.push_back("the picture control of item " + std::to_string(picture->GetItemId()) + " has no picture");
    }
    return faults;
  }

  // The advanced printer walk's last page as a chosen printer shows it: the
  // install toggle where the easy walk shows where the profile went.
  static void ChoosePrinterInAdvancedMode(TVxWizard& wizard, const WizardMode& walk) {
    auto* printer = dynamic_cast<TVxPrinterWizardData*>(wizard.GetWizardData());
    if (printer && std::string(walk.name) == "printer_advanced") printer->printerName = "Office Proofer";
  }

  // What a user gives the editor on its pages, so that the pages after
  // them show whole: a printer profile to edit, a test image.
  static void GiveTheEditorWhatItAsks(TVxWizardPage* page) {
    if (auto* load = dynamic_cast<TVxEditorLoadProfilePage*>(page)) EXPECT_EQ(load->ChooseFile(EDITED_PROFILE), kQsaOk);
    if (auto* image = dynamic_cast<TVxDCLoadTestImagePage*>(page))
      EXPECT_EQ(image->LoadImage((std::string(TEST_OUTPUT_DIR) + "/walk_test_image.jpg").c_str()), kQsaOk);
  }

  // The scanner's reference page once the user's data folder holds a
  // reference of the user's own, as measuring the printed target leaves
  // it: its standard choice and its help offer the user's own values.
  void LookAtScannerReferenceOfTheUsersOwn() {
    const fs::path own = fs::u8path(VxUserScannerReference(VxCurrentScannerFolders()));
    scanner_test::WriteFile(own, scanner_test::LabChart(3, 0));
    ClickStartItem(3);          // the scanner
    ClickStartItem(kAdvanced);  // reflective charts
    Click(wizard_, kNextButton);
    ASSERT_TRUE(PumpUntil(wizard_.GetHWND(), [&] { return wizard_.GetWizard() && wizard_.GetCurrentPage(); }))
        << "the scanner wizard's first page";
    Look("scanner_own_reference_2");
    ReturnToStart();
    fs::remove(own);
  }

  // The wizard of the walk from the start page, then every step its mode offers.
  void Walk(const WizardMode& walk) {
    ClickStartItem(walk.button);
    if (walk.option) ClickStartItem(walk.option);
    Look(std::string(walk.name) + "_start");
    Click(wizard_, kNextButton);
    ASSERT_TRUE(PumpUntil(wizard_.GetHWND(), [&] { return wizard_.GetWizard() && wizard_.GetCurrentPage(); }))
        << walk.name << ": the wizard's first page";
    TVxWizard& wizard = *wizard_.GetWizard();
    const std::set<const int32_t*> fixed = ModeFlags(wizard);
    for (int i = 0; i < wizard.GetStepCount(); ++i) {
      const TVxWizardStep& step = wizard.GetStep(i);
      if (!step.listed) continue;  // a listed step shows the same page
      StepConditions conditions(step, fixed);
      if (!conditions.Available()) continue;
      if (step.stepNumber == kVxPrinterDoneStep) ChoosePrinterInAdvancedMode(wizard, walk);
      QsaSendCommand(&wizard_, kVxCmdRepublishSteps, 0);  // the step list as the conditions make it
      ASSERT_TRUE(GoToStep(step.stepNumber)) << walk.name << ": step " << step.stepNumber;
      Look(std::string(walk.name) + "_" + std::to_string(step.stepNumber));
      if (std::string(walk.name) == "editor") GiveTheEditorWhatItAsks(wizard_.GetCurrentPage());
    }
    ReturnToStart();
  }

  const std::string kPictures = PicturesFolder();
  int looked_ = 0;
};

TEST_F(PageWalk, EveryPageOfEveryWizardShowsItsHelpAndFitsItsTexts) {
  wizard_test::BoxAnswerer boxes({IDYES});  // questions a page asks on its own are agreed to
  Look("start");
  for (const WizardMode& walk : kWalks) {
    SCOPED_TRACE(walk.name);
    Walk(walk);
    if (HasFatalFailure()) return;
  }
  LookAtScannerReferenceOfTheUsersOwn();
  LookAtAbout();
  for (const std::string& text : boxes.Texts()) std::printf("a page asked: %s\n", text.c_str());
  std::printf("%d pages looked at %d pixels an inch; pictures in %s\n", looked_, ScreenPixelsPerInch(),
              kPictures.c_str());
}

// The scale Windows gives the programs of the session that start from now
// on, as the signed-in user's setting in the registry holds it; the
// setting as it was once the scale's row ends.
class SessionScale {
 public:
  explicit SessionScale(int pixelsPerInch) {
    RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_, nullptr);
    DWORD size = sizeof before_;
    had_ = RegQueryValueExA(key_, kValue, nullptr, nullptr, reinterpret_cast<BYTE*>(&before_), &size) == ERROR_SUCCESS;
    Set(DWORD(pixelsPerInch));
  }
  ~SessionScale() {
    if (had_)
      Set(before_);
    else
      RegDeleteValueA(key_, kValue);
    RegCloseKey(key_);
  }
  SessionScale(const SessionScale&) = delete;
  SessionScale& operator=(const SessionScale&) = delete;

 private:
  static constexpr const char* kKey = "Control Panel\\Desktop";
  static constexpr const char* kValue = "LogPixels";
  void Set(DWORD value) { RegSetValueExA(key_, kValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value); }
  HKEY key_ = nullptr;
  DWORD before_ = 0;
  bool had_ = false;
};

// This program's folder, with a closing backslash.
std::string ThisFolder() {
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, sizeof self);
  const std::string path = self;
  return path.substr(0, path.find_last_of('\\') + 1);
}

// The program of this one's folder run with the arguments, its output
// this one's; its exit code once it has ended.  One still going at the
// test's deadline (by hand, after half an hour) is stopped, and fails.
DWORD RunFromThisFolder(const char* program, const std::string& arguments) {
  std::string line = "\"" + ThisFolder() + program + "\" " + arguments;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  std::fflush(stdout);
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
    return GetLastError();
  if (WaitForSingleObject(process.hProcess, DWORD(test_deadline::SecondsLeft(1800, 15)) * 1000) == WAIT_TIMEOUT) {
    std::printf("%s %s still went on at the test's deadline: stopped\n", program, arguments.c_str());
    TerminateProcess(process.hProcess, WAIT_TIMEOUT);
    WaitForSingleObject(process.hProcess, 10000);
  }
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

// This program run again for the walk alone at the scale, writing where
// this one writes; its exit code once it has ended.
DWORD WalkInProgramOfItsOwn(int pixelsPerInch) {
  char program[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, program, sizeof program);
  SetEnvironmentVariableA(kScaleVariable, std::to_string(pixelsPerInch).c_str());
  const DWORD code = RunFromThisFolder(std::strrchr(program, '\\') + 1, "--gtest_filter=PageWalk.*");
  SetEnvironmentVariableA(kScaleVariable, nullptr);
  return code;
}

// A printer of an ordinary long name, as drivers name their printers,
// installed in the session for the life of the object and its default
// printer, which the printer wizard offers first (the simulated CMYK
// PostScript proofer, printing to a file beside this test).
class LongNamedPrinter {
 public:
  static constexpr const char* kName = "Kestrel ImageJet CX9450 Series (Network) Studio 2";
  LongNamedPrinter() {
    std::string sheet = std::string(TEST_OUTPUT_DIR) + "\\long_printer.ps";
    std::replace(sheet.begin(), sheet.end(), '/', '\\');
    installed_ = RunFromThisFolder("simprinter.exe", std::string("install \"") + kName + "\" \"" + ThisFolder() +
                                                         "proofer.ppd\" \"" + sheet + "\"") == 0;
  }
  ~LongNamedPrinter() { RunFromThisFolder("simprinter.exe", std::string("remove \"") + kName + "\""); }
  LongNamedPrinter(const LongNamedPrinter&) = delete;
  LongNamedPrinter& operator=(const LongNamedPrinter&) = delete;
  bool Installed() const { return installed_; }

 private:
  bool installed_ = false;
};

// The walk at every scale, with a printer of a long name.  The scale and
// the printers are the session's own, so the table runs only in a Wine
// session of this test's own (wine-session.sh run), where no other program
// starts meanwhile.
TEST(PageWalkAtEveryScale, EveryControlOfEveryPageWholeAndWithinReach) {
  if (!std::getenv("SUITE_WINE_SESSION")) GTEST_SKIP() << "the scales are set in a Wine session of this test's own";
  const LongNamedPrinter printer;
  ASSERT_TRUE(printer.Installed()) << LongNamedPrinter::kName;
  for (int scale : kScales) {
    SessionScale set(scale);
    EXPECT_EQ(WalkInProgramOfItsOwn(scale), 0u) << "the walk at " << scale << " pixels an inch (its faults above)";
  }
}

}  // namespace
