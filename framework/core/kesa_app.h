#pragma once
// The application object of a framework program: start-up and shut-down
// in their fixed order, the framework settings tree in the registry, the
// single-instance test and the hand-over of a second instance's command
// line to the first.  Windows tree only.
#include <windows.h>

#include <cstdint>

#include "framework/core/instance_section.h"
#include "framework/core/main_object.h"
#include "framework/core/property_tree.h"
#include "outside/appframe/application.h"
#include "outside/appframe/frame_window.h"

// The registered window message a second instance sends to the first
// instance's main frame after it stored its command line.
UINT QsaCommandLineMessage();

// The framework settings tree (window positions); null before start-up.
QsaPropertyTree* QsaGetFrameworkSettings();

// The program's factories: a new main object, already the head of the
// object list (null when memory runs out: the program ends without a
// message), and a new, not yet created main frame (null on failure).
using QsaMainObjectFactory = TMainObj* (*)();
using QsaMainFrameFactory = appframe::FrameWindow* (*)();

class CKesaApp : public appframe::Application {
 public:
  CKesaApp(QsaMainObjectFactory createMainObject, QsaMainFrameFactory createMainFrame)
      : createMainObject_(createMainObject), createMainFrame_(createMainFrame) {}

  // The process's application object when it is a CKesaApp.
  static CKesaApp* Current();

  bool InitInstance() override;
  int ExitInstance() override;
  bool OnIdle(long count) override;
  // The program's own loop, where no handler runs below: a quit that waited
  // for it is carried out first (the message is dropped once the windows
  // are gone).
  bool PreTranslateMessage(MSG* message) override;

  // Creates the main frame from the program's factory and resource 128,
  // shown with show set; false when no frame could be made.
  bool CreateMainFrame(bool show);
  // Gives the main object the command line stored in the instance section.
  void ForwardCommandLine();
  // The session ends: the shut-down, then the process ends at once, as the
  // system ends it after the frame's answer (the frame closed it first).
  [[noreturn]] void EndWithSession();

  TMainObj* GetMainObject() const { return mainObject_; }

 private:
  // Whether a first instance runs to hand this start over to: the
  // section names a frame of the program that still shows, or none yet
  // (the first one starts).  A frame gone, or one that shows nowhere, has
  // no process to hand over to that a user sees: this start runs.
  bool FirstInstanceRuns() const;
  // Brings the first instance forward and hands it this command line.
  void HandOverCommandLine();
  // Makes HKLM "Software\Kesa\" + name "ProgramFolder" the current directory.
  static void EnterProgramFolder(const char* name);

  QsaMainObjectFactory createMainObject_;
  QsaMainFrameFactory createMainFrame_;
  TMainObj* mainObject_ = nullptr;
  int32_t firstIdle_ = 0;
  QsaInstanceSection* section_ = nullptr;
  // Set while this process is the instance the section names, with the
  // frame it stored there (0 before it stores one).
  bool registeredInstance_ = false;
  uint32_t registeredFrame_ = 0;
  char programPath_[MAX_PATH] = {};
};
