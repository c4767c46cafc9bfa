// The wizard core's side of the framework: factory, main frame, menus,
// menu commands and the screen handler.
#include <windows.h>

#include <gtest/gtest.h>

#include "framework/core/object_list.h"
#include "framework/core/registry_tree.h"
#include "framework/core/string_tables.h"
#include "framework/core/window_services.h"
#include "wizard/core/main_frame.h"
#include "wizard/core/vx_main_object.h"
#include "wizard/core/vx_menus.h"
#include "wizard/core/vx_multi_screen_handler.h"

namespace {

// A main object that notes the commands it gets instead of acting on them.
class RecordingMainObj : public TMainObj {
 public:
  std::vector<int32_t> commands;
  QsaStatus HandleCommand(TQsaEvent*, int32_t command) override {
    if (command != kQsaCommandUpdateMenus) commands.push_back(command);
    return kQsaOk;
  }
};

class MenuEventRecorder : public TQsaObject {
 public:
  int16_t menu = 0, item = 0;
  QsaStatus OnMenuCommand(TQsaEvent* event) override {
    menu = event->GetMenu();
    item = event->GetItem();
    return kQsaHandled;
  }
};

std::string ItemText(HMENU menu, UINT id) {
  char text[128] = {};
  GetMenuStringA(menu, id, text, sizeof text, MF_BYCOMMAND);
  return text;
}

}  // namespace

TEST(WizardMainObject, FactoryMakesOrvixPilotAsListHead) {
  TMainObj* mainObject = QsaCreateMainObject();
  ASSERT_NE(mainObject, nullptr);
  char name[200];
  EXPECT_STREQ(mainObject->GetName(name, sizeof name), "Orvix Pilot");
  EXPECT_EQ(mainObject->GetStartupFlags(), 0x18);
  EXPECT_EQ(QsaGetFirstObject(), mainObject);
  mainObject->Release();
}

TEST(WizardMenus, FileAndHelpItemsWithTheirShortcutsAndCommands) {
  QsaLoadStrings("English");
  RecordingMainObj mainObject;
  TVxFileMenu file;
  TVxHelpMenu help;
  ASSERT_EQ(file.Build(), kQsaOk);
  ASSERT_EQ(help.Build(), kQsaOk);
  EXPECT_EQ(ItemText(file.GetHandle()->menu, 12901), "&Quit\tCtrl+Q");
  EXPECT_EQ(ItemText(help.GetHandle()->menu, 30103), "&About Vxpilot\tCtrl+A");

  TQsaEvent event;
  file.GetItemEvent(1, &event);
  EXPECT_EQ(event.GetCommand(), 210);
  EXPECT_EQ(event.GetTarget(), nullptr);
  // Help items go to the main object; Vxcheck and updates wait for the main wizard.
  EXPECT_EQ(help.DoItem(nullptr, 3), kQsaOk);
  EXPECT_EQ(mainObject.commands, std::vector<int32_t>{307});
  EXPECT_FALSE(help.IsItemEnabled(1));
}

TEST(WizardMenus, MenuCommandIdBecomesAMenuEvent) {
  RecordingMainObj mainObject;
  MenuEventRecorder recorder;
  EXPECT_EQ(VxDispatchMenuCommand(12903), kQsaOk);
  EXPECT_EQ(recorder.menu, 129);
  EXPECT_EQ(recorder.item, 3);
}

TEST(WizardMainFrame, CloseRequestAndControlShortcutBecomeQuitCommands) {
  QsaLoadStrings("English");
  RecordingMainObj mainObject;
  appframe::FrameWindow* frame = QsaCreateMainFrame();
  ASSERT_TRUE(frame->LoadFrame(128, WS_OVERLAPPEDWINDOW, nullptr));
  HWND window = frame->GetHandle();
  QsaSetMenuWindow(window);

  SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(mainObject.commands, std::vector<int32_t>{210});
  EXPECT_TRUE(IsWindow(window)) << "the main object decides whether the program quits";

  TVxFileMenu file;
  QsaMenuHandle* bar = QsaCreateMenuBar();
  file.AttachToHandle(bar);
  QsaSetMenuBar(window, bar);
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys);
  MSG release{};
  release.hwnd = window;
  release.message = WM_KEYUP;
  release.wParam = 'Q';
  EXPECT_TRUE(frame->PreTranslateMessage(&release));
  EXPECT_EQ(mainObject.commands, (std::vector<int32_t>{210, 210}));
  release.wParam = 'Z';
  EXPECT_FALSE(frame->PreTranslateMessage(&release));
  keys[VK_CONTROL] = 0;
  SetKeyboardState(keys);

  // The frame hands the bar back on destruction; the bar lends its menu.
  DestroyWindow(window);
  RemoveMenu(bar->menu, 0, MF_BYPOSITION);
  QsaDisposeMenuHandle(bar);
  QsaSetMenuWindow(nullptr);
}

TEST(WizardScreens, CurrentScreenOutsideTheListBecomesZeroAndIsWrittenBack) {
  RecordingMainObj mainObject;
  mainObject.SetName("WizardScreenTest");
  mainObject.LoadPreferences();
  QsaPropertyTree* preferences = mainObject.GetPreferences();
  ASSERT_NE(preferences, nullptr);
  for (int32_t stored : {-1, 99}) {
    QsaSetIntegerProperty(preferences, "CurrentScreen", stored);
    TVxMultiScreenHandler handler;
    EXPECT_EQ(handler.GetCurrentScreen(), 0);
    EXPECT_EQ(QsaGetIntegerProperty(preferences, "CurrentScreen", -5), 0);
  }
  EXPECT_EQ(TVxMultiScreenHandler().GetScreenIndexOfWindow(nullptr), 0);
  QsaDeleteRegistryKey(HKEY_CURRENT_USER, "Software\\Kesa\\WizardScreenTest");
}
