/*
 * Runs a program from its start to its end around one main object and one main frame. InitInstance
 * first looks in the shared section for a running instance and either hands its command line over
 * or claims the section, then loads settings, creates the main object and frame, and sends the
 * command line as a command. The message loop reaches the main object through OnIdle and
 * PreTranslateMessage. ExitInstance undoes the start: main object, settings, section, OLE.
 */
#include "framework/core/kesa_app.h"

#include <commctrl.h>

#include <string>

#include "framework/core/menu_update.h"
#include "framework/core/messages.h"
#include "framework/core/object_list.h"
#include "framework/core/platform_services.h"
#include "framework/core/registry_tree.h"
#include "framework/core/window_services.h"

namespace {

QsaPropertyTree* gFrameworkSettings;
constexpr const char* kFrameworkKey = "Framework";
constexpr UINT kMainFrameResource = 128;
// How long a second instance waits for the first to take its command line.
constexpr UINT kHandOverTimeoutMs = 60000;

// The name of the main object, else the application name.
std::string ProgramName(TMainObj* mainObject, const appframe::Application& app) {
  char name[200];
  if (mainObject) return mainObject->GetName(name, sizeof name);
  return app.GetAppName();
}

}  // namespace

// The system gives the same number for the same string to each process of the session, so sender
// and receiver agree without sharing a constant.
UINT QsaCommandLineMessage() { return RegisterWindowMessageA("KesaCommandLine"); }

QsaPropertyTree* QsaGetFrameworkSettings() { return gFrameworkSettings; }

CKesaApp* CKesaApp::Current() { return dynamic_cast<CKesaApp*>(appframe::Application::Current()); }

bool CKesaApp::InitInstance() {
  QsaOleInitialize();
  SetRegistryKey("Kesa");

  GetModuleFileNameA(nullptr, programPath_, sizeof programPath_);
  // Without the shared section the program runs, only not as a single instance.
  section_ = QsaOpenInstanceSection(programPath_);
  // The flag alone is not enough, as it stays set when an instance ended without clearing it; the
  // frame is tested too.
  if (section_ && section_->instanceFlag > 0 && FirstInstanceRuns()) {
    HandOverCommandLine();
    return false;
  }
  if (section_) {
    // Claimed before the main object exists and its flags are known. A second start in this time
    // finds flag 1 and frame 0 and takes this instance for one that is still starting.
    section_->instanceFlag = 1;
    section_->frameWindow = 0;  // a frame that is gone is no instance's
    registeredInstance_ = true;
  }

  INITCOMMONCONTROLSEX controls{sizeof controls, 0x1FF};
  InitCommonControlsEx(&controls);
  SetCursor(LoadCursorA(nullptr, IDC_WAIT));

  if (!gFrameworkSettings) gFrameworkSettings = QsaNewPropertyTree();
  mainObject_ = createMainObject_ ? createMainObject_() : nullptr;
  std::string name = ProgramName(mainObject_, *this);
  if (mainObject_) SetAppName(name);
  if (gFrameworkSettings) QsaReadUserSettings(gFrameworkSettings, name.c_str(), kFrameworkKey);

  QsaStatus status = kQsaOk;
  const char* commandLine = GetCommandLineA();
  if (mainObject_) {
    int32_t flags = mainObject_->GetStartupFlags();
    // Now the main object's flags decide: without the single-instance flag the early claim is
    // withdrawn, and later starts run on their own.
    if (section_) section_->instanceFlag = (flags & kQsaStartSingleInstance) ? 1 : 0;
    QsaSetMessageCaption(name.c_str());
    // Relative file names from here on, in the command line check and the start, resolve against
    // this folder.
    EnterProgramFolder(name.c_str());
    status = mainObject_->CheckCommandLine(commandLine);
    if (status == kQsaOk) {
      CreateMainFrame((flags & kQsaStartVisible) != 0);
      status = mainObject_->Start();
    }
    QsaUpdateMenus(true);
    if (section_ && (flags & kQsaStartSingleInstance) && GetMainWindow() && GetMainWindow()->GetHandle()) {
      // A window handle has 32 significant bits, so the cast loses nothing. The copy kept here
      // lets ExitInstance tell its own entry from a successor's.
      registeredFrame_ = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(GetMainWindow()->GetHandle()));
      section_->frameWindow = registeredFrame_;
    }
  } else if (section_) {
    section_->instanceFlag = 0;
  }
  SetCursor(LoadCursorA(nullptr, IDC_ARROW));

  if (status == kQsaOk) {
    if (!mainObject_) return false;
    status = QsaSendCommand(mainObject_, kQsaCommandCommandLine, reinterpret_cast<uintptr_t>(commandLine));
  }
  if (status == -2) status = kQsaNotFound;
  // A cancelled start shows no error but still returns false below.
  if (status != kQsaOk && status != kQsaCancelled) QsaShowError(status, nullptr);
  return status == kQsaOk && mainObject_;
}

// Reads section_ without a test, so callers check it for null first.
bool CKesaApp::FirstInstanceRuns() const {
  if (section_->frameWindow == 0) return true;
  HWND first = QsaTrustedInstanceWindow(section_, programPath_);
  return first && !QsaWindowShowsNowhere(first);
}

void CKesaApp::HandOverCommandLine() {
  HWND first = QsaTrustedInstanceWindow(section_, programPath_);
  if (!first) return;
  if (IsZoomed(first)) {
    ShowWindow(first, SW_SHOWMAXIMIZED);
  } else if (IsIconic(first)) {
    ShowWindow(first, SW_RESTORE);
  } else {
    SetForegroundWindow(first);
  }
  // Stored before the message goes out, because the receiver reads the text from the section, not
  // from the message.
  QsaStoreHandedCommandLine(section_, GetCommandLineA());
  DWORD_PTR ignored = 0;
  // Waits until the first instance has handled the message, at most 60 seconds, and gives up early
  // when its window hangs. The outcome is ignored, since this start ends either way.
  SendMessageTimeoutA(first, QsaCommandLineMessage(), 0, 0, SMTO_ABORTIFHUNG, kHandOverTimeoutMs, &ignored);
}

void CKesaApp::EnterProgramFolder(const char* name) {
  std::string keyName = std::string("Software\\Kesa\\") + name;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyName.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  char folder[513] = {};
  DWORD size = 512;
  DWORD type = 0;
  if (RegQueryValueExA(key, "ProgramFolder", nullptr, &type, reinterpret_cast<BYTE*>(folder), &size) ==
          ERROR_SUCCESS &&
      type == REG_SZ) {
    // Registry text may come without a terminator. The buffer has 513 bytes for at most 512 read,
    // so index 512 is still free for one.
    folder[size < 512 ? size : 512] = '\0';
    SetCurrentDirectoryA(folder);
  }
  RegCloseKey(key);
}

bool CKesaApp::CreateMainFrame(bool show) {
  appframe::FrameWindow* frame = createMainFrame_ ? createMainFrame_() : nullptr;
  if (!frame) return false;
  // The frame is already the main window while LoadFrame runs; a failure takes it back.
  SetMainWindow(frame);
  if (!frame->LoadFrame(kMainFrameResource, WS_OVERLAPPEDWINDOW, nullptr)) {
    SetMainWindow(nullptr);
    return false;
  }
  HWND window = frame->GetHandle();
  if (show) {
    SetWindowTextA(window, GetAppName().c_str());
    ShowWindow(window, SW_SHOW);
  }
  QsaSetMenuWindow(window);
  QsaSetMainWindow(window);
  QsaSetOwnerWindow(window);
  return true;
}

void CKesaApp::ForwardCommandLine() {
  if (!mainObject_ || !section_) return;
  std::string commandLine = QsaTakeHandedCommandLine(section_);
  mainObject_->OpenCommandLine(commandLine.c_str());
}

bool CKesaApp::OnIdle(long count) {
  bool more = appframe::Application::OnIdle(count);
  if (!firstIdle_ && mainObject_) {
    // Set before the call, so that an idle pass in a message loop run by OnFirstIdle does not call
    // it again.
    firstIdle_ = 1;
    mainObject_->OnFirstIdle();
  }
  return more;
}

bool CKesaApp::PreTranslateMessage(MSG* message) {
  if (mainObject_ && mainObject_->CarryOutPendingQuit()) return true;
  return appframe::Application::PreTranslateMessage(message);
}

int CKesaApp::ExitInstance() {
  // Taken while the main object lives: the settings are written under this name after its release.
  std::string name = ProgramName(mainObject_, *this);
  if (mainObject_) {
    mainObject_->Shutdown();
    mainObject_->Release();
    mainObject_ = nullptr;
  }
  // After Shutdown, which rewrites the program's whole user key.
  if (gFrameworkSettings) QsaWriteUserSettings(gFrameworkSettings, name.c_str(), kFrameworkKey);
  // Another process may hold the section open after this one ends: a later
  // start must not take this instance for a running one.  One that took
  // over from this instance (its frame gone) keeps the section.
  if (registeredInstance_ && section_->frameWindow == registeredFrame_) {
    section_->frameWindow = 0;
    section_->instanceFlag = 0;
  }
  QsaOleUninitialize();
  return 0;
}

void CKesaApp::EndWithSession() { ExitProcess(UINT(ExitInstance())); }
