#pragma once
// The application object: one per process.  Run() calls InitInstance,
// runs the message loop with idle passes while the queue is empty, and
// calls ExitInstance when the loop ends or start-up failed.
#include <windows.h>

#include <string>

namespace appframe {

class FrameWindow;

class Application {
 public:
  Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;
  virtual ~Application();

  // The application object of the process; null when there is none.
  static Application* Current();

  // Start-up, message loop and shut-down; the exit code.
  int Run();

  // False ends the program at once (ExitInstance still runs).
  virtual bool InitInstance() { return true; }
  // The program's exit code.
  virtual int ExitInstance() { return 0; }
  // One idle pass; count counts the passes since the last message.  True
  // asks for another pass before the loop waits for a message.  The base
  // lets the main window update its bars on the first pass.
  virtual bool OnIdle(long count);
  // Offered every message before it is dispatched; the base asks the main
  // window.  True when the message was handled.
  virtual bool PreTranslateMessage(MSG* message);

  FrameWindow* GetMainWindow() const { return mainWindow_; }
  void SetMainWindow(FrameWindow* frame) { mainWindow_ = frame; }

  // The application name: the program file's name without its extension
  // until a program sets another.
  const std::string& GetAppName() const { return appName_; }
  void SetAppName(const std::string& name) { appName_ = name; }
  // The company key under which the program keeps its settings.
  const std::string& GetRegistryKey() const { return registryKey_; }
  void SetRegistryKey(const std::string& key) { registryKey_ = key; }

 private:
  FrameWindow* mainWindow_ = nullptr;
  std::string appName_;
  std::string registryKey_;
};

}  // namespace appframe
