#pragma once
// Vxpilot.exe driven from outside its process, as a user drives it: the
// program started with this process's environment, its main wizard window
// and the page it shows found by window class and items, clicks and
// choices sent as window messages, the mouse moved over the screen for
// drags, and every message box and file dialog of the program answered by
// a thread of the driver while the road goes on (Yes where a box asks, else
// OK; a file dialog gets the next queued path, Cancel without one; a print
// dialog is left to the road).
// Every wait is for a state of the windows or of a file, with a bounded
// time-out; a failure names what was waited for and the page shown then.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vxpilot_driver {

// The main wizard window's Next and Back picture buttons.
constexpr POINT kNextButton{940, 642}, kBackButton{895, 642};
// How often a wait of minutes (a measuring) looks at the program, in ms.
constexpr DWORD kLongWaitPoll = 500;

std::string ClassOf(HWND window);
std::string TextOf(HWND window);
DWORD ProcessOf(HWND window);
// Every window (top-level when parent is null, else below it) accepted.
std::vector<HWND> Windows(HWND parent, const std::function<bool(HWND)>& wanted);
// A page's items for a failure's text: "id:class" each, "/text" where it has one.
std::string Described(HWND page);
// The window's rectangle as the screen shows it, as a 24-bit BMP.
bool Picture(HWND window, const std::string& path);
bool FileExists(const std::string& path);
// What the screen shows in the rectangle (screen coordinates), row after
// row, as 0x00RRGGBB.
std::vector<uint32_t> ScreenPixels(const RECT& rect);
// The program's stored settings taken away, the wizard and mode stored as
// the last choice (the start page brings the stored choice back once it
// has found the instruments, which may come after a road's clicks).
void ResetStoredChoice(int wizardType, bool advanced);
// Where a profile of this name is installed: the system's colour folder.
std::string InstalledProfilePath(const std::string& name);
// The wizards' last page: the one with the profile's name field.
bool IsDonePage(HWND page);
// The instrument's page of every wizard: the one with its "Calibrate" button.
bool IsInstrumentPage(HWND page);
// The page that computes the profile: its status says so.
bool IsProfilingPage(HWND page);
// A page of options by pictures: a row or matrix of previews of one size.
bool IsPicturePage(HWND page);
// The child of the page whose text is this (null: none).
HWND ItemWithText(HWND page, const std::string& text);
bool HasItemWithText(HWND page, const std::string& text);
// The system's box telling that a program crashed shows on the screen.
bool CrashShown();
// A progress bar the program draws over an item of a window: the share of
// the item's width drawn in the highlight colour, on its middle row.
double BarShown(HWND window, int item);

// The first screen's display profile while a road runs: the profile
// installed under the name and associated with the screen, both taken back
// when this goes.
class ScreenProfile {
 public:
  ScreenProfile(const std::string& profile, const std::string& name);
  ~ScreenProfile();
  ScreenProfile(const ScreenProfile&) = delete;
  ScreenProfile& operator=(const ScreenProfile&) = delete;
  bool Associated() const { return associated_; }

 private:
  std::string installed_;
  bool associated_ = false;
};

// Where a road closes the program instead of going on, for the tests that
// close it in the middle of a long step: the step the road stops at, the
// moment there (a state of the program the road waits for, named by the
// road) and how: "STEP:MOMENT" with the close button, "STEP:MOMENT:quit"
// through File > Quit, "STEP:MOMENT:keys" with Control+Q and
// "STEP:MOMENT:menu" through File > Quit opened with Alt+F, each pressed in
// the measuring window in front (else in the frame); "STEP:MOMENT:indicator"
// closes the small measuring window with Alt+F4 and "STEP:MOMENT:field"
// the one over the whole screen with its close, each a stop, before File >
// Quit; "STEP:MOMENT:request" posts a plain WM_CLOSE to the frame, as
// another program ("End task", taskkill) does, and "STEP:MOMENT:session"
// ends the session as Windows does (EndSession); "STEP:MOMENT:taskkill"
// posts WM_CLOSE to every top-level window of the program, as taskkill
// without /f does, and answers the question No: the work must go on (the
// measuring windows still shown, the page not stopped and the moment
// passed), then does so again and answers Yes; "STEP:MOMENT:menu-escape"
// opens the File menu with Alt+F typed in the measuring window in front and
// closes it with one Escape: the work must go on (the moment passed), then
// Control+Q there quits; "STEP:MOMENT:session-wait" ends the session as
// Wine's wineboot does, cancels the system's box that waits for the
// program with Escape, and answers the program's question by keys alone
// (its default button focused, Tab to Yes, Return): the keyboard must come
// back to the program's window that had it, then Control+Q quits.  The keys of these two are typed on the screen's keyboard
// (TypeKeys).  "STEP:MOMENT:destroyed" has the window over the whole
// screen's X window destroyed from outside Wine (DestroyOnScreen), which
// must stop the work as its close does.  Empty: the road goes through.
struct Closing {
  enum How {
    kCloseButton, kFileQuit, kShortcut, kSmallWindow, kScreenWindow, kMenuKeys, kCloseRequest, kSessionEnd, kEveryWindow,
    kMenuEscaped, kSessionWaitCancelled, kScreenWindowDestroyed
  };
  std::string step, moment;
  How how = kCloseButton;

  static Closing Parse(const std::string& text);
  // Whether the road stops at this step.
  bool At(const std::string& where) const { return !step.empty() && step == where; }
  // Whether a measuring window is closed (a stop) before the program.
  bool ClosesWindow() const { return how == kSmallWindow || how == kScreenWindow || how == kScreenWindowDestroyed; }
  // Whether the road must know the state after a stop.
  bool KnowsStop() const { return ClosesWindow() || how == kEveryWindow; }
};

class Driver {
 public:
  // road: the name each log line starts with; timeoutSeconds: the whole
  // road run by hand (in a test, the time until the test's deadline).
  Driver(std::string road, int timeoutSeconds);
  ~Driver();
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  // Vxpilot.exe from the program folder, then its main wizard window.
  bool Start();
  // Vxpilot.exe as a person's starter starts it (the command line of a
  // program that starts it and waits for it), then its main wizard window.
  bool StartThrough(const std::string& commandLine);
  // After Vxpilot's end: the starter must end by itself with exit code 0.
  bool StarterEnds();
  // The close button; the program must end by itself with exit code 0.
  bool Close();
  // The end of the session as Windows sends it to the frame: the query
  // (its questions answered Yes), then the end; the program must agree
  // and end by itself with exit code 0.
  bool EndSession();
  // File > Quit through the menu bar, as a user opens it (with Alt+F in the
  // window given, else from the frame); the program must end by itself with
  // exit code 0.
  bool Quit(HWND keysIn = nullptr);
  // The moments of a profile's calculation a road closes the program at:
  // "started" once the computing page's bar shows progress, "half" once it
  // shows half of it (null for another moment).
  std::function<bool()> ProfilingMoment(const std::string& moment) const;
  // Once reached holds (looked at every 100 ms for up to seconds), the
  // program closed as closing says; it must end by itself with exit code 0.
  // A null reached fails: the road does not know the moment.  Each box
  // asked from then on is pictured before it is answered (closing_asked_N).
  // The boxes it asked from then on are logged as "the close asked: TEXT".
  // A measuring window closed must stop the work as its stop does: both
  // measuring windows gone and stopped (the road's state after a stop)
  // holding, before File > Quit.
  bool CloseAt(const Closing& closing, const std::function<bool()>& reached, int seconds,
               const std::function<bool()>& stopped = nullptr);
  // The program's windows besides its frame, its boxes and menus that
  // show: the measuring windows (a small one, one over the whole screen).
  std::vector<HWND> MeasuringWindows() const;

  void Log(const std::string& text);
  // The failure noted (the first one counts) with a picture of the program
  // as the screen shows it ("failure").
  bool Fail(const std::string& text);
  // A picture of the program's frame (or of the window given: the desktop's
  // for the whole screen), NAME.bmp in the folder that the environment's
  // VXPILOT_ROAD_PICTURES names (none without).
  void Snapshot(const std::string& name, HWND window = nullptr);
  const std::string& Failure() const { return failure_; }
  // How the road ended, logged (its time when done, else its failure), as
  // a road program's exit code: 0 when done, else 1.
  int Outcome(bool done);
  // ", Vxpilot ended with 0x.." once the program has ended.
  std::string Ended() const;
  double Seconds() const;
  // The seconds until the road's end: how long a wait for the road's
  // set-up (the program's start) may last, however busy the machine.
  int SecondsLeft() const;

  // The keys pressed in order and released the other way round (or, with
  // firstLetGoFirst, in the order they were pressed), as the keyboard
  // gives them to the window once it is in front.
  bool PressKeys(HWND window, const std::vector<WORD>& keys, const std::string& what, bool firstLetGoFirst = false);
  // The keys as a user types them on the screen's keyboard, to the window
  // the screen gives the keyboard (which, with a window manager, that
  // manager chooses): pressed by the road's hand outside Wine through the
  // folder VXPILOT_ROAD_KEYS names (scripts/screen_keyboard.py), once the
  // screen has given the keyboard to the window's top-level window, as a
  // user looks before typing; fails when it does not within 30 s.  Without
  // that hand, as PressKeys gives them to the window.
  bool TypeKeys(HWND window, const std::vector<WORD>& keys, const std::string& what);
  // The window's X window destroyed from outside Wine, as another X client
  // (a tool's "close") destroys it: asked through the folder
  // VXPILOT_ROAD_DESTROY names, in which the closing table's hand takes
  // the X window's number from "destroy.wanted", destroys it and renames
  // the file to "destroy.done".
  bool DestroyOnScreen(HWND window);
  // The window was gone when the hand came to destroy its X window (the
  // work had ended by itself first, as it may on a busy computer).
  bool WindowGoneFirst() const { return windowGoneFirst_; }
  // The program's window that has the keyboard focus (null: none).
  HWND Focus() const;
  // Control+Q as the keyboard gives it to the front window, Control let
  // go before Q as a quick hand does; the program must end by itself with
  // exit code 0.
  bool QuitWithShortcut();

  HWND Frame() const { return frame_; }
  HWND Wizard() const { return wizard_; }
  // The page shown in the main wizard window (null between pages).
  HWND Page() const;
  HWND Item(int item) const { return GetDlgItem(Page(), item); }

  // Waits until done holds (checked every poll milliseconds: a long wait,
  // such as a measuring of minutes, looks less often and leaves the
  // machine to the program); false with a failure naming what and the
  // page when the time or the road's time is up or the program ended.
  bool WaitFor(const std::function<bool()>& done, int seconds, const std::string& what, DWORD poll = 100);
  // Whether done held within the time; no failure.
  bool WaitUntil(const std::function<bool()>& done, int milliseconds);
  // A round trip through the window's thread: every message sent to it
  // before has been handled.
  bool Settled(HWND window);

  // Mouse messages at a point of the window's client area, each handled
  // before the next is sent (not while the program shows a message box).
  void ClickAt(HWND window, POINT at);
  void ClickItem(HWND page, int item);
  // Picks a chooser entry (0 for the first) as the user's choice.
  void Choose(HWND page, int item, int entry);
  void SetText(HWND window, const std::string& text);
  // The text a chooser shows or an edit field holds.
  std::string ChosenText(HWND chooser);
  // Next until the page is another one that isPage accepts (any other page
  // without isPage); a page may refuse while it is busy.  to names it.
  bool Next(const std::string& to, int seconds, const std::function<bool(HWND)>& isPage = nullptr);
  // The same with Back.
  bool Back(const std::string& to, int seconds, const std::function<bool(HWND)>& isPage = nullptr);
  // On the start page: the wizard's button (0 monitor, 1 projector, 2
  // scanner, 3 printer, 4 camera, 5 editor) and the mode, then Next.
  bool ChooseWizard(int button, bool advanced, const std::string& firstPage);
  // One press of Next for a page that takes long to set itself up before it
  // shows (a second press handled meanwhile would go on past it).
  bool NextOnce(const std::string& to, int seconds, const std::function<bool(HWND)>& isPage);
  // On the last page: the profile's name typed, then Next, which saves and
  // installs it; waits for the installed file and for its report answered.
  bool SaveWithNext(const std::string& name);
  // Waits for a page that isPage accepts.
  bool WaitForPage(const std::string& what, int seconds, const std::function<bool(HWND)>& isPage);

  // On the last page: "Save as..." and the file dialog answered with the
  // path; waits for the file.
  bool SaveAs(const std::string& path);
  // The answers for the next file dialogs, in order (Windows paths).
  void AnswerFiles(const std::vector<std::string>& paths);
  // The file dialogs answered so far, and the texts of the boxes answered
  // (of those, the questions answered No).
  int FilesAnswered() const { return filesAnswered_; }
  std::vector<std::string> BoxTexts() const;
  std::vector<std::string> DeclinedTexts() const;
  bool BoxShown() const;
  // The boxes whose text the test accepts are left to the road, which
  // answers them as a user does (null: the driver answers every box).
  void LeaveBoxesToRoad(std::function<bool(const std::string&)> which);
  // A box of the program left to the road that shows (null: none).
  HWND BoxLeftToRoad() const;

  // A click on the preview right and down of the middle one (negative:
  // left, up) of a picture page's previews; false without one.  The page's
  // value texts tell whether the choice moved.
  bool ClickPreview(int right, int down);
  // What a window shows of a drag (where names the part that shows it):
  // pressed holds once it shows the press, before the drag starts; stepped
  // once it shows a step of the drag.
  struct DragShown {
    std::function<bool()> pressed, stepped;
    std::string where;
  };
  // The left button pressed at a client point of the window, moved there
  // with the button down and released, the cursor there throughout: the
  // press chooses what lies nearest to the point, and the drag puts it
  // there.  The button is up once the window has shown a step of the drag;
  // false with a failure naming what was not shown within 30 s.
  bool Drag(HWND window, POINT at, const DragShown& shown);

 private:
  // LINE handed to a hand outside Wine in FOLDER's NAME.wanted (written
  // whole first); false with a failure naming WHAT when it cannot be.
  bool AskOutside(const std::string& folder, const std::string& name, const std::string& line,
                  const std::string& what);
  // The cursor put at the screen point until every program reads it there
  // (the window's thread handles the round trips meanwhile); false with a
  // failure after 30 s.
  bool PointAt(HWND window, POINT screen);
  bool Press(POINT button, const std::string& going, const std::string& to, int seconds,
             const std::function<bool(HWND)>& isPage);
  void Answer();
  bool LeftToRoad(HWND box) const;
  void AnswerBox(HWND box);
  void AnswerFileDialog(HWND dialog, int nameItem);
  HWND MainWizard();
  // The answering thread, then the main wizard window with its start page.
  bool Started();
  // Waits for the program to end after how (its close button, its menu)
  // and wants exit code 0; a crash box fails at once.
  bool EndsCleanly(const std::string& how);
  // A menu of the program's is open on the screen.
  bool MenuShown() const;
  // The measuring window of the kind closed as a user closes it; it must
  // stop the work (stopped holds, both windows gone).
  bool CloseMeasuringWindow(Closing::How how, const std::function<bool()>& stopped);
  // The measuring window in front (the small one first), else the frame.
  HWND FrontWindow() const;
  // WM_CLOSE posted to every top-level window of the program, as taskkill
  // does, the question answered No: the work still at the moment must go
  // on (the measuring windows still shown, stopped not holding, and
  // reached no longer holding once the box has gone); then again, answered
  // Yes, and the program must end by itself with exit code 0.
  bool CloseEveryWindow(const std::function<bool()>& reached, const std::function<bool()>& stopped);
  void PostCloseToEveryWindow();
  // Alt+F typed in the measuring window in front, the File menu seen, one
  // Escape: the menu must go and the work go on (reached no longer holding).
  bool EscapeMenu(const std::function<bool()>& reached);
  // The session's end as wineboot sends it, the system's box that waits
  // for the program cancelled by Escape, then the program's question
  // answered by keys (AnswerByKeys).
  bool CancelSessionWait();
  // The question in front with the keyboard on its default button (No),
  // Tab moving it to Yes and Return taking Yes, typed on the screen.
  bool AnswerByKeys(HWND question);
  // Control+Q typed on the screen to the program's window in front; the
  // program must end by itself with exit code 0.
  bool TypeQuit();
  // The question the program asks, left to the road, once it shows.
  HWND QuestionShown(int seconds);
  // The keyboard back on the program's window that had it before a box (a
  // window of another program, or one gone meanwhile, is not waited for).
  bool KeyboardBackOn(HWND window, const std::string& after);

  std::string road_;
  std::string failure_;
  std::chrono::steady_clock::time_point begun_, deadline_;
  PROCESS_INFORMATION process_{}, starter_{};
  HWND frame_ = nullptr, wizard_ = nullptr;
  mutable std::mutex mutex_;
  std::vector<std::string> files_, boxTexts_, declinedTexts_;
  std::function<bool(const std::string&)> leftToRoad_;
  std::atomic<int> filesAnswered_{0};
  std::vector<HWND> answered_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> closing_{false};  // the road closes the program: the boxes asked are pictured
  std::atomic<int> refusals_{0};      // the next questions answered No
  bool windowGoneFirst_ = false;
  std::unique_ptr<std::thread> answerer_;
};

}  // namespace vxpilot_driver
