/*
 * Starts, runs and ends the program around its main wizard window. Start brings up the framework,
 * language, menus, device layer and main wizard in that order. Commands then come through
 * HandleCommand, which asks the main wizard before quitting and opens the modal dialogs. Shutdown
 * closes the main wizard, and the destructor releases it, the device layer and the menus. In a
 * self-test, the first idle pass prints the frame's state and sends the quit command.
 */
#include "wizard/core/vx_main_object.h"

#include <cstdio>
#include <new>
#include <string>

#include "framework/core/config_file.h"
#include "framework/core/kesa_view.h"
#include "framework/core/memory.h"
#include "framework/core/object_list.h"
#include "framework/core/plugins.h"
#include "framework/core/string_tables.h"
#include "framework/core/system_services.h"
#include "framework/core/window_services.h"
#include "framework/platform/text_utils.h"
#include "outside/appframe/application.h"
#include "outside/appframe/frame_window.h"
#include "wizard/core/vx_about_dialog_win32.h"
#include "wizard/core/vx_device_instrument.h"
#include "wizard/core/vx_language.h"
#include "wizard/core/vx_main_wizard_win32.h"
#include "wizard/core/vx_menus.h"
#include "wizard/core/vx_path.h"
#include "wizard/core/vx_prefs_dialog_win32.h"
#include "wizard/core/vx_text_styles.h"
#include "wizard/core/vx_update_check.h"

namespace {
constexpr int32_t kVxStartupFlags = kQsaStartDefault | kQsaStartSingleInstance;  // 0x18
bool gSelfTestRequested;
bool gSelfTestPassed;

// The caption of the main frame and the titles of its menu bar.
std::string DescribeFrame() {
  HWND frame = QsaGetMainWindow();
  char text[256] = {};
  if (frame) GetWindowTextA(frame, text, sizeof text);
  std::string description = std::string("frame \"") + text + "\"" +
                            (frame && IsWindowVisible(frame) ? " shown" : " hidden") + ", menus:";
  HMENU bar = frame ? GetMenu(frame) : nullptr;
  // Without a frame or a menu bar the loop does not run and the list of menus stays empty.
  for (int i = 0; bar && i < GetMenuItemCount(bar); ++i) {
    GetMenuStringA(bar, i, text, sizeof text, MF_BYPOSITION);
    description += std::string(" \"") + text + "\"";
  }
  return description;
}

// Whether an object of the class is in the object list.
template <class T>
bool IsOpen() {
  // The dynamic cast also matches objects of classes derived from T.
  return QsaFindNextObject([](TQsaObject* object) { return dynamic_cast<T*>(object) != nullptr; }, nullptr) !=
         nullptr;
}

// Runs a new dialog of the class modally and releases it, unless one is open.
template <class T>
QsaStatus RunModalOnce() {
  // A dialog already open counts as success, so asking twice does not produce an error.
  if (IsOpen<T>()) return kQsaOk;
  auto* dialog = new (std::nothrow) T;
  if (!dialog) return kQsaOutOfMemory;
  QsaStatus status = dialog->DoModal(0, nullptr);
  dialog->Release();
  return status;
}

template <class T>
void ReleaseMenu(T*& menu) {
  if (menu) menu->Release();
  // Cleared so that the member does not keep pointing at a released menu.
  menu = nullptr;
}
}  // namespace

bool VxSelfTestRequested() { return gSelfTestRequested; }
bool VxSelfTestPassed() { return gSelfTestPassed; }

TMainObj* QsaCreateMainObject() { return new (std::nothrow) TVxTintsmithMainObj; }

TVxTintsmithMainObj::TVxTintsmithMainObj() {
  SetName("Orvix Pilot");
  SetStartupFlags(kVxStartupFlags);
}

TVxTintsmithMainObj::~TVxTintsmithMainObj() {
  // The bar only lends its entries to the menus: detach them so that each
  // menu destroys its own handle once.
  if (menuBar_) {
    // Goes from the last entry to the first, so the positions still to be removed do not shift.
    // RemoveMenu detaches a submenu without destroying it, which DeleteMenu would do.
    for (int32_t i = QsaCountMenuItems(menuBar_) - 1; i >= 0; --i) RemoveMenu(menuBar_->menu, i, MF_BYPOSITION);
    QsaDisposeMenuHandle(menuBar_);
  }
  if (mainWizard_) {
    mainWizard_->Close();
    mainWizard_->Release();
  }
  // Stopped only after the main wizard is gone, the reverse of the order in Start.
  VxStopDeviceLayer();
  ReleaseMenu(fileMenu_);
  ReleaseMenu(editMenu_);
  ReleaseMenu(languageMenu_);
  ReleaseMenu(helpMenu_);
}

QsaStatus TVxTintsmithMainObj::HandleCommand(TQsaEvent* event, int32_t command) {
  switch (command) {
    case kQsaCommandQuit:
      if (IsQuitPending()) return kQsaOk;  // agreed already, waiting for the handlers below to return
      // A refusal from the main wizard ends the command here, before the framework hears of it,
      // and the program goes on running.
      if (mainWizard_ && !mainWizard_->CanQuit()) return kQsaCancelled;
      return TMainObj::HandleCommand(event, command);
    case kVxCmdPreferences:
      return ShowPreferences();
    case kVxCmdStartVxcheck:
      return mainWizard_ ? mainWizard_->HandleCommand(event, command) : kQsaOk;
    case kVxCmdCheckForUpdate:
      return VxOfferProgramUpdate(nullptr, QsaOpenDocument);
    default:
      return TMainObj::HandleCommand(event, command);
  }
}

bool TVxTintsmithMainObj::QueryEndSession() {
  // Tested from left to right: a pending quit or a missing main wizard agrees at once, and the
  // main wizard is asked only otherwise.
  return IsQuitPending() || !mainWizard_ || mainWizard_->AgreesToEndSession();
}

bool TVxTintsmithMainObj::IsCommandEnabled(TQsaEvent* event) {
  switch (event ? event->GetCommand() : 0) {
    case kQsaCommandAbout:
      return !IsOpen<TVxAboutDialog>();
    case kVxCmdPreferences:
      // Preferences need a main wizard, a selection whose displayOnlyLight is 0, a connected
      // instrument and no preferences dialog already open.
      return mainWizard_ && mainWizard_->Selection().displayOnlyLight == 0 && mainWizard_->IsInstrumentConnected() &&
             !IsOpen<TVxPrefsDlg>();
    case kVxCmdStartVxcheck:
      return mainWizard_ && mainWizard_->IsCommandEnabled(event);
    case kVxCmdCheckForUpdate:
      return true;
    default:
      return TMainObj::IsCommandEnabled(event);
  }
}

QsaStatus TVxTintsmithMainObj::ShowPreferences() { return mainWizard_ ? RunModalOnce<TVxPrefsDlg>() : kQsaOk; }

QsaStatus TVxTintsmithMainObj::ShowAbout() { return RunModalOnce<TVxAboutDialog>(); }

QsaStatus TVxTintsmithMainObj::Start() {
  VxRegisterDefaultTextStyles();
  QsaStatus status = TMainObj::Start();
  // Nothing below is set up when the framework's own start fails.
  if (status != kQsaOk) return status;
  VxShowSplashScreen();
  QsaSetStringReplacements(TVxConfigFile::ReadEntries("Replace "));
  char language[kVxLanguageSize];
  VxGetInstalledLanguage(language, sizeof language);
  // The strings are loaded before the menu bar and the main wizard are created.
  QsaLoadStrings(language);
  BuildMenuBar();
  char folder[1024];
  QsaGetProgramFolder(folder);
  VxCreateDataFolders(folder);
  if (HWND frame = QsaGetMainWindow()) ShowWindow(frame, SW_SHOWNORMAL);
  // Started before the main wizard is created, and stopped after it has been released.
  VxStartDeviceLayer();
  status = CreateMainWizard();
  // Plug-ins are loaded even if the main wizard could not be created; the status returned is still
  // the main wizard's.
  QsaLoadPlugIns(folder);
  return status;
}

QsaStatus TVxTintsmithMainObj::Shutdown() {
  // Only closed here. The object stays valid through the framework's shutdown, and the destructor
  // releases it.
  if (mainWizard_) mainWizard_->Close();
  return TMainObj::Shutdown();
}

QsaStatus TVxTintsmithMainObj::CreateMainWizard() {
  // Kept in the member before Create is called, so that the destructor closes and releases it even
  // when Create fails.
  mainWizard_ = new (std::nothrow) TVxMainWizard;
  if (!mainWizard_) return kQsaOutOfMemory;
  CKesaView* view = QsaGetMainFrameView();
  // The parent is the frame's view if there is one, otherwise the main window itself.
  QsaStatus status = mainWizard_->Create(0, view ? view->GetHandle() : QsaGetMainWindow(), 0, 0);
  if (status != kQsaOk) return status;
  VxAttachMainWizardAsView(mainWizard_);
  return kQsaOk;
}

void VxAttachMainWizardAsView(TVxMainWizard* mainWizard) {
  appframe::Application* app = appframe::Application::Current();
  appframe::FrameWindow* frame = app ? app->GetMainWindow() : nullptr;
  // Does nothing unless both the frame and the main wizard have a window.
  if (!frame || !frame->GetHandle() || !mainWizard || !mainWizard->GetHWND()) return;
  if (!QsaHostWindowInMainFrame(mainWizard->GetHWND(), 0, 0)) return;
  if (HMENU systemMenu = GetSystemMenu(frame->GetHandle(), FALSE)) {
    // The entries are named by command, not by position, so removing one does not affect finding
    // the next.
    for (UINT item : {SC_MAXIMIZE, SC_RESTORE, SC_SIZE}) DeleteMenu(systemMenu, item, MF_BYCOMMAND);
  }
  // Fitted last, once the window is hosted in the frame.
  if (CKesaView* view = QsaGetMainFrameView()) view->FitDialog();
}

QsaStatus TVxTintsmithMainObj::BuildMenuBar() {
  menuBar_ = QsaCreateMenuBar();
  fileMenu_ = new (std::nothrow) TVxFileMenu;
  editMenu_ = new (std::nothrow) TVxEditMenu;
  languageMenu_ = new (std::nothrow) TVxLanguageMenu;
  helpMenu_ = new (std::nothrow) TVxHelpMenu;
  // Checked together after all have been tried. Whatever was created stays in the members, and the
  // destructor disposes of it.
  if (!menuBar_ || !fileMenu_ || !editMenu_ || !languageMenu_ || !helpMenu_) return kQsaOutOfMemory;
  fileMenu_->AttachToHandle(menuBar_);
  editMenu_->AttachToHandle(menuBar_);
  languageMenu_->AttachToHandle(menuBar_);
  helpMenu_->AttachToHandle(menuBar_);
  QsaStatus status = QsaSetMenuBar(QsaGetMenuWindow(), menuBar_);
  QsaDrawMenuBar(QsaGetMenuWindow());
  return status;
}

QsaStatus TVxTintsmithMainObj::CheckCommandLine(const char* commandLine) {
  int count = 0;
  char** arguments = nullptr;
  // A missing or unsplittable command line counts as one without options, so it does not stop the
  // program.
  if (!commandLine || QsaSplitTokens(commandLine, &count, &arguments) != kQsaOk) return kQsaOk;
  // Starts at 1 because the first token is the program's name, whereas the loop that frees the
  // tokens starts at 0.
  for (int i = 1; i < count; ++i)
    if (lstrcmpiA(arguments[i], "/selftest") == 0) gSelfTestRequested = true;
  for (int i = 0; i < count; ++i) QsaFreeMemory(arguments[i]);
  QsaFreeMemory(arguments);
  return kQsaOk;
}

QsaStatus TVxTintsmithMainObj::OnFirstIdle() {
  if (!gSelfTestRequested) return kQsaOk;
  // Getting this far is the whole test, so the flag is set before the output and the quit.
  gSelfTestPassed = true;
  char language[kVxLanguageSize];
  VxGetInstalledLanguage(language, sizeof language);
  std::printf("Orvix Pilot self-test: %s, language %s\n", DescribeFrame().c_str(), language);
  // Flushed so that the line is out before the program begins to quit.
  std::fflush(stdout);
  return QsaSendCommandTo(this, kQsaCommandQuit, 0);
}
