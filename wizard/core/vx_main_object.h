#pragma once
// Vxpilot's main object "Orvix Pilot": single instance, frame shown by its
// own start, text styles, splash screen, string tables, menu bar, data
// folders, the main wizard window as the frame's view and the plug-ins;
// it answers quit, preferences, About and starting Vxcheck.  Windows tree
// only.
#include "framework/core/main_object.h"
#include "framework/core/menu_handle.h"

class TVxEditMenu;
class TVxFileMenu;
class TVxHelpMenu;
class TVxLanguageMenu;
class TVxMainWizard;

class TVxTintsmithMainObj : public TMainObj {
 public:
  TVxTintsmithMainObj();
  ~TVxTintsmithMainObj() override;

  // 210 quits only when the current page agrees (else 20002, shown by
  // nobody); 314 runs the preferences dialog; 10311 goes to the main wizard.
  QsaStatus HandleCommand(TQsaEvent* event, int32_t command) override;
  bool IsCommandEnabled(TQsaEvent* event) override;
  // The session's end asks what quitting asks (the main wizard's
  // AgreesToEndSession); a quit agreed to already is not asked again.
  bool QueryEndSession() override;
  // The text styles, the framework's start, the splash screen, the
  // "Replace " entries of the "Config" file, the tables of the preference
  // "Language" (default "English"), the menu bar, the data folders, the
  // frame shown, the main wizard window as its view and the plug-ins of
  // the program folder.
  QsaStatus Start() override;
  // The main wizard closes first (its pages and wizards write what they
  // keep into the preferences as they end), then the framework's
  // shut-down writes the preference trees and frees them.
  QsaStatus Shutdown() override;
  // The About box, unless one is open.
  QsaStatus ShowAbout() override;
  // Notes the option "/selftest" (any case).
  QsaStatus CheckCommandLine(const char* commandLine) override;
  // In a self-test: prints the frame's caption and menus to the standard
  // output and quits (command 210).
  QsaStatus OnFirstIdle() override;

  TVxMainWizard* GetMainWizard() const { return mainWizard_; }

 private:
  QsaStatus BuildMenuBar();
  QsaStatus CreateMainWizard();
  QsaStatus ShowPreferences();

  TVxMainWizard* mainWizard_ = nullptr;
  TVxFileMenu* fileMenu_ = nullptr;
  TVxLanguageMenu* languageMenu_ = nullptr;
  TVxEditMenu* editMenu_ = nullptr;
  TVxHelpMenu* helpMenu_ = nullptr;
  QsaMenuHandle* menuBar_ = nullptr;
};

// Makes the window the content of the main frame's view and takes the
// frame's maximise, restore and size commands away.
void VxAttachMainWizardAsView(TVxMainWizard* mainWizard);

// The program's main-object factory; null when memory runs out.
TMainObj* QsaCreateMainObject();

// Whether the command line asked for a self-test, and whether the
// program got through its start to its first idle pass in it.
bool VxSelfTestRequested();
bool VxSelfTestPassed();
