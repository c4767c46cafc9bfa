#pragma once
// The program's main object: head of the object list, owner of the user
// and machine preference trees, answerer of the framework commands and
// the hook through which the application shell starts and stops the
// program.  A program derives its own and creates it in its factory.
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/core/qsa_object.h"
#include "framework/core/property_tree.h"

// Start-up flag bits.
enum : int32_t {
  kQsaStartVisible = 0x01,        // create the main frame visible
  kQsaStartStatusBar = 0x02,
  kQsaStartToolBar = 0x04,
  kQsaStartDefault = 0x08,        // set in the default, read by nobody
  kQsaStartSingleInstance = 0x10, // a second start hands its command line over
  kQsaStartAcceptFiles = 0x20,
};

// Framework commands.
enum : int32_t {
  kQsaCommandOpenFile = 201,     // parameter: the path
  kQsaCommandQuit = 210,
  kQsaCommandAbout = 307,
  kQsaCommandStatusText = 311,   // parameter: the text for the status bar
  kQsaCommandUpdateMenus = 400,
  kQsaCommandClose = 404,        // parameter: the cause (210 when quitting)
  kQsaCommandCloseQuery = 1511,  // parameter: a void* that an object refusing to close sets non-null
  kQsaCommandCommandLine = 1512, // parameter: the command line
};

class TMainObj : public TQsaObject {
 public:
  // Joins the list and makes itself its head; named "KesaApp", flags 15.
  TMainObj();
  ~TMainObj() override;

  // The process's main object; null before one is made or after it is gone.
  static TMainObj* GetMainObject();

  // Quit (210): command 404 to every object, then the main window closed
  // unless an object refused.  Asked inside a nested message loop (a box
  // or a modal dialog among them), whose handlers below it still use the
  // windows and objects that quitting frees, the quit is only noted
  // (answer 0) and waits for the program's own loop: CarryOutPendingQuit.
  // Every close request to the program's frame, from anywhere, comes here.
  QsaStatus HandleCommand(TQsaEvent* event, int32_t command) override;
  bool IsCommandEnabled(TQsaEvent* event) override;
  // A quit waits for the program's own loop; long work stops at its next
  // step meanwhile.
  bool IsQuitPending() const { return quitPending_; }
  // Called by the program's own message loop: carries out a waiting quit
  // once no nested loop runs; whether the main window was closed.
  bool CarryOutPendingQuit();
  // True while the quit closes the main window: its frame closes then
  // rather than ask for the quit.
  bool IsClosingWindow() const { return closingWindow_; }
  // The program ends unasked, as a quit agreed to (its frame shows nowhere
  // any more: nothing can be asked or kept there), at once or, inside a
  // nested loop, at the program's own loop.
  void EndUnasked();
  // The end of the session (log-off, shut-down, a restart), as the system
  // asks the program's frame.  QueryEndSession: whether the program agrees
  // to end; one that holds work no file holds asks the user as its quit
  // does.  The base agrees.
  virtual bool QueryEndSession() { return true; }
  // The session ends now (agreed to, or ended anyway): every object closed
  // and the main window with them at once, nothing asked, whatever loop
  // runs below; the application ends the process after it.
  virtual void EndSession();
  // Updates the menus when they are marked for update.
  QsaStatus OnTimer(TQsaEvent* event) override;

  // Dispatches and shows a failure other than 20002.
  virtual QsaStatus DispatchEvent(TQsaEvent* event);
  // Reads the preference trees; always 0.
  virtual QsaStatus Start();
  virtual QsaStatus OnFirstIdle() { return kQsaOk; }
  // Purges the object list and writes the preference trees back.
  virtual QsaStatus Shutdown();
  virtual QsaStatus LoadPreferences();
  virtual QsaStatus SavePreferences();
  // Name, " Version " and the version, a line feed and the rights notice,
  // each only when it still fits in size - 1 characters.
  virtual char* GetAboutText(char* buffer, size_t size);
  virtual QsaStatus ShowAbout();
  virtual QsaStatus OpenFile(const char* path) { return kQsaOk; }
  // "%d.%d.%d" of the program's version word; the buffer needs 16 bytes.
  virtual char* GetVersionString(char* buffer);
  virtual char* GetName(char* buffer, size_t size);
  virtual char* GetNameAndVersion(char* buffer, size_t size);
  virtual int32_t GetStartupFlags() { return startupFlags_; }
  // Non-zero stops the start-up before the frame is made.
  virtual QsaStatus CheckCommandLine(const char* commandLine) { return kQsaOk; }
  // Opens every argument after the program that is not an option ('/' or
  // '-'), spelt as the file system spells it; the status of the last one.
  virtual QsaStatus OpenCommandLine(const char* commandLine);

  QsaPropertyTree* GetPreferences() const { return userPreferences_; }
  QsaPropertyTree* GetMachinePreferences() const { return machinePreferences_; }

 protected:
  void SetStartupFlags(int32_t flags) { startupFlags_ = flags; }
  // Frees both preference trees without writing them: a later
  // SavePreferences writes nothing.
  void DiscardPreferences();

 private:
  QsaStatus Quit();
  void CloseWindow();

  bool quitPending_ = false;
  bool closingWindow_ = false;
  QsaPropertyTree* userPreferences_ = nullptr;
  QsaPropertyTree* machinePreferences_ = nullptr;
  int32_t startupFlags_ = 15;
};

// The version word of a module (null: the program): a.b.c.d of its fixed
// file version as (a%16)<<24 | (b%16)<<20 | (c%16)<<16 | (d & 0xFFFF); 0
// without a version resource.
uint32_t QsaGetVersionWord(const char* moduleName);
// The path with its file-name part spelt as the file system has it; a
// negative system status (-2 for a missing file) when it cannot be found.
QsaStatus QsaGetExactFileName(char* path1024);
// Asks the program's main window to close (nothing without one).
void QsaCloseProgramWindow();
// Whether a message loop runs inside a handler now: one of the framework's
// or the loop of a box, modal dialog or popup menu it shows
// (QsaNestedMessageLoops; never in the native tree, which has no windows).
bool QsaInNestedMessageLoop();
// Whether the main object holds a quit for the program's own loop.
bool QsaIsQuitPending();
// Reads or writes a program's preference tree: the user's (HKCU
// "Software\Kesa\" + name) or, with machine set, the machine's subkey
// "MchPrefs" under HKLM.  Writing replaces the key's whole content.
QsaStatus QsaReadPreferenceTree(QsaPropertyTree* tree, const char* programName, bool machine);
QsaStatus QsaWritePreferenceTree(const QsaPropertyTree* tree, const char* programName, bool machine);
// Where the user's preference tree of the program is kept, as a message
// names it.
std::string QsaUserPreferencePlace(const char* programName);
