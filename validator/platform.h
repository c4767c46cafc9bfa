#pragma once
// The system services of the program that differ between platforms: the
// temporary folder, the user's application-data folder, the colour
// profile of the screen that shows a window and the program that opens a
// document.
#include <QString>

namespace Platform {

// The system's temporary folder with a trailing separator; empty when the
// system names none.
QString TemporaryFolder();
// The user's own application-data folder (not created); empty when the
// system names none.
QString ApplicationDataFolder();
// The path of the first colour profile associated with the display that
// shows the window (native handle); empty when there is none.
QString WindowProfilePath(quintptr nativeWindow);
// The program that the system associates with the existing file (looked
// up from its folder); empty when the file is missing or has none.
QString AssociatedProgram(const QString& file, const QString& folder);

}  // namespace Platform
