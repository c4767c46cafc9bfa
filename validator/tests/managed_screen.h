#pragma once
// A screen with a window manager, as a desktop has, for the rows of a
// table that need one.  The offscreen platform has none: a test started
// there runs itself again on a private X server (Xvfb) with openbox, on
// Qt's xcb platform.  There its rows ask the window manager what a user's
// tools ask of it (move a window, roll it up to its title bar) and read
// the screen as the instrument does.
#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>

class QWindow;

namespace ManagedScreen {

// Where the display colorimeter rests on that screen: on the patch area
// of a Measuring window in its opening place.
inline const QRect kSensor(200, 300, 32, 32);

// True on a screen with a window manager.
bool Here();
// Runs the test (a GoogleTest filter) of this program again on a private
// screen with openbox; true when it passed, its output in *output.
bool RunTestThere(const QString& test, QString* output);
// Lets the program handle its events until the condition holds.
void Await(const std::function<bool()>& holds);

// Asks the window manager to move the window's frame to the place, as a
// pager does for the user.
void Move(const QWindow& window, const QPoint& frame);
// Asks it to roll the window up to its title bar, as openbox does on a
// turn of the wheel over the title bar; true once it is rolled up.
void Shade(const QWindow& window);
bool Shaded(const QWindow& window);
// The colour the screen itself shows at the point.
QColor ScreenColour(const QPoint& point);

}  // namespace ManagedScreen
