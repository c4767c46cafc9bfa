// A framework program whose main object keeps the default start-up flags
// (a visible frame with a status bar and a tool bar), for the frame tests
// that start it as a separate process.  Its menu "Probe" (number 576) has
// Open (57601), Lock saving (57602) and Save (57603); Save is greyed while
// saving is locked.  Every item chosen, from the menu or by a tool bar
// button, shows "Command <id>" in the status bar (command 311).  The frame
// hosts a small page fitted to it (mode 2).  With /small the frame is the
// small programs' frame, else Vxpilot's.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "framework/core/kesa_app.h"
#include "framework/core/main_object.h"
#include "framework/core/menu_handle.h"
#include "framework/core/object_list.h"
#include "framework/core/tmenu.h"
#include "framework/core/window_services.h"
#include "framework/dialogs/dialog_win32.h"
#include "framework/dialogs/small_frame_win32.h"
#include "wizard/core/main_frame.h"

namespace {

constexpr int16_t kProbeMenu = 576;
constexpr int16_t kProbePage = 200;
constexpr int32_t kLockItem = 2;
constexpr int32_t kSaveItem = 3;

class ProbeMenu : public TMenu {
 public:
  ProbeMenu() { SetMenuNumber(kProbeMenu); }

  QsaStatus BuildItems(int16_t, int32_t) override {
    QsaStatus status = CreateHandle("Probe");
    for (const char* text : {"Open", "Lock saving", "Save"})
      if (status == kQsaOk) status = AppendItem(text, "", nullptr);
    return status;
  }
  bool IsItemEnabled(int32_t item) override { return item != kSaveItem || !locked_; }
  QsaStatus DoItem(TQsaEvent*, int32_t item) override {
    if (item == kLockItem) {
      locked_ = !locked_;
      CheckItem(kLockItem, locked_);
    }
    char text[32];
    std::snprintf(text, sizeof text, "Command %d", kProbeMenu * 100 + item);
    QsaSendCommand(nullptr, kQsaCommandStatusText, reinterpret_cast<uintptr_t>(text));
    return kQsaHandled;
  }

 private:
  bool locked_ = false;
};

class BarProbeMainObj : public TMainObj {
 public:
  BarProbeMainObj() { SetName("KesaBarProbe"); }

  QsaStatus Start() override {
    QsaStatus status = TMainObj::Start();
    QsaMenuHandle* bar = QsaCreateMenuBar();
    auto* menu = new (std::nothrow) ProbeMenu;
    auto* page = new (std::nothrow) TDialog(kProbePage);
    if (status != kQsaOk || !bar || !menu || !page) return status != kQsaOk ? status : kQsaOutOfMemory;
    menu->AttachToHandle(bar);
    QsaSetMenuBar(QsaGetMenuWindow(), bar);
    QsaDrawMenuBar(QsaGetMenuWindow());
    return QsaAttachDialog(page, 2, 0);
  }
};

TMainObj* CreateProbe() { return new (std::nothrow) BarProbeMainObj; }

appframe::FrameWindow* CreateFrame() {
  if (std::strstr(GetCommandLineA(), "/small")) return new (std::nothrow) CSmallProgramFrame(QsaGetFrameworkSettings());
  return QsaCreateMainFrame();
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  CKesaApp app(CreateProbe, CreateFrame);
  return app.Run();
}
