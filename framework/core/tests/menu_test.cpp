/*
 * Builds real Win32 menus from a small TMenu subclass and reads them back through the Windows API.
 * Command ids join the two sides: menu 129 and item 3 give 129 * 100 + 3 = 12903. The second test
 * follows that id from the menu item to Handler, which first decides whether the item is enabled
 * and later receives the command.
 */
#include "framework/core/tmenu.h"

#include <gtest/gtest.h>

#include "framework/core/menu_update.h"
#include "framework/core/object_list.h"

namespace {

// Menu 129 with "Open" (key S) and "Options"; item 3 sends command 12903.
class FileMenu : public TMenu {
 public:
  explicit FileMenu(bool popup) {
    SetMenuNumber(129);
    if (popup) SetFlags(kPopup);
  }
  QsaStatus BuildItems(int16_t, int32_t) override {
    QsaStatus status = CreateHandle("File");
    if (status != kQsaOk) return status;
    AppendItem("Open", "S", nullptr);
    AppendItem("Options", "", nullptr);
    int32_t count = 0;
    AppendItem("go on", "-", &count);
    return count == 3 ? kQsaOk : kQsaSystemError;
  }
  void GetItemEvent(int32_t item, TQsaEvent* event) override {
    event->Reset();
    // Items 1 and 2 leave the event reset, so they carry no command and no object is needed to
    // enable them.
    if (item == 3) event->SetCommandEvent(nullptr, QsaMenuCommandId(129, 3), 0);
  }
};

class Handler : public TQsaObject {
 public:
  bool enabled = false;
  int32_t received = 0;
  bool IsCommandEnabled(TQsaEvent* event) override { return enabled && event->GetCommand() == 12903; }
  QsaStatus HandleCommand(TQsaEvent*, int32_t command) override {
    if (command == 12903) received = command;
    return kQsaOk;
  }
};

// The zeroed buffer makes an id that the menu lacks read as an empty string.
std::string ItemText(HMENU menu, UINT id) {
  char text[128] = {};
  GetMenuStringA(menu, id, text, sizeof text, MF_BYCOMMAND);
  return text;
}

bool IsGreyed(HMENU menu, UINT id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0; }

}  // namespace

TEST(Menus, MnemonicsShortcutsAndCommandIds) {
  FileMenu menu(false);
  ASSERT_EQ(menu.Build(), kQsaOk);
  HMENU handle = menu.GetHandle()->menu;
  EXPECT_EQ(ItemText(handle, 12901), "&Open\tCtrl+S");
  // Open already uses O as its mnemonic, so Options falls to its next letter, p.
  EXPECT_EQ(ItemText(handle, 12902), "O&ptions");
  // A lower-case g never carries the mnemonic and 'o' is taken.
  EXPECT_EQ(ItemText(handle, 12903), "go o&n");
  EXPECT_EQ(QsaMenuOfCommand(12903), 129);
  EXPECT_EQ(QsaItemOfCommand(12903), 3);
  // The answer is a position counted from 0, so Options is 1; GetItemText below counts items from
  // 1, where 1 is Open, and leaves out the mnemonic mark.
  EXPECT_EQ(QsaFindMnemonicItem(menu.GetHandle(), 'p'), 1);
  char text[32];
  EXPECT_EQ(menu.GetItemText(1, text, sizeof text), kQsaOk);
  EXPECT_STREQ(text, "Open\tCtrl+S");
  EXPECT_EQ(menu.CheckItem(7, true), kQsaAnsweredNo);

  FileMenu popup(true);
  ASSERT_EQ(popup.Build(), kQsaOk);
  // The popup flag keeps the mnemonic but drops the Ctrl shortcut from the text.
  EXPECT_EQ(ItemText(popup.GetHandle()->menu, 12901), "&Open");

  // A Ctrl shortcut is found inside a submenu of the bar.
  QsaMenuHandle* bar = QsaCreateMenuBar();
  ASSERT_EQ(menu.AttachToHandle(bar), kQsaOk);
  int32_t command = 0;
  EXPECT_EQ(QsaFindMenuShortcut(bar->menu, 'S', &command), 1);
  EXPECT_EQ(command, 12901);
  EXPECT_EQ(QsaFindMenuShortcut(bar->menu, 'Q', &command), 0);
  RemoveMenu(bar->menu, 0, MF_BYPOSITION);  // the submenu belongs to its TMenu
  QsaDisposeMenuHandle(bar);
}

TEST(Menus, ItemsFollowTheObjectsThatTakeTheirCommands) {
  auto* handler = new Handler;
  auto* menu = new FileMenu(false);
  ASSERT_EQ(menu->Build(), kQsaOk);
  HMENU handle = menu->GetHandle()->menu;
  EXPECT_EQ(QsaUpdateMenus(true), kQsaOk);
  EXPECT_TRUE(IsGreyed(handle, 12903));
  EXPECT_FALSE(IsGreyed(handle, 12901));  // not a command: always enabled

  handler->enabled = true;
  // Changing what a handler accepts does not raise the update flag by itself. The menus are marked
  // first, so that the unforced update asks the handler again.
  EXPECT_FALSE(QsaMenusNeedUpdate());
  QsaMarkMenusForUpdate();
  EXPECT_EQ(QsaUpdateMenus(false), kQsaOk);
  EXPECT_FALSE(IsGreyed(handle, 12903));

  // A menu choice arrives as kind 27 and becomes the item's command.
  TQsaEvent choice;
  // The event names only the menu and the item. The command comes from FileMenu::GetItemEvent, so
  // the menu object must still exist when the choice is dispatched.
  choice.SetKind(kQsaEventMenu);
  choice.SetMenu(QsaMenuOfCommand(12903));
  choice.SetItem(QsaItemOfCommand(12903));
  EXPECT_EQ(QsaDispatchEvent(&choice), kQsaOk);
  EXPECT_EQ(handler->received, 12903);
  delete menu;
  delete handler;
}
