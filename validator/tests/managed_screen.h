#pragma once
// A screen with a window manager, as a desktop has, for the rows of a
// table that need one.  The offscreen platform has none: a test started
// there runs itself again on a private X server (Xvfb) with openbox, on
// Qt's xcb platform.  There its rows ask the window manager what a user's
// tools ask of it (move a window, roll it up to its title bar) and read
// the screen as the instrument does.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QProcess;
class QWidget;
class QWindow;
class OtherClient;

namespace ManagedScreen {

// Where the display colorimeter rests on that screen: on the patch area
// of a Measuring window in its opening place, at every scale of the
// screen (in its logical pixels).
inline const QRect kSensor(200, 300, 32, 32);
// The private screen, in its device pixels: as large as a laptop's, so
// that the windows fit at every scale up to 250 %.
inline const QRect kScreen(0, 0, 2560, 1600);

// True on a screen with a window manager.
bool Here();
// What is left of the time the test program may take, in milliseconds as
// Qt's waits take them (-1 without a limit, a run by hand): the limit its
// test entry gives it (VXCHECK_TEST_SECONDS, from the program's start)
// less a minute, in which it ends what it started and tells what they
// printed.  Every wait for a part of the set-up (an X server, its window
// manager, its compositor, a run there) ends with it, and a run on a
// private screen is given what is left as its own limit.
int TimeLeft();
// The process, once started, ends with this program however this one ends
// (killed at its time limit too): nothing it started outlives it.
void EndsWithThisProgram(QProcess& process);
// A run of a test (a GoogleTest filter) of this program on a private
// screen of its own with openbox, with the environment's additions
// ("NAME=value") and the X resources the desktop sets there ("Xft.dpi:
// 144", its scale); composed, the desktop composes its windows
// (xcompmgr), as most desktops do: a window is told nothing then when
// another one comes over it and leaves.
struct Run {
  QString test;
  QStringList environment = {};
  QByteArray resources = {};
  bool composed = false;
};
// Runs them side by side, each on its own screen, a few at a time; true
// when every one passed, the output of those that did not in *output;
// what those that passed told of a computer too busy for them is printed.
bool RunTestsThere(const std::vector<Run>& runs, QString* output);
// The one test, as it is.
bool RunTestThere(const QString& test, QString* output);
// Lets the program handle its events until the condition holds.
void Await(const std::function<bool()>& holds);

// Asks the window manager to move the window's frame to the place, as a
// pager does for the user.
void Move(const QWindow& window, const QPoint& frame);
// Asks it to roll the window up to its title bar, as openbox does on a
// turn of the wheel over the title bar, or down again; true once it is
// rolled up.
void Shade(const QWindow& window, bool up = true);
bool Shaded(const QWindow& window);
// Asks it to minimise the window, as its title bar's button does; to put
// the window on another desktop (from 0), as its menu does; to show
// another desktop, as a pager does.
void Minimise(const QWindow& window);
void SendToDesktop(const QWindow& window, int desktop);
void ShowDesktop(int desktop);
// The colour the screen itself shows at the point.
QColor ScreenColour(const QPoint& point);
// In the screen's own pixels, as the X server holds them: where the
// window lies; where the window manager's frame of it lies (the window
// itself where it has none); the screen's room for windows, as the window manager tells
// it; whether the window's frame is the one on top at the point, nothing
// over it there.
QRect WindowPlace(const QWindow& window);
QRect FramePlace(const QWindow& window);
QRect WorkArea();
bool OnTopAt(const QWindow& window, const QPoint& point);
// What the screen shows there, whatever window lies in front (null where
// it is not all on the screen).
QImage ScreenImage(const QRect& place);

// Something that comes over the patch of a Measuring window for a while,
// as a desktop brings it: a frameless popup (a notification, an on-screen
// display) or a window kept on top, 120 x 120 over the sensor, or the
// Measuring window rolled up to its title bar and down again; or a popup
// as large far from the Measuring window, which covers nothing of it.
// Another program's doings that map nothing over the patch: the screen
// inverted there by a drawing on the root window (a rubber band), or an
// overlay window with an alpha channel, mapped over the patch from before
// the run, that paints there (on a desktop that composes); a window that
// shows, mapped over the patch and destroyed at once (a flash).  And what
// leaves the patch alone: a 20 x 20 window far from the window mapped and
// destroyed at once every tenth of a second all along, a window over the
// patch that shows nothing (input only, an empty shape), a window of this
// program's or of another's under the Measuring window (which stays on
// top) that comes and is moved and resized there; flashes over the patch
// every tenth of a second all along of windows that show nothing there
// (input only, an empty shape, under every other window); a desktop's
// window, the whole screen under every other window, that repaints itself
// every tenth of a second all along.  And as a busy desktop does it: a
// framed window far from the Measuring window moved every 10 ms, windows
// under every other window over the patch mapped and destroyed at once
// every 40 ms, the desktop's window repainting itself every 5 ms.  And,
// each all along: a window on top, shaped as a ring round the Measuring
// window (its rectangle over the patch, its shape off it), mapped 300 ms
// each second, or such a ring round the sensor, which lies over the patch
// (a cover); input-only windows, or windows of an empty shape, mapped over
// the patch and destroyed at once every tenth of a second while the
// desktop's window repaints itself every 5 ms; the desktop's window
// repainting itself in two steps (its background, then its picture) every
// tenth of a second, or every 300 ms; another program copying what the
// screen shows over the patch onto the same place twice in a row every
// tenth of a second.
enum class CoverKind {
  Popup,
  KeptOnTop,
  RolledUp,
  Elsewhere,
  RootDrawing,
  Overlay,
  Flash,
  FarFlicker,
  InputOnly,
  EmptyShape,
  OwnWindowUnder,
  OtherWindowUnder,
  InputOnlyFlashes,
  EmptyShapeFlashes,
  FlashesUnder,
  RepaintingDesktop,
  FarMoves,
  FlashesUnderOften,
  DesktopRepaintingOften,
  RingBlinks,
  RingOverPatchBlinks,
  InputOnlyFlashesOnRepaintingDesktop,
  EmptyShapeFlashesOnRepaintingDesktop,
  DesktopRepaintingInTwoSteps,
  DesktopRepaintingInTwoStepsSlowly,
  PatchCopiedOntoItself
};
class Cover {
 public:
  explicit Cover(CoverKind kind);
  ~Cover();
  // What must be there before the run starts, once the Measuring window
  // is shown (the overlay).
  void Ready();
  // Brings it over the window's patch; the screen shows it when this
  // returns, and it leaves on its own once it has been there that long.
  void Begin(QWidget& measuring, std::chrono::milliseconds length);
  bool Begun() const { return begun_; }

 private:
  void Leave();
  void BeginOtherProgram(std::chrono::milliseconds length);
  void BeginOwnWindowUnder();
  void Hold(std::chrono::milliseconds length, const std::function<void()>& then);
  void Repeat(std::chrono::milliseconds length, std::chrono::milliseconds every, const std::function<void()>& again);
  void Blink(std::chrono::milliseconds length);
  void RepaintDesktop(int steps);
  CoverKind kind_;
  QPointer<QWidget> measuring_;
  std::unique_ptr<QWidget> window_;
  std::unique_ptr<OtherClient> other_;
  uint32_t otherWindow_ = 0;
  int paints_ = 0;  // of the desktop's window
  // Another program's cover leaves (or comes again) from a thread of its
  // own, so that its length is kept however busy the test's own thread is.
  std::thread held_;
  std::mutex holdLock_;
  std::condition_variable leaving_;
  bool left_ = false;
  QTimer leave_;
  bool begun_ = false;
};

}  // namespace ManagedScreen
