#pragma once
// The start of the validation program: the hand-over file decides whether
// it runs at all, an installed translation of the handed-over language is
// loaded, the controller is built before the main window, and the event
// loop runs until the window is gone.
#include <QApplication>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class Model;

// Builds the program's main window on the controller, for the language.
using MainWindowFactory = std::function<std::unique_ptr<QWidget>(Model& model, const QString& language)>;

// A display scale below 100 % asked of Qt (QT_SCALE_FACTOR, or a
// screen's factor in QT_SCREEN_SCALE_FACTORS) is declined before the
// application object exists: Qt's painter never draws smaller than a
// window's own pixels, so below 1 each window, message boxes included,
// would show only its top-left part in a window cut to the scale.  Each
// such factor is set to 1; what was declined is returned (empty when
// nothing), as the program's start writes it to the error output.
QString DeclineScaleBelowOne();
// The program's entry point: creates the application object and runs
// StartProgram with it.
int VxcheckMain(int argc, char** argv, const MainWindowFactory& makeMainWindow, bool watched = true);
// Everything after the application object exists: -1 without a valid
// hand-over file, 1 when another Vxcheck keeps the history (one runs at a
// time) or the controller cannot be built, else the event loop's code.
// Why it does not start goes to the error output and, when someone
// watches (no self-test), into a message box that says what to do.
int StartProgram(QApplication& app, const MainWindowFactory& makeMainWindow, bool watched = true);
