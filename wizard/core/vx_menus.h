#pragma once
// Vxpilot's menus on the menu bar.  Windows tree only.
#include "framework/core/tmenu.h"

// File (menu 129): 1 quit (Ctrl+Q), command 210 to every object.
class TVxFileMenu : public TMenu {
 public:
  TVxFileMenu() { SetMenuNumber(129); }
  QsaStatus BuildItems(int16_t number, int32_t flags) override;
  void GetItemEvent(int32_t item, TQsaEvent* event) override;
};

// Help (menu 301): 1 start Vxcheck (10311), 2 check for updates (10310),
// 3 About (307, Ctrl+A); each a command to the main object.
class TVxHelpMenu : public TMenu {
 public:
  TVxHelpMenu() { SetMenuNumber(301); }
  QsaStatus BuildItems(int16_t number, int32_t flags) override;
  void GetItemEvent(int32_t item, TQsaEvent* event) override;
  QsaStatus DoItem(TQsaEvent* event, int32_t item) override;
};
