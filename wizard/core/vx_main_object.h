#pragma once
// Vxpilot's main object "Orvix Pilot": single instance, frame shown by its
// own start, string tables, menu bar and plug-ins.  Windows tree only.
#include "framework/core/main_object.h"
#include "framework/core/menu_handle.h"

class TVxFileMenu;
class TVxHelpMenu;

class TVxTintsmithMainObj : public TMainObj {
 public:
  TVxTintsmithMainObj();
  ~TVxTintsmithMainObj() override;

  bool IsCommandEnabled(TQsaEvent* event) override;
  // The framework's start, then the "Replace " entries of the "Config"
  // file, the tables of the preference "Language" (default "English"), the
  // menu bar, the frame shown and the plug-ins of the program folder.
  QsaStatus Start() override;
  // Notes the option "/selftest" (any case).
  QsaStatus CheckCommandLine(const char* commandLine) override;
  // In a self-test: prints the frame's caption and menus to the standard
  // output and quits (command 210).
  QsaStatus OnFirstIdle() override;

 private:
  QsaStatus BuildMenuBar();

  TVxFileMenu* fileMenu_ = nullptr;
  TVxHelpMenu* helpMenu_ = nullptr;
  QsaMenuHandle* menuBar_ = nullptr;
};

// The program's main-object factory; null when memory runs out.
TMainObj* QsaCreateMainObject();

// Whether the command line asked for a self-test, and whether the
// program got through its start to its first idle pass in it.
bool VxSelfTestRequested();
bool VxSelfTestPassed();
