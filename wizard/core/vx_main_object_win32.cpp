#include "wizard/core/vx_main_object.h"

#include <cstdio>
#include <new>
#include <string>

#include "framework/core/memory.h"
#include "framework/core/object_list.h"
#include "framework/core/plugins.h"
#include "framework/core/string_tables.h"
#include "framework/core/system_services.h"
#include "framework/core/window_services.h"
#include "framework/platform/text_utils.h"
#include "wizard/core/vx_config_file.h"
#include "wizard/core/vx_language.h"
#include "wizard/core/vx_menus.h"
#include "wizard/core/vx_text_styles.h"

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
  for (int i = 0; bar && i < GetMenuItemCount(bar); ++i) {
    GetMenuStringA(bar, i, text, sizeof text, MF_BYPOSITION);
    description += std::string(" \"") + text + "\"";
  }
  return description;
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
    for (int32_t i = QsaCountMenuItems(menuBar_) - 1; i >= 0; --i) RemoveMenu(menuBar_->menu, i, MF_BYPOSITION);
    QsaDisposeMenuHandle(menuBar_);
  }
  if (fileMenu_) fileMenu_->Release();
  if (helpMenu_) helpMenu_->Release();
}

bool TVxTintsmithMainObj::IsCommandEnabled(TQsaEvent* event) {
  if (event && event->GetCommand() == kQsaCommandAbout) return true;
  return TMainObj::IsCommandEnabled(event);
}

QsaStatus TVxTintsmithMainObj::Start() {
  QsaStatus status = TMainObj::Start();
  if (status != kQsaOk) return status;
  QsaSetStringReplacements(TVxConfigFile::ReadEntries("Replace "));
  char language[kVxLanguageSize];
  VxGetInstalledLanguage(language, sizeof language);
  QsaLoadStrings(language);
  VxRegisterDefaultTextStyles();
  BuildMenuBar();
  if (HWND frame = QsaGetMainWindow()) ShowWindow(frame, SW_SHOWNORMAL);
  char folder[1024];
  QsaGetProgramFolder(folder);
  QsaLoadPlugIns(folder);
  return kQsaOk;
}

QsaStatus TVxTintsmithMainObj::BuildMenuBar() {
  menuBar_ = QsaCreateMenuBar();
  fileMenu_ = new (std::nothrow) TVxFileMenu;
  helpMenu_ = new (std::nothrow) TVxHelpMenu;
  if (!menuBar_ || !fileMenu_ || !helpMenu_) return kQsaOutOfMemory;
  fileMenu_->AttachToHandle(menuBar_);
  helpMenu_->AttachToHandle(menuBar_);
  QsaStatus status = QsaSetMenuBar(QsaGetMenuWindow(), menuBar_);
  QsaDrawMenuBar(QsaGetMenuWindow());
  return status;
}

QsaStatus TVxTintsmithMainObj::CheckCommandLine(const char* commandLine) {
  int count = 0;
  char** arguments = nullptr;
  if (!commandLine || QsaSplitTokens(commandLine, &count, &arguments) != kQsaOk) return kQsaOk;
  for (int i = 1; i < count; ++i)
    if (lstrcmpiA(arguments[i], "/selftest") == 0) gSelfTestRequested = true;
  for (int i = 0; i < count; ++i) QsaFreeMemory(arguments[i]);
  QsaFreeMemory(arguments);
  return kQsaOk;
}

QsaStatus TVxTintsmithMainObj::OnFirstIdle() {
  if (!gSelfTestRequested) return kQsaOk;
  gSelfTestPassed = true;
  char language[kVxLanguageSize];
  VxGetInstalledLanguage(language, sizeof language);
  std::printf("Orvix Pilot self-test: %s, language %s\n", DescribeFrame().c_str(), language);
  std::fflush(stdout);
  return QsaSendCommandTo(this, kQsaCommandQuit, 0);
}
