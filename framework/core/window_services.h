#pragma once
// Windows-only system services: documents, threads, beeps, message
// pumping, the screen saver, the three process-wide window handles and
// the cache of solid brushes for dialog colours.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "framework/core/status.h"

// Opens the file with its associated program; 20003 for a null path, the
// shell's result when it is 32 or less, else 0.
QsaStatus QsaOpenDocument(const char* path);

using QsaThreadProc = int (*)(void* userData);
// Starts callback(userData) on a new thread; the caller owns the handle
// stored in outThread (null on failure).
QsaStatus QsaStartThread(QsaThreadProc callback, void* userData, HANDLE* outThread);

void QsaBeep(int tenthsOfSecond);
QsaStatus QsaFlushMessageQueue();
// Dispatches every pending message and then posts a quit request: always
// when keepQuit is clear; only when a quit was pending when it is set.
QsaStatus QsaPumpMessages(bool keepQuit);
// How many message loops run now inside some handler, one inside the
// other: the two above, and the system's loop of a box, a modal dialog, a
// file or print dialog or a popup menu that the framework shows.  The
// handler's objects must outlive what such a loop dispatches.
int32_t QsaNestedMessageLoops();
// Counts a message loop run inside a handler while it lives (the
// framework's own loops and the modal windows above).
class QsaNestedLoop {
 public:
  QsaNestedLoop();
  ~QsaNestedLoop();
  QsaNestedLoop(const QsaNestedLoop&) = delete;
  QsaNestedLoop& operator=(const QsaNestedLoop&) = delete;
};
// How many windows the program has opened in front of its others so far:
// its boxes, modal dialogs, file dialogs and menus, each counted as it
// opens (QsaNoteWindowInFront).  Work shown on the screen compares the
// count before and after a reading: a window that came meanwhile, gone
// again or not, may have lain over what was read.
uint32_t QsaWindowsInFrontSoFar();
void QsaNoteWindowInFront();
// While it lives, a box or modal dialog runs; as it goes, the window that
// had the keyboard when the box opened gets it back, where that window
// still shows and takes input and the program still has the keyboard: the
// system hands it to the box's owner instead (the screen's cover, whose
// indicator may have had it), and a window manager to a window it chooses.
// Meanwhile the thread's other windows that showed and took input take
// none, as under a box of the whole task (the box holds its owner
// itself): a word of the window system that comes late (the keyboard
// given to the indicator as an earlier box went) cannot hand them the
// keyboard from the box, and the window system hands it to the box.
class QsaKeyboardComesBack {
 public:
  explicit QsaKeyboardComesBack(HWND owner);
  ~QsaKeyboardComesBack();
  QsaKeyboardComesBack(const QsaKeyboardComesBack&) = delete;
  QsaKeyboardComesBack& operator=(const QsaKeyboardComesBack&) = delete;

 private:
  HWND window_;
  std::vector<HWND> held_;
};
int QsaResetScreenSaverTimer();

void QsaSetMenuWindow(HWND window);
HWND QsaGetMenuWindow();
void QsaSetMainWindow(HWND window);
HWND QsaGetMainWindow();
void QsaSetOwnerWindow(HWND window);
HWND QsaGetOwnerWindow();
// A window over the whole screen in front of the program's other windows
// (the monitor wizard's colour field): while it shows, a new box or dialog
// lies in front of it, not hidden behind it where it would still take the
// keyboard.  Null: none.
void QsaSetScreenCover(HWND window);
// The window a new box or dialog for the window (null: one of its own)
// belongs to: the screen cover while it shows, unless the window is that
// cover or lies in front of it already (one it owns); else the window.
HWND QsaBoxOwner(HWND window);
QsaStatus QsaCloseMainWindow();
// Whether the system keeps the top-level window (of any process) but shows
// it nowhere.  Under Wine every top-level window has a window of the X
// display; another X client may destroy that one (a tool's or a window
// manager's "close"), and Wine then keeps the Windows window, which is
// never seen or reached again.  Always false where top-level windows have
// no such window of their own (Windows itself).
bool QsaWindowShowsNowhere(HWND window);

// A solid brush of the colour word's low 24 bits from a cache of 100;
// null once the cache is full of other colours.
HBRUSH QsaGetSolidBrush(uint32_t colorWord);
