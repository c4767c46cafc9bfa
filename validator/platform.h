#pragma once
// The system services of the program that differ between platforms: the
// temporary folder, the hand-over folder, the user's application-data folder, the colour
// profile of the screen that shows a window and the program that opens a
// document.  Free of the user-interface toolkit so that every tree builds
// them; texts are paths in the system's local 8-bit encoding.
#include <cstdint>
#include <string>

namespace Platform {

// The system's temporary folder with a trailing separator; empty when the
// system names none.
std::string TemporaryFolder();
// The user's own folder where the wizard leaves its hand-over file, with a
// trailing separator: the user's temporary folder on Windows, the user's
// private runtime folder elsewhere (never the temporary folder that all
// users share); empty when the system names none.
std::string HandOverFolder();
// The user's own application-data folder (not created); empty when the
// system names none.
std::string ApplicationDataFolder();
// The path of the first colour profile associated with the display that
// shows the window (native handle; on Windows at most 260 characters, the
// system's limit); empty when there is none.
std::string WindowProfilePath(uintptr_t nativeWindow);
// The program that the system associates with the existing file (looked
// up from its folder); empty when the file is missing or has none.
std::string AssociatedProgram(const std::string& file, const std::string& folder);

}  // namespace Platform
