#pragma once
// A screen with a window manager, as a desktop has, for the rows of a
// table that need one.  The offscreen platform has none: a test started
// there runs itself again on a private X server (Xvfb) with openbox, on
// Qt's xcb platform.  There its rows ask the window manager what a user's
// tools ask of it (move a window, roll it up to its title bar) and read
// the screen as the instrument does.
#include <QByteArray>
#include <QColor>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QWidget;
class QWindow;

namespace ManagedScreen {

// Where the display colorimeter rests on that screen: on the patch area
// of a Measuring window in its opening place, at every scale of the
// screen (in its logical pixels).
inline const QRect kSensor(200, 300, 32, 32);

// True on a screen with a window manager.
bool Here();
// A run of a test (a GoogleTest filter) of this program on a private
// screen of its own with openbox, with the environment's additions
// ("NAME=value") and the X resources the desktop sets there ("Xft.dpi:
// 144", its scale).
struct Run {
  QString test;
  QStringList environment = {};
  QByteArray resources = {};
};
// Runs them side by side, each on its own screen, a few at a time; true
// when every one passed, the output of those that did not in *output.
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
// The colour the screen itself shows at the point.
QColor ScreenColour(const QPoint& point);

// Something that comes over the patch of a Measuring window for a while,
// as a desktop brings it: a frameless popup (a notification, an on-screen
// display) or a window kept on top, 120 x 120 over the sensor, or the
// Measuring window rolled up to its title bar and down again.
enum class CoverKind { Popup, KeptOnTop, RolledUp };
class Cover {
 public:
  explicit Cover(CoverKind kind);
  ~Cover();
  // Brings it over the window's patch; the screen shows it when this
  // returns, and it leaves on its own once it has been there that long.
  void Begin(QWidget& measuring, std::chrono::milliseconds length);
  bool Begun() const { return begun_; }

 private:
  void Leave();
  CoverKind kind_;
  QPointer<QWidget> measuring_;
  std::unique_ptr<QWidget> window_;
  QTimer leave_;
  bool begun_ = false;
};

}  // namespace ManagedScreen
