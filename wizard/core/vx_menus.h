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

// Edit (menu 130): 1 preferences, command 314 to the main object, which
// runs the preferences dialog; enabled as the main object says.
class TVxEditMenu : public TMenu {
 public:
  TVxEditMenu() { SetMenuNumber(130); }
  QsaStatus BuildItems(int16_t number, int32_t flags) override;
  void GetItemEvent(int32_t item, TQsaEvent* event) override;
};

// Language (menu 222): one item per folder under "Strings", the current
// language checked; choosing another stores it for the next start.
class TVxLanguageMenu : public TMenu {
 public:
  TVxLanguageMenu() { SetMenuNumber(222); }
  QsaStatus BuildItems(int16_t number, int32_t flags) override;
  // Attaches, then checks the item of the preference "Language".
  QsaStatus AttachToHandle(QsaMenuHandle* parent) override;
  bool IsItemEnabled(int32_t item) override { return true; }
  // 20002 outside the items; another language is stored and a message
  // says it comes with the next start.
  QsaStatus DoItem(TQsaEvent* event, int32_t item) override;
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

// The message shown when another language is chosen.
constexpr const char* kVxLanguageRestartText = "The language will be available after restarting the application!";
